// The status words as the emulator sends them, decoded into the status
// properties.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "host_control_fixture.h"

namespace kelt::testing {
namespace {

// The defaults are the decode of two zero words, so each case lists only the fields its bits
// change.
struct Decoded {
    bool online = true, error = false, cover = false, drawer = false;
    TStation station = stRoll;
    TSlipState slip = slpNormal;
    bool loadSensor = false, removeSensor = false, validSensor = false;
    TRollState journal = rllNormal, receipt = rllNormal;
    TFiscalMode mode = fmBlockade;
    bool tech = false;
    TFiscalMemoryStatus memory = fmsOK;
    bool salesPeriod = false;

    // The defaulted == compares every field; PrintTo makes a failed EXPECT_EQ show them all.
    bool operator==(const Decoded&) const = default;
};

// gtest finds this through argument-dependent lookup. Enums are cast to int so they print as
// numbers.
void PrintTo(const Decoded& d, std::ostream* os)
{
    *os << "online " << d.online << " error " << d.error << " cover " << d.cover << " drawer " << d.drawer
        << " station " << int(d.station) << " slip " << int(d.slip) << " sensors " << d.loadSensor
        << d.removeSensor << d.validSensor << " journal " << int(d.journal) << " receipt "
        << int(d.receipt) << " mode " << int(d.mode) << " tech " << d.tech << " memory "
        << int(d.memory) << " sales " << d.salesPeriod;
}

// Aggregate initialization is positional, so this order must match Decoded's field order exactly.
Decoded Decode(const TFPCustomControl& c)
{
    return {c.PrtOnline(), c.PrtError(), c.PrtCoverOpen(), c.PrtCashDrw(), c.PrtSelectedStation(),
            c.PrtSlipState(), c.PrtSlipLoadSensor(), c.PrtSlipRmvSensor(), c.PrtSlipValidSensor(),
            c.PrtJournalState(), c.PrtReceiptState(), c.FiscalMode(), c.TechMode(),
            c.FiscalMemoryStatus(), c.SalesPeriod()};
}

struct StatusCase {
    const char* name;
    uint16_t printer;
    uint16_t fiscal;
    Decoded expected;
};

// Starts from the all-clear defaults and applies only the given change.
Decoded With(std::function<void(Decoded&)> change)
{
    Decoded d;
    change(d);
    return d;
}

class StatusWords : public TLinkedControlTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusWords, DecodeIntoTheStatusProperties)
{
    // The simulator's words are set before the port opens. After CmdGetStatus the raw words come
    // back unchanged, alongside their decode.
    Sim().SetPrinterStatus(GetParam().printer);
    Sim().SetFiscalStatus(GetParam().fiscal);
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().PrinterStatus(), GetParam().printer);
    EXPECT_EQ(Control().FiscalStatus(), GetParam().fiscal);
    EXPECT_EQ(Decode(Control()), GetParam().expected);
}

