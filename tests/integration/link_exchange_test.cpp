/*
 * Runs the link against the emulator over a pseudo-terminal and checks, per command, the messages
 * the link posts, the bytes it writes and logs, the handshakes the emulator receives and the
 * time-out behaviour. Each test opens the port, sets the emulator's statuses, work time or faults,
 * sends through the harness and then reads what the harness recorded. LineCases crosses four ways
 * of splitting the answer with four line faults. It also checks that the next command goes through
 * once the faults are cleared.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "link/frame_format.h"
#include "link_test_fixture.h"

using namespace kelt;
using namespace kelt::testing;
using namespace std::chrono_literals;

namespace {

using Names = std::vector<std::string>;

// Returns the last line of the file that contains marker, without a trailing CR. When no line
// matches it returns an empty string, and the caller's find on it then fails.
std::string LastLineWith(const std::string& path, const std::string& marker)
{
    std::ifstream in(path, std::ios::binary);
    std::string line, found;
    while (std::getline(in, line))
        if (line.find(marker) != std::string::npos)
            found = line;
    if (!found.empty() && found.back() == '\r')
        found.pop_back();
    return found;
}

} // namespace

TEST_F(LinkOverPty, OneCommandPostsTheDocumentedSequence)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Sim().SetPrinterStatus(0x0010);
    Sim().SetFiscalStatus(0x0600);
    // The printer works 250 ms and is never silent for more than 100 ms, so at least two
    // keep-alives fall inside the exchange, as checked below.
    Sim().SetWorkTime(TWorkTime{250, 100, TKeepAlive::Dc2});
    ASSERT_TRUE(Link().Send(StatusCommand()));

    Names names = Link().ExchangeNames();
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(names.front(), "WM_FP_WRITE");
    EXPECT_EQ(names[1], "WM_FP_ACK");
    const Names tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (Names{"WM_FP_READ", "WM_FP_ACK_SENT", "WM_FP_COMMAND_END"}));
    // Everything between the ACK and the final READ must be an intermediate, Dc2 keep-alives
    // included.
    for (size_t i = 2; i < names.size() - 3; ++i)
        EXPECT_EQ(names[i], "WM_FP_INTERMEDIATE");
    EXPECT_GE(names.size() - 5, 2u) << "keep-alives while the printer works";

    const Names all = Link().Names();
    // Names() runs on past the exchange to the operation's end message.
    EXPECT_EQ(all.back(), "WM_FP_OPERATION_END");
    EXPECT_EQ(Link().printerStatus, 0x0010);
    EXPECT_EQ(Link().fiscalStatus, 0x0600);
    EXPECT_EQ(Link().returnCode, 0);
    EXPECT_EQ(Link().Port().State(), EFP_S_Idle);
    EXPECT_TRUE(Sim().Record().WaitForAcks(1, 1s));
}

TEST_F(LinkOverPty, StatusCommandFrameIsLoggedAsTheDocumentedBytes)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Link().Port().SetSequenceCounter(0x80);  // the next frame carries 0x81
    ASSERT_TRUE(Link().Send(StatusCommand()));
    EXPECT_EQ(HexBytes(Link().writeFrames.at(0)), "02 81 00 01 1C 00 00 03 30 30 41 33 ");
    // The log line must hold the same hex after " : [OUT] ", so the frame is logged byte for byte
    // as it was written.
    EXPECT_NE(LastLineWith(LogPath(), "[OUT] 02").find(" : [OUT] 02 81 00 01 1C 00 00 03 30 30 41 33 "),
              std::string::npos);
}

TEST_F(LinkOverPty, UnknownCommandIsAnsweredWithReturnCode)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    ASSERT_TRUE(Link().Send({"x'7777'", "x'0000'"}));
    // A nonzero return code is part of a valid answer, not a link error.
    EXPECT_EQ(Link().returnCode, 0x0202);
    EXPECT_EQ(Link().lastError, EFP_Success);
}

// ---------------------------------------------------------------------------
// Every way of cutting the answer against every line fault.

struct CutCase {
    const char* name;
    // Empty means the answer arrives in one burst. A Chunk fault stays in force until ClearFaults.
    std::optional<TSimFault> cut;
};
struct FaultCase {
    const char* name;
    std::optional<TSimFault> fault;
    // Whether the link ends up with a read frame; it is false only for the NAKed command.
    bool answered;
    size_t acks;   // ACKs the printer must receive
    size_t naks;   // NAKs the printer must receive
};

class LineCases : public LinkOverPty,
                  public ::testing::WithParamInterface<std::tuple<CutCase, FaultCase>> {};

TEST_P(LineCases, MessagesLogAndHandshakes)
{
    const auto& [cut, fault] = GetParam();
    ASSERT_EQ(Link().Open(), EFP_Success);
    if (cut.cut) Sim().InjectFault(*cut.cut);
    if (fault.fault) Sim().InjectFault(*fault.fault);
    // Cleared after the faults are set, so the counts below cover only this command.
    Sim().Record().Clear();

    ASSERT_TRUE(Link().Send(StatusCommand()));
    const Names names = Link().ExchangeNames();
    if (fault.answered) {
        ASSERT_EQ(Link().readFrames.size(), 1u);
        const Names tail(names.end() - 3, names.end());
        EXPECT_EQ(tail, (Names{"WM_FP_READ", "WM_FP_ACK_SENT", "WM_FP_COMMAND_END"}));
        EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_END");
        // The [IN] line is the answer from its STX to its last checksum digit.
        const std::string& frame = Link().readFrames[0];
        EXPECT_EQ(static_cast<uint8_t>(frame.front()), STX);
        // The last four bytes are the checksum digits over everything before them.
        EXPECT_EQ(ParseChecksumDigits(frame.substr(frame.size() - 4)),
                  FrameChecksum(frame.substr(0, frame.size() - 4)));
        // The answer echoes the command's sequence number.
        EXPECT_EQ(static_cast<uint8_t>(frame[1]), static_cast<uint8_t>(Link().writeFrames[0][1]));
        EXPECT_NE(LastLineWith(LogPath(), "[IN] 02").find("[IN] " + HexBytes(frame)), std::string::npos);
    } else {
        EXPECT_TRUE(Link().readFrames.empty());
        EXPECT_EQ(names.back(), "WM_FP_READ_ERROR");
        EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_ABORTED");
        EXPECT_EQ(Link().lastError, EFP_E_NackReceived);
    }
    EXPECT_TRUE(Sim().Record().WaitForAcks(fault.acks, 1s));
    // Nothing more than that arrives.
    Link().DispatchFor(100ms);
    // After 100 ms more of dispatching the counts must still be exact, so no late or repeated
    // handshake was sent.
    EXPECT_EQ(Sim().Record().AcksReceived(), fault.acks);
    EXPECT_EQ(Sim().Record().NaksReceived(), fault.naks);
    EXPECT_EQ(Link().Port().State(), EFP_S_Idle);

    // The line is clean for the next command.
    Sim().ClearFaults();
    // ClearFaults above also ended the Chunk cut, which lasts until cleared, so this answer must
    // be read as one frame.
    ASSERT_TRUE(Link().Send(StatusCommand()));
    EXPECT_EQ(Link().readFrames.size(), 1u);
}

// Sixteen cases, four cuts by four faults. With BadChecksum the printer gets one NAK and one ACK
// and still one frame is read. With StaleSequence it gets two ACKs and one frame is read. A NAKed
// command gets neither and ends in EFP_E_NackReceived.
INSTANTIATE_TEST_SUITE_P(
    Pty, LineCases,
    ::testing::Combine(
        ::testing::Values(CutCase{"OneBurst", std::nullopt},
                          CutCase{"ByteByByte", TSimFault{TFaultKind::Chunk, kUntilCleared, 1, 1}},
                          CutCase{"CutInsideChecksum", TSimFault{TFaultKind::Chunk, kUntilCleared, 19, 30}},
                          CutCase{"Threes", TSimFault{TFaultKind::Chunk, kUntilCleared, 3, 2}}),
        ::testing::Values(FaultCase{"NoFault", std::nullopt, true, 1, 0},
                          FaultCase{"BadChecksum", TSimFault{TFaultKind::BadChecksum, 1}, true, 1, 1},
                          FaultCase{"StaleSequence", TSimFault{TFaultKind::Stale, 1}, true, 2, 0},
                          FaultCase{"NakedCommand", TSimFault{TFaultKind::Nak, 1}, false, 0, 0})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------------------

TEST_F(LinkOverPty, SilentPrinterEndsOneReadTimeOutAfterItsLastByte)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    Sim().InjectFault({TFaultKind::AckSilent, 1});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Link().Send(StatusCommand()));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Link().ExchangeNames(), (Names{"WM_FP_WRITE", "WM_FP_ACK", "WM_FP_READ_ERROR"}));
    EXPECT_EQ(Link().lastError, EFP_E_ReadTimeOut);
    // The read time-out, kReadMs or 600 ms here, bounds the wait from below.
    EXPECT_GE(elapsed, std::chrono::milliseconds(kReadMs));
    EXPECT_EQ(Link().Port().State(), EFP_S_Idle);
}

TEST_F(LinkOverPty, IntermediateAnswersKeepALongCommandAlive)
{
    ASSERT_EQ(Link().Open(), EFP_Success);
    // Three read time-outs in all, never more than two thirds of one in silence.
    Sim().SetWorkTime(TWorkTime{3 * kReadMs, 2 * kReadMs / 3, TKeepAlive::Intermediate});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Link().Send(StatusCommand()));
    // 1800 ms of work with gaps of at most 400 ms: no gap reaches the 600 ms read time-out, so the
    // command ends normally.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * kReadMs));
    EXPECT_EQ(Link().ExchangeNames().back(), "WM_FP_COMMAND_END");
    EXPECT_EQ(Link().Names().back(), "WM_FP_OPERATION_END");
}

TEST_F(LinkOverPty, CompatibleProtocolExchange)
{
    ASSERT_EQ(Link().Open(br9600, protocol_Compatible), EFP_Success);
    Sim().SetPrinterStatus(0x1234);
    Sim().SetFiscalStatus(0xC0A0);
    ASSERT_TRUE(Link().Send({"0001"}));
    const uint8_t sequence = static_cast<uint8_t>(Link().writeFrames.at(0)[1]);
    // Compatible sequence numbers stay between 0x20 and 0x7F.
    EXPECT_GE(sequence, 0x20);
    EXPECT_LE(sequence, 0x7F);
    EXPECT_EQ(Link().printerStatus, 0x1234);
    EXPECT_EQ(Link().fiscalStatus, 0xC0A0);
    EXPECT_EQ(Link().returnCode, 0);
}
