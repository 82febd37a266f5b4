// The commands every family has: what reaches the printer, what is refused
// before anything is sent, and the emulator's answers read back.

#include <gtest/gtest.h>

#include <functional>

#include "host_control_fixture.h"

namespace kelt::testing {
namespace {

// Two bytes, high first: Word(0x020A) is "\x02\x0A", the form in which the code and extension
// fields are compared.
std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// One command: call runs it on the control, and wire lists the fields the emulator must receive,
// namely code word, extension word and any parameter.
struct BaseCommandCase {
    const char* name;
    std::function<bool(TFPCustomControl&)> call;
    TFieldList wire;  // empty: refused before sending
};

class BaseCommand : public TLinkedControlTest, public ::testing::WithParamInterface<BaseCommandCase> {};

TEST_P(BaseCommand, SendsItsFieldsOrRefusesTheArgument)
{
    ASSERT_TRUE(Control().OpenPort());
    // Counted after OpenPort, so for a refused call the comparison sees only frames the call
    // itself would send.
    const size_t before = Sim().Record().Frames().size();
    const bool sent = GetParam().call(Control());
    if (GetParam().wire.empty()) {
        EXPECT_FALSE(sent);
        EXPECT_EQ(Control().LastError(), EFP_E_InvalidDataInField);
        EXPECT_EQ(Sim().Record().Frames().size(), before);
        return;
    }
    EXPECT_TRUE(sent);
    // A sent command must arrive with exactly the listed fields and be accepted with return code
    // 0.
    EXPECT_EQ(LastReceivedFields(), GetParam().wire);
    EXPECT_EQ(Control().ReturnCode(), 0) << "the emulator refused it";
}

// The baud extensions do not follow the speeds: 38400 is 0, 19200 is 1, 9600 is 2, 57600 is 3 and
// 115200 is 4, while 1200 and 4800 have none and are refused; the ripple count travels as decimal
// text, negative ones included.
INSTANTIATE_TEST_SUITE_P(Commands, BaseCommand, ::testing::Values(
    BaseCommandCase{"GetStatus", [](auto& c) { return c.CmdGetStatus(); }, {Word(0x0001), Word(0)}},
    BaseCommandCase{"GetInitError", [](auto& c) { return c.CmdGetInitError(); }, {Word(0x0003), Word(0)}},
    BaseCommandCase{"GetIntProcError", [](auto& c) { return c.CmdGetIntProcError(); }, {Word(0x0004), Word(0)}},
    BaseCommandCase{"Baud38400", [](auto& c) { return c.CmdConfigBaudRate(br38400); }, {Word(0x000A), Word(0)}},
    BaseCommandCase{"Baud19200", [](auto& c) { return c.CmdConfigBaudRate(br19200); }, {Word(0x000A), Word(1)}},
    BaseCommandCase{"Baud9600", [](auto& c) { return c.CmdConfigBaudRate(br9600); }, {Word(0x000A), Word(2)}},
    BaseCommandCase{"Baud57600", [](auto& c) { return c.CmdConfigBaudRate(br57600); }, {Word(0x000A), Word(3)}},
    BaseCommandCase{"Baud115200", [](auto& c) { return c.CmdConfigBaudRate(br115200); }, {Word(0x000A), Word(4)}},
    BaseCommandCase{"Baud1200", [](auto& c) { return c.CmdConfigBaudRate(br1200); }, {}},
    BaseCommandCase{"Baud4800", [](auto& c) { return c.CmdConfigBaudRate(br4800); }, {}},
    BaseCommandCase{"DiagRoll", [](auto& c) { return c.CmdPrtMechDiagDoc(stRoll); }, {Word(0x0201), Word(0)}},
    BaseCommandCase{"DiagSlip", [](auto& c) { return c.CmdPrtMechDiagDoc(stSlip); }, {Word(0x0201), Word(1)}},
    BaseCommandCase{"DiagValidation", [](auto& c) { return c.CmdPrtMechDiagDoc(stValid); }, {}},
    BaseCommandCase{"RippleRoll", [](auto& c) { return c.CmdRippleTest(stRoll, 20); }, {Word(0x0204), Word(0), "20"}},
    BaseCommandCase{"RippleSlip", [](auto& c) { return c.CmdRippleTest(stSlip, -3); }, {Word(0x0204), Word(1), "-3"}},
    BaseCommandCase{"RippleMicr", [](auto& c) { return c.CmdRippleTest(stMICR, 20); }, {}},
    BaseCommandCase{"FiscalChars", [](auto& c) { return c.CmdGetFiscalChars(false); }, {Word(0x020A), Word(0)}},
    BaseCommandCase{"FiscalCharsPrinted", [](auto& c) { return c.CmdGetFiscalChars(true); }, {Word(0x020A), Word(1)}},
    BaseCommandCase{"SystemEvents", [](auto& c) { return c.CmdGetSystemEvents(); }, {Word(0x0220), Word(0)}},
    BaseCommandCase{"DebugInfo", [](auto& c) { return c.CmdGetDebugInfo(); }, {Word(0x0221), Word(0)}},
    BaseCommandCase{"BlockInfo", [](auto& c) { return c.CmdGetBlockInfo(); }, {Word(0x0230), Word(0)}}),
    [](const auto& info) { return info.param.name; });

class BaseAnswers : public TLinkedControlTest {
protected:
    // Every test here starts with the port open.
    void SetUp() override
    {
        TLinkedControlTest::SetUp();
        ASSERT_TRUE(Control().OpenPort());
    }
};

TEST_F(BaseAnswers, ErrorsComeAsTheReturnCode)
{
    // These two commands answer with the stored error as their return code.
    Diagnostics().SetInitError(0x0301);
    Diagnostics().SetProcessError(0x0303);
    ASSERT_TRUE(Control().CmdGetInitError());
    EXPECT_EQ(Control().ReturnCode(), 0x0301);
    ASSERT_TRUE(Control().CmdGetIntProcError());
    EXPECT_EQ(Control().ReturnCode(), 0x0303);
}

TEST_F(BaseAnswers, FiscalCharacteristicsReadWithTheFieldReaders)
{
    // Twelve fields: the first comes back through the charset conversion, "-1" reads as a negative
    // 16-bit value, "S" as true, and the last two raw bytes as 0x011C.
    Diagnostics().SetFiscalChars({"VERSI\xE0N 2", "54", "2", "-1", "37", "3", "MECH-80", "1024", "8192",
                                  "512", "S", std::string("\x01\x1C", 2)});
    ASSERT_TRUE(Control().CmdGetFiscalChars(false));
    ASSERT_EQ(Control().ExtraFieldsCount(), 12);
    EXPECT_EQ(Control().GetExtraPrintField(1), "VERSI\xD3N 2");
    EXPECT_EQ(Control().GetExtraIntField(2), 54);
    EXPECT_EQ(Control().GetExtraIntField(4), -1);
    EXPECT_EQ(Control().GetExtraField(7), "MECH-80");
    EXPECT_EQ(Control().GetExtraInt32Field(9), 8192);
    EXPECT_TRUE(Control().GetExtraBoolField(11));
    EXPECT_EQ(Control().GetExtraBinField(12), 0x011Cu);
}

TEST_F(BaseAnswers, EventsTravelAsTenByteRecords)
{
    Diagnostics().SetSystemEvents({{2013, 12, 31, 23, 59, 5, "FISC", 0x1234}, {2024, 2, 29, 0, 0, 0, "INIT", 1}});
    ASSERT_TRUE(Control().CmdGetSystemEvents());
    // Field 2 holds both events, ten bytes each.
    const std::string records = Control().GetExtraField(2);
    ASSERT_EQ(records.size(), 20u);
    // Little-endian, unlike the big-endian binary fields: the low byte comes first.
    auto word = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(records[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(records[at + 1])) << 8;
    };
    // The date word keeps the day in bits 0 to 4, the month in bits 5 to 8 and the year minus 2000
    // from bit 9, so 2013 shows as 13.
    EXPECT_EQ(word(0) & 0x1F, 31u);
    EXPECT_EQ(word(0) >> 5 & 0x0F, 12u);
    EXPECT_EQ(word(0) >> 9, 13u);
    // The time word keeps seconds in bits 0 to 4, minutes in bits 5 to 10 and hours from bit 11.
    EXPECT_EQ(word(2) & 0x1F, 5u);
    EXPECT_EQ(word(2) >> 5 & 0x3F, 59u);
    EXPECT_EQ(word(2) >> 11, 23u);
    // The four name bytes follow at 4 to 7 and the code word at 8 and 9; the second record repeats
    // this layout from byte 10, so its name is at 14.
    EXPECT_EQ(records.substr(4, 4), "FISC");
    EXPECT_EQ(word(8), 0x1234u);
    EXPECT_EQ(records.substr(14, 4), "INIT");
}

TEST_F(BaseAnswers, DebugAndBlockInformation)
{
    // The name comes back as text and each number as its own binary field.
    Diagnostics().SetBlockInfo("FMEM", 812, 3, 0x0A01);
    ASSERT_TRUE(Control().CmdGetBlockInfo());
    EXPECT_EQ(Control().GetExtraField(1), "FMEM");
    EXPECT_EQ(Control().GetExtraBinField(2), 812u);
    EXPECT_EQ(Control().GetExtraBinField(3), 3u);
    EXPECT_EQ(Control().GetExtraBinField(4), 0x0A01u);

    ASSERT_TRUE(Control().CmdGetDebugInfo());
    // Only the number of fields is checked for the debug answer.
    EXPECT_EQ(Control().ExtraFieldsCount(), 7);
}

} // namespace
} // namespace kelt::testing