// Printer word: 0x8000 clears online, 0x4000/0x2000/0x1000 set error, cover and drawer, and 0x0800
// is ignored. 0x0200, 0x0400 and 0x0600 select slip, validation and MICR; 0x0080, 0x0100 and
// 0x0180 give the slip states; 0x0070 sets all three sensors. The journal uses the 0x000C bits and
// the receipt the 0x0003 bits. Fiscal word: 0x4000 manufacture, 0x8000 training, both fiscal,
// neither blockade. 0x0080 opens the sales period; 0x0400/0x0800 mark memory almost full or full;
// 0x1C00 sets tech mode and memory failure. 0x237F changes nothing.
INSTANTIATE_TEST_SUITE_P(Bits, StatusWords, ::testing::Values(
    StatusCase{"AllClear", 0x0000, 0x0000, Decoded{}},
    StatusCase{"Offline", 0x8000, 0x0000, With([](auto& d) { d.online = false; })},
    StatusCase{"PrinterError", 0x4000, 0x0000, With([](auto& d) { d.error = true; })},
    StatusCase{"CoverOpen", 0x2000, 0x0000, With([](auto& d) { d.cover = true; })},
    StatusCase{"DrawerOpen", 0x1000, 0x0000, With([](auto& d) { d.drawer = true; })},
    StatusCase{"Bit11Ignored", 0x0800, 0x0000, Decoded{}},
    StatusCase{"StationSlip", 0x0200, 0x0000, With([](auto& d) { d.station = stSlip; })},
    StatusCase{"StationValidation", 0x0400, 0x0000, With([](auto& d) { d.station = stValid; })},
    StatusCase{"StationMicr", 0x0600, 0x0000, With([](auto& d) { d.station = stMICR; })},
    StatusCase{"SlipLoadWait", 0x0080, 0x0000, With([](auto& d) { d.slip = slpLoadWait; })},
    StatusCase{"SlipRemoveWait", 0x0100, 0x0000, With([](auto& d) { d.slip = slpRemoveWait; })},
    StatusCase{"SlipReserved", 0x0180, 0x0000, With([](auto& d) { d.slip = slpReserved; })},
    StatusCase{"Sensors", 0x0070, 0x0000, With([](auto& d) { d.loadSensor = d.removeSensor = d.validSensor = true; })},
    StatusCase{"JournalNearEnd", 0x0004, 0x0000, With([](auto& d) { d.journal = rllNearEnd; })},
    StatusCase{"JournalNoPaper", 0x0008, 0x0000, With([](auto& d) { d.journal = rllNoPaper; })},
    StatusCase{"ReceiptNearEnd", 0x0001, 0x0000, With([](auto& d) { d.receipt = rllNearEnd; })},
    StatusCase{"ReceiptNoPaper", 0x0002, 0x0000, With([](auto& d) { d.receipt = rllNoPaper; })},
    StatusCase{"ReceiptReserved", 0x0003, 0x0000, With([](auto& d) { d.receipt = rllReserved; })},
    StatusCase{"FiscalDayOpen", 0x0000, 0xC080, With([](auto& d) { d.mode = fmFiscal; d.salesPeriod = true; })},
    StatusCase{"TechBlocked", 0x0000, 0x1C00, With([](auto& d) { d.tech = true; d.memory = fmsFailure; })},
    StatusCase{"Manufacture", 0x0000, 0x4000, With([](auto& d) { d.mode = fmManufacture; })},
    StatusCase{"Training", 0x0000, 0x8000, With([](auto& d) { d.mode = fmTrainning; })},
    StatusCase{"MemoryAlmostFull", 0x0000, 0xC400, With([](auto& d) { d.mode = fmFiscal; d.memory = fmsAlmostFull; })},
    StatusCase{"MemoryFull", 0x0000, 0xC800, With([](auto& d) { d.mode = fmFiscal; d.memory = fmsFull; })},
    StatusCase{"FamilyBitsIgnored", 0x0000, 0x237F, Decoded{}}),
    [](const auto& info) { return info.param.name; });

// Runs under the Compatible protocol, set inside the test before the port opens.
class CompatibleStatus : public TLinkedControlTest {};

// The two words come as hexadecimal texts in the Compatible protocol.
TEST_F(CompatibleStatus, CompatibleAnswerCarriesTheSameWords)
{
    Control().SetProtocolType(protocol_Compatible);
    Sim().SetPrinterStatus(0x2601);
    Sim().SetFiscalStatus(0xC080);
    ASSERT_TRUE(Control().OpenPort());
    // Codes travel as hexadecimal texts too: the binary form cannot pass.
    EXPECT_FALSE(Control().CmdGetStatus());
    // Sends the two codes as hexadecimal texts. The answer still fills both status words, and the
    // return code is 0.
    ASSERT_TRUE(Control().StartOperation(std::make_unique<TCommandOperation>(TFieldList{"0001", "0000"})));
    EXPECT_EQ(Control().PrinterStatus(), 0x2601);
    EXPECT_EQ(Control().FiscalStatus(), 0xC080);
    EXPECT_EQ(Control().ReturnCode(), 0);
}

// Before any answer arrives, every status property reads as the all-clear default: online, roll
// station and blockade.
TEST(StatusWordsBeforeAnswer, ReadOnlineAndBlockade)
{
    TTempDir dir;
    TTestHostControl control(dir.File("registry.ini"));
    EXPECT_EQ(Decode(control), Decoded{});
}

} // namespace
} // namespace kelt::testing
