// The split of a final answer into status words, return code and extra
// fields, with answers of every length. The printer side is a scripted peer
// on a pseudo-terminal that answers each command with the frame it is given.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "link/frame_format.h"
#include "link/link_timeouts.h"
#include "link_harness.h"

using namespace kelt;
using namespace kelt::testing;
using namespace std::chrono_literals;

namespace {

// Plays the printer on a pseudo-terminal. The link opens the slave named by Path(), and AnswerWith
// starts a thread that waits on the master for one whole command frame, then writes back bytes
// built from that command's sequence number.
class ScriptedPrinter {
public:
    ScriptedPrinter()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master_);
        ::unlockpt(master_);
        path_ = ::ptsname(master_);
        // A second handle on the slave stays open for the printer's lifetime and is put in raw
        // mode, so the terminal neither echoes, edits nor translates the frame bytes passing
        // through.
        keep_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        ::tcgetattr(keep_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(keep_, TCSANOW, &t);
    }
    // stop_ is set before the join so the answering thread leaves its loop within one 20 ms poll.
    // The join comes before the closes because that thread still reads and writes master_.
    ~ScriptedPrinter()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(keep_);
        ::close(master_);
    }
    const std::string& Path() const { return path_; }

    // Answers the next command with ACK and these fields (raw, unescaped).
    void AnswerWith(TFieldList fields)
    {
        // One write: the ACK byte followed at once by the whole frame, with the fields escaped
        // only when the command's sequence marks the Extended protocol.
        AnswerWith([fields](uint8_t sequence) {
            return std::vector<std::string>{std::string(1, static_cast<char>(ACK)) +
                                            BuildFrame(sequence, Escaped(fields, sequence))};
        });
    }
    // Answers the next command with these writes, 50 ms apart; each is made
    // from the command's sequence number.
    using Script = std::function<std::vector<std::string>(uint8_t sequence)>;
    // Call at most once per ScriptedPrinter, since assigning to thread_ while an earlier thread is
    // still joinable terminates the program.
    void AnswerWith(Script script)
    {
        thread_ = std::thread([this, script = std::move(script)] {
            std::string in;
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                char buf[256];
                ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0) continue;
                in.append(buf, static_cast<size_t>(n));
                size_t etx = in.find(static_cast<char>(ETX));
                // A command counts as complete once ETX has arrived with four more bytes after it.
                // With ETX at index 7 that needs 12 bytes, the length of a status command frame.
                if (etx == std::string::npos || in.size() < etx + 5) continue;
                const uint8_t sequence = static_cast<uint8_t>(in[in.find(static_cast<char>(STX)) + 1]);
                for (const std::string& bytes : script(sequence)) {
                    (void)!::write(master_, bytes.data(), bytes.size());
                    // The pause makes it likely that each scripted write reaches the link in a
                    // read of its own.
                    std::this_thread::sleep_for(50ms);
                }
                return;
            }
        });
    }

    // Decides by the sequence number alone: values from 0x80 up are taken as Extended, whose
    // fields go one by one through EscapeField.
    static TFieldList Escaped(const TFieldList& fields, uint8_t sequence)
    {
        if (sequence < 0x80) return fields;  // the Compatible protocol has no escaping
        TFieldList out;
        for (const auto& f : fields) out.push_back(EscapeField(f));
        return out;
    }

private:
    int master_ = -1, keep_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// Packs a 16-bit status word as two bytes, high byte first: W(0x1234) gives 0x12 then 0x34.
