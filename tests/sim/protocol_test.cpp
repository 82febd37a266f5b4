// The printer's side of the frame protocol, driven over a real pseudo-terminal.

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "sim_line.h"

namespace kelt {
namespace {

using namespace std::chrono_literals;

const std::string kAck = Byte(ACK);
const std::string kNak = Byte(NAK);
const std::string kDc2 = Byte(DC2);

// x'0001' x'0000' with sequence 0x81, as the host writes it.
const std::string kStatusCommand("\x02\x81\x00\x01\x1C\x00\x00\x03" "00A3", 12);

using ProtocolTest = SimLineTest;

// The command a handler saw, handed from the emulator's thread to the test's.
class SeenCommand {
public:
    void Set(const TSimCommand& command)
    {
        std::lock_guard guard(lock_);
        command_ = command;
    }
    TSimCommand Get()
    {
        std::lock_guard guard(lock_);
        return command_;
    }

private:
    std::mutex lock_;
    TSimCommand command_;
};

TEST_F(ProtocolTest, ExtendedStatusIsAckedAndAnsweredWithTheFiveWords)
{
    // Printer 0x0000, fiscal 0xC000, code 0x0001, return code 0, extension 0.
    const std::string answer("\x02\x81\x00\x00\x1C\xC0\x00\x1C\x00\x01\x1C\x00\x00\x1C\x00\x00\x03" "01B7", 21);
    EXPECT_EQ(HexBytes(Exchange(kStatusCommand)), HexBytes(kAck + answer));
}

TEST_F(ProtocolTest, ExtendedStatusWordsAreEscaped)
{
    Sim().SetPrinterStatus(0x1B03);
    Sim().SetFiscalStatus(0x021C);
    std::string bytes = Exchange(ExtendedCommand(0xC4, 0x0001));
    EXPECT_EQ(HexBytes(bytes), HexBytes(kAck + ExtendedAnswer(0xC4, 0x1B03, 0x021C, 0x0001, 0, 0)));
    auto frames = SplitFrames(bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].fields[0], Word(0x1B03));
    EXPECT_EQ(frames[0].fields[1], Word(0x021C));
}

TEST_F(ProtocolTest, CompatibleStatusEchoesTheCodeTextAndGivesHexWords)
{
    Sim().SetPrinterStatus(0x80A2);
    Sim().SetFiscalStatus(0xC080);
    std::string bytes = Exchange(BuildFrame(0x25, {"0001", "0000"}));
    EXPECT_EQ(HexBytes(bytes), HexBytes(kAck + BuildFrame(0x25, {"0001", "80A2", "C080"})));
}

TEST_F(ProtocolTest, CompatibleUnknownCodeIsEchoedAsReceived)
{
    std::string bytes = Exchange(BuildFrame(0x7F, {"zz"}));
    EXPECT_EQ(HexBytes(bytes), HexBytes(kAck + BuildFrame(0x7F, {"zz", "0000", "C000"})));
}

struct ExtendedCodeCase {
    const char* name;
    TFieldList fields;
    uint16_t echoedCode;
    uint16_t returnCode;
    uint16_t echoedExtension;
};

class ExtendedCodeTest : public SimLineTest, public ::testing::WithParamInterface<ExtendedCodeCase> {};

TEST_P(ExtendedCodeTest, AnswersWithTheReturnCodeAndNoData)
{
    const auto& c = GetParam();
    std::string bytes = Exchange(BuildExtendedFrame(0x90, c.fields));
    EXPECT_EQ(HexBytes(bytes),
              HexBytes(kAck + ExtendedAnswer(0x90, 0x0000, 0xC000, c.echoedCode, c.returnCode, c.echoedExtension)));
}

INSTANTIATE_TEST_SUITE_P(Codes, ExtendedCodeTest, ::testing::Values(
    ExtendedCodeCase{"Status", {Word(0x0001), Word(0x0000)}, 0x0001, 0x0000, 0x0000},
    ExtendedCodeCase{"StatusEchoesTheExtension", {Word(0x0001), Word(0x1C02)}, 0x0001, 0x0000, 0x1C02},
    ExtendedCodeCase{"StatusWithoutExtension", {Word(0x0001)}, 0x0001, 0x0000, 0x0000},
    ExtendedCodeCase{"Unknown", {Word(0x0A77), Word(0x0000)}, 0x0A77, 0x0202, 0x0000},
    ExtendedCodeCase{"UnknownHighCode", {Word(0xFFFF), Word(0x0000), "data"}, 0xFFFF, 0x0202, 0x0000},
    ExtendedCodeCase{"CodeFieldTooShort", {"\x01", Word(0x0000)}, 0x0001, 0x0201, 0x0000},
    ExtendedCodeCase{"CodeFieldTooLong", {std::string("\x00\x01\x02", 3), Word(0x0000)}, 0x0001, 0x0202, 0x0000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtocolTest, LowerCaseChecksumDigitsAreAccepted)
{
    std::string command = kStatusCommand.substr(0, 8) + "00a3";
    EXPECT_EQ(SplitFrames(Exchange(command)).size(), 1u);
}

TEST_F(ProtocolTest, BadChecksumGetsOneNakAndNoAnswer)
{
    std::string command = kStatusCommand.substr(0, 8) + "00A4";
    ASSERT_TRUE(port.Write(command));
    EXPECT_EQ(HexBytes(port.ReadFor(kSilenceMs)), HexBytes(kNak));
    ASSERT_TRUE(Sim().Record().WaitForFrames(1, 1s));
    EXPECT_FALSE(Sim().Record().Frames()[0].checksumOk);
    EXPECT_EQ(Sim().Record().CommandsHandled(), 0u);

    // The host's second try is served as usual.
    EXPECT_EQ(SplitFrames(Exchange(kStatusCommand)).size(), 1u);
}

TEST_F(ProtocolTest, EachHostNakBringsTheSameAnswerAgainUntilTheAck)
{
    std::string first = Exchange(kStatusCommand);
    auto frames = SplitFrames(first);
    ASSERT_EQ(frames.size(), 1u);
    const std::string answer = frames[0].raw;

    ASSERT_TRUE(port.Write(kNak));
    EXPECT_EQ(HexBytes(port.ReadFrames(1, 2000)), HexBytes(answer));
    ASSERT_TRUE(port.Write(kNak));
    EXPECT_EQ(HexBytes(port.ReadFrames(1, 2000)), HexBytes(answer));
    ASSERT_TRUE(port.Write(kAck));
    ASSERT_TRUE(Sim().Record().WaitForAcks(1, 1s));
    // After the ACK the exchange is over: a late NAK brings nothing.
    ASSERT_TRUE(port.Write(kNak));
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
    EXPECT_EQ(Sim().Record().NaksReceived(), 3u);
    EXPECT_EQ(Sim().Record().AcksReceived(), 1u);
}

TEST_F(ProtocolTest, WithoutTheHostsAckTheNextCommandIsServed)
{
    EXPECT_EQ(SplitFrames(Exchange(ExtendedCommand(0x81, 0x0001))).size(), 1u);
    auto frames = SplitFrames(Exchange(ExtendedCommand(0x82, 0x0001)));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].sequence, 0x82);
}

TEST_F(ProtocolTest, NoiseAndCutFramesBeforeACommandAreIgnored)
{
    std::string noise("hello\x00\xFF\x15\x06", 9);
    std::string cut = ExtendedCommand(0x83, 0x0001).substr(0, 5);
    std::string bytes = Exchange(noise + cut + ExtendedCommand(0x84, 0x0001));
    auto frames = SplitFrames(bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].sequence, 0x84);
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
}

