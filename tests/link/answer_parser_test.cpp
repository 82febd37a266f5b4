/*
 * Tests the answer parser through Line, a listener that records each notification and handshake
 * byte it is asked to write. Line copies each read into one buffer and passes its offset and
 * length to Parse. It restarts the buffer whenever the parser reports it is between frames. The
 * tests check these behaviours: reads cut at different points give the same answer; bad checksums
 * are NAKed; answers with another sequence are ACKed and ignored; stray bytes are only reported;
 * the parser gives up after repeated refusals; only protocol bytes count as signs of life on the
 * line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "link/answer_parser.h"
#include "link/frame_format.h"
#include "link/link_messages.h"

using namespace kelt;

namespace {

// Builds the string byte by byte, so NUL and high bytes survive where a string literal would stop
// at the first NUL.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Wraps the fields in a complete extended frame carrying the given sequence byte.
std::string Answer(uint8_t sequence, const TFieldList& fields) { return BuildExtendedFrame(sequence, fields); }

// Flips the last checksum digit between '0' and '1' (any other digit becomes '0'), so the length
// stays the same but the sum no longer matches; the frame must not be empty.
std::string BadSum(std::string frame)
{
    frame.back() = frame.back() == '0' ? '1' : '0';
    return frame;
}

// Plays the comm thread around the parser: one buffer, reads of given sizes,
// the buffer restarted between frames.
class Line : public TAnswerParser::Listener {
public:
    // Answers are accepted only when they carry this sequence, which is why the tests build their
    // real answers with 0x81.
    Line() : parser(*this) { parser.SetSentSequence(0x81); }

    void Notify(uint32_t message) override { events.push_back(LinkMessageName(message)); }
    bool WriteHandshake(uint8_t byte) override
    {
        events.push_back(byte == ACK ? "wrote ACK" : "wrote NAK");
        return true;
    }

    // Feeds the bytes in reads of the given sizes (the last size repeats).
    bool Feed(const std::string& bytes, std::vector<size_t> reads)
    {
        size_t offset = 0, r = 0;
        while (offset < bytes.size()) {
            // The read index is clamped to the last size, so {47, 3, 8192} gives reads of 47 and 3
            // bytes and then 8192 for everything after. Each read is also capped at what is left,
            // so a last short read is allowed.
            size_t n = std::min(reads[std::min(r++, reads.size() - 1)], bytes.size() - offset);
            const size_t from = fill;
            std::copy_n(bytes.begin() + offset, n, buffer.begin() + fill);
            fill += n;
            offset += n;
            // Parse sees only the new bytes, starting at from, but it also gets the whole buffer,
            // because FrameStart and FrameEnd point into it.
            if (parser.Parse(buffer.data(), from, n) == TAnswerParser::Result::Finished) {
                frame.assign(buffer.begin() + parser.FrameStart(), buffer.begin() + parser.FrameEnd());
                // Returns as soon as an answer is finished, so any bytes after it (such as
                // "trailing") are never fed.
                return true;
            }
            // Restarting only between frames keeps a frame split over several reads in one
            // contiguous run.
            if (parser.BetweenFrames())
                fill = 0;
        }
        return false;
    }

    TAnswerParser parser;
    std::vector<std::string> events;
    std::array<uint8_t, 8192> buffer{};
    size_t fill = 0;
    std::string frame;
};

struct SplitCase {
    const char* name;
    std::vector<size_t> reads;
};

class AnswerSplit : public ::testing::TestWithParam<SplitCase> {};

} // namespace

// However the bytes are cut into reads, the same answer comes out.
TEST_P(AnswerSplit, ParsesAsIfItArrivedAtOnce)
{
    const std::string intermediate = Answer(0x80, {"\x00\x01", "\x00\x02"});
    const std::string final = Answer(0x81, {Bytes({0x00, 0x10}), Bytes({0x06, 0x00}), "\x01", "x\x1Cy", "end"});
    // The stream is: ACK, DC2, intermediate frame, DC2, final frame, trailing bytes. The expected
    // events follow it in order: the ACK, three intermediates (both DC2 bytes and the 0x80 frame),
    // then the ACK written for the final frame.
    const std::string stream = Bytes({ACK, DC2}) + intermediate + Bytes({DC2}) + final + "trailing";

    Line line;
    ASSERT_TRUE(line.Feed(stream, GetParam().reads));
    EXPECT_EQ(line.frame, final);
    EXPECT_EQ(line.events, (std::vector<std::string>{
        "WM_FP_ACK", "WM_FP_INTERMEDIATE", "WM_FP_INTERMEDIATE", "WM_FP_INTERMEDIATE", "wrote ACK"}));
    ASSERT_EQ(line.parser.Fields().size(), 5u);
    // BuildExtendedFrame escapes the 0x1C inside this field, and the parser must unescape it
    // rather than treat it as a field separator.
    EXPECT_EQ(line.parser.Fields()[3], "x\x1Cy") << "an escaped FS does not split the field";
    EXPECT_EQ(line.parser.Fields()[4], "end");
}

// The lambda turns each case name into the suffix of the generated test name.
INSTANTIATE_TEST_SUITE_P(Reads, AnswerSplit, ::testing::Values(
    SplitCase{"OneBurst", {8192}},
    SplitCase{"ByteByByte", {1}},
    SplitCase{"Pairs", {2}},
    SplitCase{"CutInsideChecksum", {47, 3, 8192}},
    SplitCase{"CutAfterIntermediate", {16, 8192}},
    SplitCase{"Sevens", {7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerParser, BadChecksumIsNakedOnceAndTheRestOfTheReadDropped)
{
    Line line;
    const std::string good = Answer(0x81, {"ok"});
    // The bad frame and the good copy come in one read. The good copy is discarded along with the
    // rest of that read, so Feed finds no answer and only one NAK is written.
    EXPECT_FALSE(line.Feed(BadSum(good) + good, {8192}));
    EXPECT_EQ(line.events, (std::vector<std::string>{"wrote NAK", "WM_FP_NACK_SENT"}));
    // The printer repeats the frame in a later read.
    EXPECT_TRUE(line.Feed(good, {8192}));
    EXPECT_EQ(line.frame, good);
}

TEST(AnswerParser, ForeignSequenceIsAcknowledgedAndIgnored)
{
    Line line;
    // 0xFF is not the 0x81 that was sent. That frame is still ACKed, but its fields are dropped
    // and only those of the second frame remain.
    const std::string stale = Answer(0x80 + 0x7F, {"old"});
    const std::string ours = Answer(0x81, {"new"});
    ASSERT_TRUE(line.Feed(stale + ours, {8192}));
    EXPECT_EQ(line.events, (std::vector<std::string>{"wrote ACK", "wrote ACK"}));
    EXPECT_EQ(line.parser.Fields(), TFieldList{"new"});
}

TEST(AnswerParser, LowerCaseChecksumDigitsAreAccepted)
{
    Line line;
    std::string frame = Answer(0x81, {"\xFA"});
    // The last four characters of an extended frame are its checksum digits.
    for (size_t i = frame.size() - 4; i < frame.size(); ++i)
        frame[i] = static_cast<char>(std::tolower(frame[i]));
    EXPECT_TRUE(line.Feed(frame, {8192}));
}

TEST(AnswerParser, NakAndGarbageBetweenFramesOnlyReport)
{
    Line line;
    // After NAK, the bytes 'z', 0x00 and ETX raise nothing and the ACK is reported. Once the state
    // is Acknowledged, the later NAK and ACK add no events.
    EXPECT_FALSE(line.Feed(Bytes({NAK, 'z', 0x00, ETX, ACK, NAK, ACK}), {8192}));
    EXPECT_EQ(line.events, (std::vector<std::string>{"WM_FP_NACK", "WM_FP_ACK"}));
    EXPECT_EQ(line.parser.GetState(), TAnswerParser::State::Acknowledged);
}

TEST(AnswerParser, TruncatedFrameIsReplacedByTheNextStart)
{
    // An STX inside the data of a broken frame is data; the frame then fails
    // its checksum and the host waits for the printer to repeat it.
    Line line;
    const std::string good = Answer(0x81, {"ok"});
    // The first five bytes of good open a frame, so the STX of the full copy is read as data
    // inside it. The combined frame fails its checksum and the rest of the read is dropped.
    EXPECT_FALSE(line.Feed(good.substr(0, 5) + good, {8192}));
    EXPECT_EQ(line.events, (std::vector<std::string>{"wrote NAK", "WM_FP_NACK_SENT"}));
    EXPECT_TRUE(line.Feed(good, {8192}));
}

// An answer refused again and again: the refusal that makes five is not
// NAKed; the parser gives the command up.
TEST(AnswerParser, GivesUpAfterFiveRefusedAnswers)
{
    Line line;
    const std::string bad = BadSum(Answer(0x81, {"ok"}));
    std::vector<TAnswerParser::Result> results;
    for (int i = 0; i < 5; ++i) {
        // Each pass copies the bad frame to the buffer start and parses it from offset 0, just as
        // a repeat arriving in a fresh read would.
        std::copy(bad.begin(), bad.end(), line.buffer.begin());
        results.push_back(line.parser.Parse(line.buffer.data(), 0, bad.size()));
    }
    using R = TAnswerParser::Result;
    // Refusals one to four are NAKed and the parser continues. On the fifth it returns GaveUp
    // without writing a NAK, which the count of four confirms.
    EXPECT_EQ(results, (std::vector<R>{R::Continue, R::Continue, R::Continue, R::Continue, R::GaveUp}));
    EXPECT_EQ(std::count(line.events.begin(), line.events.end(), "wrote NAK"), 4);
    line.parser.Reset();
    EXPECT_EQ(line.parser.RefusedAnswers(), 0) << "the next command starts afresh";
}

struct LifeCase {
    const char* name;
    std::string bytes;
    bool life;
    // before is fed first and its sign of life taken, so bytes only count when the earlier state
    // makes them meaningful; SecondAck, for example, is not life.
    std::string before = {};  // fed first, its life taken
};

// Lets gtest print the case by its name instead of dumping the byte strings.
void PrintTo(const LifeCase& c, std::ostream* out) { *out << c.name; }

class LineLife : public ::testing::TestWithParam<LifeCase> {};

// What restarts the read time-out: the bytes the protocol gives a meaning to,
// never stray bytes between frames.
TEST_P(LineLife, TellsLifeFromNoise)
{
    Line line;
    line.Feed(GetParam().before, {8192});
    line.parser.TakeLife();
    line.Feed(GetParam().bytes, {8192});
    // TakeLife returns the flag and clears it, so the second call right after must be false.
    EXPECT_EQ(line.parser.TakeLife(), GetParam().life);
    EXPECT_FALSE(line.parser.TakeLife()) << "taken once";
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineLife, ::testing::Values(
    LifeCase{"Ack", Bytes({ACK}), true},
    LifeCase{"Nak", Bytes({NAK}), true},
    LifeCase{"Dc2", Bytes({DC2}), true},
    LifeCase{"Dc2AfterAck", Bytes({DC2}), true, Bytes({ACK})},
    LifeCase{"StartOfAFrame", Bytes({STX, 0x81, 'a'}), true},
    LifeCase{"IntermediateAnswer", Answer(0x80, {"x"}), true},
    LifeCase{"NullBytes", Bytes({0x00, 0x00, 0x00}), false},
    LifeCase{"StrayText", "noise", false},
    LifeCase{"SecondAck", Bytes({ACK}), false, Bytes({ACK})},
    LifeCase{"RestOfAFrame", "data", true, Bytes({STX, 0x81})}),
    [](const auto& info) { return std::string(info.param.name); });