std::string W(uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

struct LayoutCase {
    const char* name;
    TProtocolType protocol;
    TFieldList answer;
    uint16_t printer, fiscal, returnCode;
    TFieldList extras;  // the extras list starts as {"before"}
};

class AnswerLayout : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

TEST_P(AnswerLayout, SplitsTheFinalAnswer)
{
    const auto& c = GetParam();
    ScriptedPrinter printer;
    LinkHarness link(printer.Path());
    ASSERT_EQ(link.Open(br9600, c.protocol), EFP_Success);
    printer.AnswerWith(c.answer);
    const TFieldList command = c.protocol == protocol_Extended ? TFieldList{"x'0001'", "x'0000'"} : TFieldList{"0001"};
    ASSERT_TRUE(link.Port().SendFields(command) == EFP_Success);
    // Waits for WM_FP_COMMAND_END so the exchange is over before GetFinalAnswer reads its result.
    ASSERT_TRUE(link.DispatchUntil([&] { return !link.messages.empty() && link.messages.back() == WM_FP_COMMAND_END; }, 3s));

    uint16_t rc = 1, fs = 1, ps = 1;
    // Cases whose answer has no extra fields expect this list back untouched, so it is replaced
    // only when there are extras.
    TFieldList extras = {"before"};
    ASSERT_TRUE(link.Port().GetFinalAnswer(rc, fs, ps, extras));
    EXPECT_EQ(ps, c.printer);
    EXPECT_EQ(fs, c.fiscal);
    EXPECT_EQ(rc, c.returnCode);
    EXPECT_EQ(extras, c.extras);
    EXPECT_EQ(link.Port().State(), EFP_S_Idle);
}

// Traced through the cases for Extended: field 1 is the printer status, 2 the fiscal status, 4 the
// return code and 6 onward the extras, while fields 3 and 5 show up nowhere, so five fields keep
// the old extras. A one-byte status field gives that byte's value, 7. For Compatible: field 2 is
// the printer status and 3 the fiscal status, both as hexadecimal text in either letter case, and
// extras start at field 4. Missing words come back as 0.
INSTANTIATE_TEST_SUITE_P(Answers, AnswerLayout, ::testing::Values(
    LayoutCase{"ExtendedEmpty", protocol_Extended, {""}, 0, 0, 0, {"before"}},
    LayoutCase{"ExtendedOneField", protocol_Extended, {W(0x1234)}, 0x1234, 0, 0, {"before"}},
    LayoutCase{"ExtendedThreeFields", protocol_Extended, {W(0x1234), W(0x5678), W(1)}, 0x1234, 0x5678, 0, {"before"}},
    LayoutCase{"ExtendedFiveFieldsKeepExtras", protocol_Extended, {W(1), W(2), W(3), W(0x0A01), W(0)}, 1, 2, 0x0A01, {"before"}},
    LayoutCase{"ExtendedSixFields", protocol_Extended, {W(1), W(2), W(3), W(4), W(0), "\x1C\x03"}, 1, 2, 4, {"\x1C\x03"}},
    LayoutCase{"ExtendedShortStatusPadded", protocol_Extended, {"\x07", W(2), W(3), W(4), W(0), "a", "b"}, 7, 2, 4, {"a", "b"}},
    LayoutCase{"CompatibleTwoFields", protocol_Compatible, {"0001", "00A0"}, 0xA0, 0, 0, {"before"}},
    LayoutCase{"CompatibleWithData", protocol_Compatible, {"0001", "00a0", "C000", "x", "y"}, 0xA0, 0xC000, 0, {"x", "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerLayout, CompatibleStatusThatIsNotHexadecimalEndsAsAReadError)
{
    ScriptedPrinter printer;
    LinkHarness link(printer.Path());
    ASSERT_EQ(link.Open(br9600, protocol_Compatible), EFP_Success);
    printer.AnswerWith({"0001", "ZZ", "C000"});
    ASSERT_TRUE(link.Send({"0001"}, 5s));
    // A status that is not hexadecimal ends the exchange with the read time-out error rather than
    // a success.
    EXPECT_EQ(link.lastError, EFP_E_ReadTimeOut);
    EXPECT_EQ(link.Names().back(), "WM_FP_OPERATION_ABORTED");
    EXPECT_EQ(link.Port().State(), EFP_S_Idle) << "the port is not left busy";
}

// An intermediate answer completes in the same read in which the final answer
// starts: the start of the final answer must not be thrown away with it.
TEST(AnswerLayout, FinalAnswerStartingInTheReadOfAnIntermediateOne)
{
    ScriptedPrinter printer;
    LinkHarness link(printer.Path());
    ASSERT_EQ(link.Open(), EFP_Success);
    const TFieldList answer = {W(0x0010), W(0x0600), W(1), W(0), W(0), "dato"};
    printer.AnswerWith([answer](uint8_t sequence) {
        const std::string final = BuildExtendedFrame(sequence, answer);
        // First write: ACK, a complete intermediate frame, and the first 9 bytes of the final
        // frame. The remaining bytes follow 50 ms later.
        const std::string first = std::string(1, static_cast<char>(ACK)) +
                                  BuildExtendedFrame(0x80, {W(0), W(0)}) + final.substr(0, 9);
        return std::vector<std::string>{first, final.substr(9)};
    });
    ASSERT_TRUE(link.Send({"x'0001'", "x'0000'"}, 3s));
    EXPECT_EQ(link.ExchangeNames(), (std::vector<std::string>{"WM_FP_WRITE", "WM_FP_ACK", "WM_FP_INTERMEDIATE",
                                                              "WM_FP_READ", "WM_FP_ACK_SENT", "WM_FP_COMMAND_END"}));
    ASSERT_EQ(link.readFrames.size(), 1u);
    // The one frame read equals the whole final frame rebuilt with the command's sequence, so
    // those first 9 bytes were kept. The fiscal status 0x0600 is the answer's second field and
    // "dato" its sixth.
    EXPECT_EQ(link.readFrames[0], BuildExtendedFrame(static_cast<uint8_t>(link.writeFrames[0][1]), answer));
    EXPECT_EQ(link.extras, TFieldList{"dato"});
    EXPECT_EQ(link.fiscalStatus, 0x0600);
}
