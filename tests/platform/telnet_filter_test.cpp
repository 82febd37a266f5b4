// The telnet layer of a network port: what reaches the link of the bytes a
// server sends, the commands picked out of them however they are cut, and the
// client's answers to the server's option requests.

#include "platform/com_port_client.h"
#include "platform/telnet_filter.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <string>
#include <vector>

namespace kelt {
namespace {

using namespace telnet;

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

const uint8_t* Raw(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

struct FilterCase {
    const char* name;
    std::string wire;
    std::string data;
    std::vector<TTelnetCommand> commands;
};

class TelnetFilterTable : public ::testing::TestWithParam<FilterCase> {};

// Fed whole, then one byte at a time, then cut at every place in two: a
// command split across reads comes out the same.
TEST_P(TelnetFilterTable, SameResultHoweverTheBytesAreCut)
{
    const FilterCase& c = GetParam();
    for (size_t cut = 0; cut <= c.wire.size(); ++cut) {
        TTelnetFilter filter;
        std::string data;
        std::vector<TTelnetCommand> commands;
        filter.Feed(Raw(c.wire), cut, data, commands);
        filter.Feed(Raw(c.wire) + cut, c.wire.size() - cut, data, commands);
        EXPECT_EQ(data, c.data) << "cut at " << cut;
        EXPECT_EQ(commands, c.commands) << "cut at " << cut;
    }
    TTelnetFilter filter;
    std::string data;
    std::vector<TTelnetCommand> commands;
    for (size_t i = 0; i < c.wire.size(); ++i)
        filter.Feed(Raw(c.wire) + i, 1, data, commands);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(commands, c.commands);
}

INSTANTIATE_TEST_SUITE_P(
    Wire, TelnetFilterTable,
    ::testing::Values(
        FilterCase{"PlainBytes", Bytes({0x02, 0x81, 0x2A, 0x03}), Bytes({0x02, 0x81, 0x2A, 0x03}), {}},
        FilterCase{"DoubledIacIsOneFF", Bytes({0x02, 0xFF, 0xFF, 0x03}), Bytes({0x02, 0xFF, 0x03}), {}},
        FilterCase{"OptionBetweenData", Bytes({0x41, 0xFF, kDo, kComPort, 0x42}), "AB",
                   {{kDo, kComPort, {}}}},
        FilterCase{"OnlyCommands", Bytes({0xFF, kWill, kBinary, 0xFF, kDont, 1}), "",
                   {{kWill, kBinary, {}}, {kDont, 1, {}}}},
        FilterCase{"BaudConfirmWithFFInside",
                   Bytes({0xFF, kSb, kComPort, 101, 0x00, 0x00, 0xFF, 0xFF, 0x25, 0xFF, kSe, 0x06}),
                   Bytes({0x06}), {{kSb, kComPort, Bytes({101, 0x00, 0x00, 0xFF, 0x25})}}},
        FilterCase{"ModemStateThenData", Bytes({0xFF, kSb, kComPort, 107, 0x20, 0xFF, kSe, 0x15}),
                   Bytes({0x15}), {{kSb, kComPort, Bytes({107, 0x20})}}},
        FilterCase{"NopAndGoAheadVanish", Bytes({0x41, 0xFF, 241, 0x42, 0xFF, 249}), "AB", {}},
        FilterCase{"SubnegotiationWithoutSe", Bytes({0xFF, kSb, kComPort, 109, 0xFF, kWill, kBinary}), "",
                   {{kSb, kComPort, Bytes({109})}, {kWill, kBinary, {}}}}),
    kelt::testing::NamedBy([](const FilterCase& c) { return std::string(c.name); }));

TEST(TelnetFilter, ASubnegotiationThatNeverEndsStaysSmall)
{
    TTelnetFilter filter;
    std::string data;
    std::vector<TTelnetCommand> commands;
    const std::string start = Bytes({0xFF, kSb, kComPort});
    filter.Feed(Raw(start), start.size(), data, commands);
    const std::string babble(100000, 'x');
    filter.Feed(Raw(babble), babble.size(), data, commands);
    const std::string end = Bytes({0xFF, kSe, 'z'});
    filter.Feed(Raw(end), end.size(), data, commands);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_LE(commands[0].payload.size(), 64u);
    EXPECT_EQ(data, "z");
}

TEST(TelnetEscape, EveryFFGoesOutDoubled)
{
    const std::string frame = Bytes({0x02, 0xFF, 0x81, 0xFF, 0xFF, 0x03});
    std::string out;
    AppendTelnetEscaped(Raw(frame), frame.size(), out);
    EXPECT_EQ(out, Bytes({0x02, 0xFF, 0xFF, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}));

    // And what goes out comes back as it was.
    TTelnetFilter filter;
    std::string data;
    std::vector<TTelnetCommand> commands;
    filter.Feed(Raw(out), out.size(), data, commands);
    EXPECT_EQ(data, frame);
    EXPECT_TRUE(commands.empty());
}

TEST(TelnetEscape, SubnegotiationPayloadFFIsDoubled)
{
    EXPECT_EQ(TelnetSubnegotiation(kComPort, Bytes({1, 0, 0, 0xFF, 0})),
              Bytes({0xFF, kSb, kComPort, 1, 0, 0, 0xFF, 0xFF, 0, 0xFF, kSe}));
}

struct ReplyCase {
    const char* name;
    TTelnetCommand command;
    std::string reply;
};

// Filled in member by member: as nested aggregates inside the generator, the
// strings make GCC 12 warn at -O3 of a use before initialisation.
ReplyCase Reply(const char* name, uint8_t verb, uint8_t option, std::string payload, std::string reply)
{
    ReplyCase c;
    c.name = name;
    c.command.verb = verb;
    c.command.option = option;
    c.command.payload = std::move(payload);
    c.reply = std::move(reply);
    return c;
}

class ComPortReplies : public ::testing::TestWithParam<ReplyCase> {};

// After the greeting, a server's request is answered only when it changes
// something, so that client and server never echo an option back and forth.
TEST_P(ComPortReplies, AnswerAfterTheGreeting)
{
    TComPortClient client;
    client.Greeting();
    EXPECT_EQ(client.Answer(GetParam().command), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ComPortReplies,
    ::testing::Values(
        Reply("DoComPortAlreadyOffered", kDo, kComPort, "", ""),
        Reply("DoBinaryAlreadyOffered", kDo, kBinary, "", ""),
        Reply("WillBinaryAlreadyAsked", kWill, kBinary, "", ""),
        Reply("WillEchoRefused", kWill, 1, "", Bytes({0xFF, kDont, 1})),
        Reply("DoEchoRefused", kDo, 1, "", Bytes({0xFF, kWont, 1})),
        Reply("DontBinaryWithdrawn", kDont, kBinary, "", Bytes({0xFF, kWont, kBinary})),
        Reply("WontNeverAskedIsQuiet", kWont, 1, "", ""),
        Reply("WillComPortFromServerIgnored", kWill, kComPort, "", ""),
        Reply("ConfirmNeedsNoAnswer", kSb, kComPort, Bytes({101, 0, 0, 0x25, 0x80}), "")),
    kelt::testing::NamedBy([](const ReplyCase& c) { return std::string(c.name); }));

TEST(ComPortClient, LineCountsAsSetOnlyWhenAllFourAreConfirmedAsAsked)
{
    TComPortClient client;
    client.Greeting();
    client.Answer({kDo, kComPort, {}});
    ASSERT_TRUE(client.ComPortAgreed());
    client.SetLine(9600);
    EXPECT_EQ(client.LineState(), TComPortClient::TLineState::Waiting);
    client.Answer({kSb, kComPort, Bytes({101, 0, 0, 0x25, 0x80})});
    client.Answer({kSb, kComPort, Bytes({102, 8})});
    client.Answer({kSb, kComPort, Bytes({103, 1})});
    EXPECT_EQ(client.LineState(), TComPortClient::TLineState::Waiting);
    client.Answer({kSb, kComPort, Bytes({104, 1})});
    EXPECT_EQ(client.LineState(), TComPortClient::TLineState::Confirmed);

    // A speed change asks again and is not set until confirmed again.
    client.SetLine(19200);
    EXPECT_EQ(client.LineState(), TComPortClient::TLineState::Waiting);
    // A server that keeps its own speed refuses the line.
    client.Answer({kSb, kComPort, Bytes({101, 0, 0, 0x25, 0x80})});
    EXPECT_EQ(client.LineState(), TComPortClient::TLineState::Refused);
}

TEST(ComPortClient, RefusedComPortRefusesTheLine)
{
    TComPortClient client;
    client.Greeting();
    client.Answer({kDont, kComPort, {}});
    client.SetLine(9600);
    EXPECT_EQ(client.LineState(), TComPortClient::TLineState::Refused);
}

TEST(ComPortClient, SetLineAsksForSpeedSizeParityAndStopBits)
{
    TComPortClient client;
    const std::string asked = client.SetLine(115200);
    EXPECT_NE(asked.find(TelnetSubnegotiation(kComPort, Bytes({1, 0, 0x01, 0xC2, 0x00}))), std::string::npos);
    EXPECT_NE(asked.find(TelnetSubnegotiation(kComPort, Bytes({2, 8}))), std::string::npos);
    EXPECT_NE(asked.find(TelnetSubnegotiation(kComPort, Bytes({3, 1}))), std::string::npos);
    EXPECT_NE(asked.find(TelnetSubnegotiation(kComPort, Bytes({4, 1}))), std::string::npos);
    EXPECT_EQ(client.PurgeBoth(), TelnetSubnegotiation(kComPort, Bytes({12, 3})));
}

// DSR holds the output only once the server has reported it on: a line
// without modem lines reports it off for ever and must still carry frames.
TEST(ComPortClient, DsrHoldsOutputOnlyAfterItWasSeenOn)
{
    TComPortClient client;
    client.Answer({kSb, kComPort, Bytes({107, 0x00})});
    EXPECT_FALSE(client.HoldOutput());
    client.Answer({kSb, kComPort, Bytes({107, 0x22})});
    EXPECT_FALSE(client.HoldOutput());
    client.Answer({kSb, kComPort, Bytes({107, 0x02})});
    EXPECT_TRUE(client.HoldOutput());
    client.Answer({kSb, kComPort, Bytes({107, 0x20})});
    EXPECT_FALSE(client.HoldOutput());
}

TEST(ComPortClient, FlowSuspendHoldsUntilResume)
{
    TComPortClient client;
    client.Answer({kSb, kComPort, Bytes({108})});
    EXPECT_TRUE(client.HoldOutput());
    client.Answer({kSb, kComPort, Bytes({109})});
    EXPECT_FALSE(client.HoldOutput());
}

} // namespace
} // namespace kelt