TEST_F(ProtocolTest, RecordKeepsTheRawBytesAndTheDecodedFrames)
{
    std::string command = ExtendedCommand(0xA0, 0x0A01, 0x0003, {std::string("a\x1C" "b", 3)});
    Exchange(command);
    ASSERT_TRUE(Sim().Record().WaitForCommands(1, 1s));
    EXPECT_EQ(Sim().Record().ReceivedBytes(), command);
    auto frames = Sim().Record().Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].sequence, 0xA0);
    EXPECT_TRUE(frames[0].checksumOk);
    EXPECT_EQ(frames[0].fields, (TFieldList{Word(0x0A01), Word(0x0003), std::string("a\x1C" "b", 3)}));
}

TEST_F(ProtocolTest, RegisteredHandlerAnswersWithItsDataFields)
{
    SeenCommand handled;
    Sim().Commands().Register(0x0A01, [&](const TSimCommand& command) {
        handled.Set(command);
        return TSimAnswer{0x0000, {std::string("\x1C\x02z", 3), "17"}, std::nullopt};
    });
    std::string bytes = Exchange(ExtendedCommand(0xB0, 0x0A01, 0x0102, {"one", "two"}));
    EXPECT_EQ(HexBytes(bytes), HexBytes(kAck + ExtendedAnswer(0xB0, 0x0000, 0xC000, 0x0A01, 0, 0x0102,
                                                              {std::string("\x1C\x02z", 3), "17"})));
    TSimCommand seen = handled.Get();
    EXPECT_EQ(seen.code, 0x0A01);
    EXPECT_EQ(seen.extension, 0x0102);
    EXPECT_EQ(seen.data, (TFieldList{"one", "two"}));
    EXPECT_EQ(seen.protocol, protocol_Extended);
}

