// Faults the emulator commits on request, seen from the host's end of the line.

#include <gtest/gtest.h>

#include "sim_line.h"

namespace kelt {
namespace {

using namespace std::chrono_literals;

const std::string kAck = Byte(ACK);
const std::string kNak = Byte(NAK);
const std::string kDc2 = Byte(DC2);

// The answer the emulator gives to command 0x0001 carrying the given sequence number.
std::string StatusAnswer(uint8_t sequence)
{
    return ExtendedAnswer(sequence, 0x0000, 0xC000, 0x0001, 0, 0);
}

class FaultTest : public SimLineTest {
protected:
    // A refused fault text fails the test and shows the emulator's own error message.
    void Inject(const std::string& text) { ASSERT_TRUE(Sim().InjectFaults(text)) << Sim().LastError(); }

    // A plain exchange, to show a fault has cleared.
    void ExpectNormalExchange(uint8_t sequence)
    {
        // An ACK followed by the answer means no fault is still armed.
        EXPECT_EQ(HexBytes(Exchange(ExtendedCommand(sequence, 0x0001))), HexBytes(kAck + StatusAnswer(sequence)))
            << "sequence " << int(sequence);
    }
};

TEST_F(FaultTest, BadChecksumThenTheGoodAnswerAfterTheHostsNak)
{
    Inject("badsum");
    std::string between;
    auto frames = SplitFrames(Exchange(ExtendedCommand(0x81, 0x0001)), &between);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(between, kAck);
    EXPECT_FALSE(frames[0].checksumOk);
    // The bad-checksum frame carries the same fields as the good answer; only its checksum
    // differs.
    EXPECT_EQ(frames[0].fields, SplitFrames(StatusAnswer(0x81))[0].fields);

    // The host's NAK makes the emulator resend the answer, this time with a good checksum.
    ASSERT_TRUE(port.Write(kNak));
    EXPECT_EQ(HexBytes(port.ReadFrames(1, 2000)), HexBytes(StatusAnswer(0x81)));
    ASSERT_TRUE(port.Write(kAck));
    ExpectNormalExchange(0x82);
}

TEST_F(FaultTest, NakInsteadOfAckAndNoAnswer)
{
    Inject("nak");
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    EXPECT_EQ(HexBytes(port.ReadFor(kSilenceMs)), HexBytes(kNak));
    // The NAKed command still counts as handled.
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
    ExpectNormalExchange(0x82);
}

TEST_F(FaultTest, SilentMeansNoAckAndNoAnswer)
{
    Inject("silent");
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    // Silence is checked only after the emulator has recorded the command, so a slow emulator
    // cannot pass for a silent one.
    ASSERT_TRUE(Sim().Record().WaitForCommands(1, 1s));
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
    ExpectNormalExchange(0x82);
}

TEST_F(FaultTest, AckThenSilence)
{
    Inject("acksilent");
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    EXPECT_EQ(HexBytes(port.ReadFor(kSilenceMs)), HexBytes(kAck));
    ExpectNormalExchange(0x82);
}

TEST_F(FaultTest, StaleAnswerCarriesThePreviousCommandsSequence)
{
    ExpectNormalExchange(0xA0);
    Inject("stale");
    std::string between;
    // Two frames are read: first the answer to 0xA0, then the answer to 0xA1.
    auto frames = SplitFrames(Exchange(ExtendedCommand(0xA1, 0x0001), 2), &between);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(between, kAck);
    EXPECT_EQ(HexBytes(frames[0].raw), HexBytes(StatusAnswer(0xA0)));
    EXPECT_EQ(HexBytes(frames[1].raw), HexBytes(StatusAnswer(0xA1)));

    // The host ACKs both, as it does any good answer.
    ASSERT_TRUE(port.Write(kAck + kAck));
    // Both ACKs must reach the emulator, and it must send nothing more after them.
    EXPECT_TRUE(Sim().Record().WaitForAcks(2, 1s));
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
}

TEST_F(FaultTest, StaleAnswerOfTheFirstCommandUsesTheNumberBeforeIt)
{
    Inject("stale");
    auto frames = SplitFrames(Exchange(ExtendedCommand(0x81, 0x0001), 2));
    ASSERT_EQ(frames.size(), 2u);
    // With no earlier command, the stale frame carries 0xFF.
    EXPECT_EQ(frames[0].sequence, 0xFF);
    EXPECT_EQ(frames[1].sequence, 0x81);
}

TEST_F(FaultTest, ChunkedAnswerArrivesInPiecesWithGaps)
{
    Inject("chunk=3:20");
    auto start = std::chrono::steady_clock::now();
    std::string bytes = Exchange(ExtendedCommand(0x81, 0x0001));
    // The measured time covers the ACK as well as the chunked answer.
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(HexBytes(bytes), HexBytes(kAck + StatusAnswer(0x81)));
    // 21 answer bytes in seven pieces: six gaps.
    EXPECT_GE(took, 120ms);
}

TEST_F(FaultTest, Dc2sForTheGivenTime)
{
    // 400 ms at one DC2 every 100 ms gives four DC2 bytes before the answer.
    Inject("dc2=400:100");
    EXPECT_EQ(HexBytes(Exchange(ExtendedCommand(0x81, 0x0001))),
              HexBytes(kAck + kDc2 + kDc2 + kDc2 + kDc2 + StatusAnswer(0x81)));
    ExpectNormalExchange(0x82);
}

TEST_F(FaultTest, IntermediateAnswersForTheGivenTime)
{
    Inject("intermediate=300:100");
    // 300 ms at 100 ms gives three intermediate answers, each carrying 0x80, then the real answer
    // to 0x81, so four frames are awaited.
    auto frames = SplitFrames(Exchange(ExtendedCommand(0x81, 0x0001), 4));
    ASSERT_EQ(frames.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(HexBytes(frames[i].raw), HexBytes(StatusAnswer(0x80))) << i;
    EXPECT_EQ(HexBytes(frames[3].raw), HexBytes(StatusAnswer(0x81)));
}

TEST_F(FaultTest, ACountedFaultClearsAfterItsCommands)
{
    // The count 2 covers two commands; the third command is answered normally.
    Inject("nak=2");
    for (uint8_t sequence : {0x81, 0x82}) {
        ASSERT_TRUE(port.Write(ExtendedCommand(sequence, 0x0001)));
        EXPECT_EQ(HexBytes(port.ReadFor(kSilenceMs)), HexBytes(kNak));
    }
    ExpectNormalExchange(0x83);
}

TEST_F(FaultTest, AStandingFaultStaysUntilCleared)
{
    // "*" keeps the fault armed for every command until ClearFaults.
    Inject("acksilent=*");
    for (uint8_t sequence : {0x81, 0x82, 0x83}) {
        ASSERT_TRUE(port.Write(ExtendedCommand(sequence, 0x0001)));
        EXPECT_EQ(HexBytes(port.ReadFor(kSilenceMs)), HexBytes(kAck));
    }
    Sim().ClearFaults();
    ExpectNormalExchange(0x84);
}

TEST_F(FaultTest, UnreadableFaultTextIsRefused)
{
    // A list with one unreadable entry is refused as a whole, and the error names that entry.
    EXPECT_FALSE(Sim().InjectFaults("nak,bogus"));
    EXPECT_NE(Sim().LastError().find("bogus"), std::string::npos);
    ExpectNormalExchange(0x81);   // nothing of the list was armed
}

class FaultAtStartTest : public SimLineTest {
protected:
    TSimOptions SimOptions() const override
    {
        TSimOptions options = AtLineSpeed();
        // Faults from the options are armed before any command arrives, so the first command meets
        // silence and the second is answered normally.
        options.faults = {TSimFault{TFaultKind::Silent, 1, 0, 0}};
        return options;
    }
};

TEST_F(FaultAtStartTest, OptionsFaultsApplyToTheFirstCommand)
{
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    EXPECT_EQ(port.ReadFor(kSilenceMs), "");
    EXPECT_EQ(HexBytes(Exchange(ExtendedCommand(0x82, 0x0001))), HexBytes(kAck + StatusAnswer(0x82)));
}

} // namespace
} // namespace kelt
