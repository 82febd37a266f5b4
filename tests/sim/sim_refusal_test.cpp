// Refusals of given commands with given return codes: their text form, and
// what the host reads on the line.

#include <gtest/gtest.h>

#include "case_name.h"

#include "sim/sim_refusal.h"
#include "sim_line.h"

namespace kelt {
namespace {

struct RefusalTextCase {
    const char* text;
    std::vector<TSimRefusal> refusals;
};

class RefusalTextList : public ::testing::TestWithParam<RefusalTextCase> {};

TEST_P(RefusalTextList, Reads)
{
    std::string error;
    auto refusals = ParseRefusals(GetParam().text, error);
    ASSERT_TRUE(refusals) << error;
    EXPECT_EQ(*refusals, GetParam().refusals);
}

INSTANTIATE_TEST_SUITE_P(Lists, RefusalTextList, ::testing::Values(
    RefusalTextCase{"0A01=0304", {{0x0A01, 0x0304, kUntilCleared}}},
    RefusalTextCase{"0x0a01=0X0304:2", {{0x0A01, 0x0304, 2}}},
    RefusalTextCase{"1=101:*,0A0D=A0B", {{0x0001, 0x0101, kUntilCleared}, {0x0A0D, 0x0A0B, kUntilCleared}}}),
    kelt::testing::NamedBy([](const RefusalTextCase& c) { return c.text; }));

TEST(RefusalTextForm, WritesWhatItReads)
{
    std::string error;
    for (const char* text : {"0A01=0304:*", "0001=0101:3"}) {
        auto refusals = ParseRefusals(text, error);
        ASSERT_TRUE(refusals && refusals->size() == 1) << text;
        EXPECT_EQ(RefusalText(refusals->front()), text);
    }
}

struct BadRefusalCase {
    const char* text;
    const char* said;
};

class BadRefusalText : public ::testing::TestWithParam<BadRefusalCase> {};

TEST_P(BadRefusalText, IsRefusedSayingWhy)
{
    std::string error;
    EXPECT_FALSE(ParseRefusals(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Texts, BadRefusalText, ::testing::Values(
    BadRefusalCase{"", "rechazo vacío"},
    BadRefusalCase{"0A01=0304,", "rechazo vacío"},
    BadRefusalCase{"0A01", "COMANDO=CÓDIGO"},
    BadRefusalCase{"0A0G=0304", "comando inválido"},
    BadRefusalCase{"10A01=0304", "comando inválido"},
    BadRefusalCase{"0A01=", "código de retorno inválido"},
    BadRefusalCase{"0A01=0000", "no un rechazo"},
    BadRefusalCase{"0A01=0304:0", "cantidad de comandos"},
    BadRefusalCase{"0A01=0304:", "cantidad de comandos"},
    BadRefusalCase{"0A01=0304:x", "cantidad de comandos"}),
    kelt::testing::NamedBy([](const BadRefusalCase& c) { return c.text; }));

class RefusalOnTheLine : public SimLineTest {
protected:
    uint16_t ReturnCodeOf(uint8_t sequence, uint16_t code, TFieldList data = {})
    {
        const auto frames = SplitFrames(Exchange(ExtendedCommand(sequence, code, 0, data)));
        EXPECT_EQ(frames.size(), 1u);
        if (frames.size() != 1 || frames[0].fields.size() < 4 || frames[0].fields[3].size() != 2)
            return 0xFFFF;
        const std::string& word = frames[0].fields[3];
        return static_cast<uint16_t>(static_cast<uint8_t>(word[0]) << 8 | static_cast<uint8_t>(word[1]));
    }
};

TEST_F(RefusalOnTheLine, OnlyTheNamedCommandIsRefusedAsOftenAsAsked)
{
    ASSERT_TRUE(Sim().Refuse("0x0502=0x0101:2")) << Sim().LastError();
    EXPECT_EQ(ReturnCodeOf(0x81, 0x0502), 0x0101);
    EXPECT_EQ(ReturnCodeOf(0x82, 0x0001), 0x0000) << "another command is answered";
    EXPECT_EQ(ReturnCodeOf(0x83, 0x0502), 0x0101);
    EXPECT_EQ(ReturnCodeOf(0x84, 0x0502), 0x0000) << "refused twice, then done";
}

TEST_F(RefusalOnTheLine, AStandingRefusalStaysUntilClearedAndDoesNoneOfTheWork)
{
    Sim().Refuse(TSimRefusal{0x0A01, 0x0304});
    for (uint8_t sequence : {0x81, 0x82, 0x83})
        EXPECT_EQ(ReturnCodeOf(sequence, 0x0A01), 0x0304);
    EXPECT_EQ(Sim().Printer().Document(), TSimDocKind::None) << "no ticket was opened";
    Sim().ClearRefusals();
    EXPECT_EQ(ReturnCodeOf(0x84, 0x0A01), 0x0000);
    EXPECT_EQ(Sim().Printer().Document(), TSimDocKind::Ticket);
}

TEST(RefusalAtStart, RefusalsAmongTheOptionsApplyFromTheFirstCommand)
{
    TSimOptions options = AtLineSpeed();
    options.refusals = {{0x0001, 0x0302, 1}};
    TSimHarness sim(options);
    ASSERT_TRUE(sim.Start());
    TRawPort port;
    ASSERT_TRUE(port.Open(sim.SlavePath(), kTestLineSpeed));
    for (auto [sequence, code] : {std::pair<uint8_t, uint16_t>{0x81, 0x0302}, {0x82, 0x0000}}) {
        ASSERT_TRUE(port.Write(ExtendedCommand(sequence, 0x0001)));
        const auto frames = SplitFrames(port.ReadFrames(1, 3000));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].fields[3], Word(code)) << int(sequence);
        ASSERT_TRUE(port.Write(Byte(ACK)));
    }
}

} // namespace
} // namespace kelt
