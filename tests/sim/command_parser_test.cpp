// The printer's reading of host frames, byte by byte.

#include <gtest/gtest.h>

#include "link/frame_format.h"
#include "sim/command_parser.h"

namespace kelt {
namespace {

struct Fed {
    std::vector<TCommandParser::TEvent> events;
    std::vector<TReceivedFrame> frames;
};

// Feeds the parser one byte at a time and keeps every event except None. Each frame is copied from
// Frame() right after its Frame event.
Fed Feed(TCommandParser& parser, const std::string& bytes)
{
    Fed out;
    for (unsigned char c : bytes) {
        auto event = parser.Feed(c);
        if (event == TCommandParser::TEvent::None)
            continue;
        out.events.push_back(event);
        if (event == TCommandParser::TEvent::Frame)
            out.frames.push_back(parser.Frame());
    }
    return out;
}

TEST(CommandParser, EscapedSeparatorStaysInsideItsField)
{
    TCommandParser parser;
    // The second field holds the separator and the escape byte as data, and the empty third field
    // must still be counted as a field.
    auto fed = Feed(parser, BuildExtendedFrame(0x85, {std::string("\x00\x01", 2), std::string("a\x1C\x1B" "b", 4), ""}));
    ASSERT_EQ(fed.frames.size(), 1u);
    EXPECT_TRUE(fed.frames[0].checksumOk);
    EXPECT_EQ(fed.frames[0].sequence, 0x85);
    EXPECT_EQ(fed.frames[0].fields,
              (TFieldList{std::string("\x00\x01", 2), std::string("a\x1C\x1B" "b", 4), ""}));
}

TEST(CommandParser, HandshakeBytesBetweenFramesAreReported)
{
    TCommandParser parser;
    // 'x' and 0x12 raise no event between frames; only ACK and NAK are reported.
    auto fed = Feed(parser, std::string("\x06x\x15\x12", 4));
    EXPECT_EQ(fed.events, (std::vector{TCommandParser::TEvent::Ack, TCommandParser::TEvent::Nak}));
}

TEST(CommandParser, AckInsideAFrameIsData)
{
    TCommandParser parser;
    auto fed = Feed(parser, BuildExtendedFrame(0x90, {std::string("\x06\x15", 2)}));
    EXPECT_EQ(fed.events, (std::vector{TCommandParser::TEvent::Frame}));
    EXPECT_EQ(fed.frames[0].fields[0], std::string("\x06\x15", 2));
}

TEST(CommandParser, ChecksumMismatchAndNonDigitsAreBad)
{
    TCommandParser parser;
    std::string good = BuildFrame(0x21, {"0001"});
    std::string body = good.substr(0, good.size() - 4);
    // One parser reads all three frames, so it must recover after a bad checksum. Only the
    // original last four characters pass; "0000" and "zzzz" both give checksumOk false.
    for (const std::string& digits : {std::string("0000"), std::string("zzzz"), good.substr(good.size() - 4)}) {
        auto fed = Feed(parser, body + digits);
        ASSERT_EQ(fed.frames.size(), 1u) << digits;
        EXPECT_EQ(fed.frames[0].checksumOk, digits == good.substr(good.size() - 4)) << digits;
    }
}

TEST(CommandParser, AnUnescapedStxStartsTheFrameAgain)
{
    TCommandParser parser;
    std::string frame = BuildFrame(0x22, {"0001"});
    // The first four bytes of a frame, followed by the whole frame: the second STX discards the
    // partial frame, leaving one good frame.
    auto fed = Feed(parser, frame.substr(0, 4) + frame);
    ASSERT_EQ(fed.frames.size(), 1u);
    EXPECT_TRUE(fed.frames[0].checksumOk);
    EXPECT_EQ(fed.frames[0].fields, (TFieldList{"0001"}));
}

TEST(CommandParser, AnEndlessFrameIsDroppedAndTheNextOneRead)
{
    TCommandParser parser;
    std::string input("\x02\x81", 2);
    // More bytes than the frame buffer holds after the STX; the overflow is dropped and the parser
    // still finds the next frame's STX.
    input.append(kFrameBufferSize + 10, 'a');  // the endless frame
    input.append(BuildFrame(0x23, {"1"}));
    auto fed = Feed(parser, input);
    ASSERT_EQ(fed.frames.size(), 1u);
    EXPECT_EQ(fed.frames[0].sequence, 0x23);
}

} // namespace
} // namespace kelt