TEST_F(ProtocolTest, CompatibleCodeTextReachesTheHandlerAsAHexNumber)
{
    SeenCommand handled;
    Sim().Commands().Register(0x0A01, [&](const TSimCommand& command) {
        handled.Set(command);
        return TSimAnswer{0x0000, {"OK"}, std::nullopt};
    });
    std::string bytes = Exchange(BuildFrame(0x30, {"a01", "2", "text"}));
    EXPECT_EQ(HexBytes(bytes), HexBytes(kAck + BuildFrame(0x30, {"a01", "0000", "C000", "OK"})));
    TSimCommand seen = handled.Get();
    EXPECT_EQ(seen.protocol, protocol_Compatible);
    EXPECT_EQ(seen.code, 0x0A01);
    EXPECT_EQ(seen.extension, 0x0002);
    EXPECT_EQ(seen.data, (TFieldList{"text"}));
}

TEST_F(ProtocolTest, AThrowingHandlerGivesAnInternalErrorAndServiceGoesOn)
{
    Sim().Commands().Register(0x0A01, [](const TSimCommand&) -> TSimAnswer { throw std::runtime_error("broken"); });
    EXPECT_EQ(HexBytes(Exchange(ExtendedCommand(0x81, 0x0A01))),
              HexBytes(kAck + ExtendedAnswer(0x81, 0x0000, 0xC000, 0x0A01, 0x0001, 0)));
    EXPECT_EQ(SplitFrames(Exchange(ExtendedCommand(0x82, 0x0001))).size(), 1u);
}

TEST_F(ProtocolTest, ForcedReturnCodeRefusesTheNextCommandOnly)
{
    Sim().ForceReturnCode(0x0304);
    EXPECT_EQ(HexBytes(Exchange(ExtendedCommand(0x81, 0x0001))),
              HexBytes(kAck + ExtendedAnswer(0x81, 0x0000, 0xC000, 0x0001, 0x0304, 0)));
    EXPECT_EQ(HexBytes(Exchange(ExtendedCommand(0x82, 0x0001))),
              HexBytes(kAck + ExtendedAnswer(0x82, 0x0000, 0xC000, 0x0001, 0x0000, 0)));
}

TEST_F(ProtocolTest, CommandWorkTimeSendsDc2sBeforeTheAnswer)
{
    Sim().SetCommandWorkTime(0x0001, TWorkTime{300, 100, TKeepAlive::Dc2});
    std::string bytes = Exchange(ExtendedCommand(0x81, 0x0001));
    EXPECT_EQ(HexBytes(bytes),
              HexBytes(kAck + kDc2 + kDc2 + kDc2 + ExtendedAnswer(0x81, 0x0000, 0xC000, 0x0001, 0, 0)));
    // Other commands take no time.
    EXPECT_EQ(Exchange(ExtendedCommand(0x82, 0x0A77)).substr(0, 2), kAck + Byte(STX));
}

TEST_F(ProtocolTest, GlobalWorkTimeSendsIntermediateAnswersWithTheStatusLayout)
{
    Sim().SetWorkTime(TWorkTime{250, 100, TKeepAlive::Intermediate});
    std::string between;
    auto frames = SplitFrames(Exchange(ExtendedCommand(0x91, 0x0001, 0x0005), 4), &between);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(between, kAck);
    const std::string intermediate = ExtendedAnswer(0x80, 0x0000, 0xC000, 0x0001, 0, 0x0005);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(HexBytes(frames[i].raw), HexBytes(intermediate)) << i;
    EXPECT_EQ(frames[3].sequence, 0x91);
}

TEST_F(ProtocolTest, CompatibleIntermediateAnswersEchoTheCodeText)
{
    Sim().SetWorkTime(TWorkTime{100, 100, TKeepAlive::Intermediate});
    auto frames = SplitFrames(Exchange(BuildFrame(0x40, {"1"}), 2));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].raw, BuildFrame(0x80, {"1", "0000", "C000"}));
    EXPECT_EQ(frames[1].raw, BuildFrame(0x40, {"1", "0000", "C000"}));
}

TEST_F(ProtocolTest, SequenceNumbersOutsideBothRangesAreNoCommand)
{
    ASSERT_TRUE(port.Write(ExtendedCommand(0x80, 0x0001) + ExtendedCommand(0x1F, 0x0001)));
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
    EXPECT_TRUE(Sim().Record().WaitForFrames(2, 1s));
}

// ---- line speed ----

TEST_F(ProtocolTest, AtAnotherSpeedTheHostGetsSilence)
{
    ASSERT_TRUE(port.SetBaud(19200));
    ASSERT_TRUE(port.Write(kStatusCommand));
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
    EXPECT_EQ(Sim().Record().ReceivedBytes(), kStatusCommand);
    EXPECT_EQ(Sim().Record().CommandsHandled(), 0u);

    // Back at the printer's speed it answers again.
    ASSERT_TRUE(port.SetBaud(9600));
    EXPECT_EQ(SplitFrames(Exchange(kStatusCommand)).size(), 1u);
}

TEST_F(ProtocolTest, APrinterSpeedChangeIsFollowedByTheHost)
{
    ASSERT_TRUE(Sim().SetBaud(115200));
    ASSERT_TRUE(port.Write(kStatusCommand));
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
    ASSERT_TRUE(port.SetBaud(115200));
    EXPECT_EQ(SplitFrames(Exchange(kStatusCommand)).size(), 1u);
    EXPECT_FALSE(Sim().SetBaud(12345));
    EXPECT_EQ(Sim().Baud(), 115200);
}

class SlowLineTest : public SimLineTest {
protected:
    TSimOptions SimOptions() const override
    {
        TSimOptions options;
        options.baud = 1200;
        options.pace = true;
        return options;
    }
};

TEST_F(SlowLineTest, PacedExchangeTakesItsWholeTimeOnTheWire)
{
    // The command, then the ACK and the 21-byte answer, each byte handed over
    // only once its 10 bits at 1200 bit/s would have arrived.
    auto start = std::chrono::steady_clock::now();
    std::string bytes = Exchange(kStatusCommand);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(bytes.size(), 22u);
    const auto wire = std::chrono::microseconds((kStatusCommand.size() + bytes.size()) * 10 * 1'000'000 / 1200);
    EXPECT_GE(took, wire);
}

} // namespace
} // namespace kelt
