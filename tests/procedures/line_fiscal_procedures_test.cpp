// Header, trailer and establishment lines and the fiscal data, sent to and
// read from the printer emulator over a pty through the shared procedures.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"

#include "control/mirra_host_control.h"
#include "procedures/fiscal_procedures.h"
#include "procedures/line_procedures.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_error.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt {
namespace {

class ProceduresOnSim : public ::testing::Test {
protected:
    // The resolver ignores the port asked for and always returns the emulator's pty slave path;
    // settings go to registry.ini in the temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Start());
        fp_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        fp_->Port().SetDeviceResolver([path = sim_.SlavePath()](TCommPort) { return path; });
        fp_->SetBaudRate(br9600);
        fp_->SetSyncMode(true);
        steps_ = std::make_unique<TPrinterSteps>(*fp_);
    }
    // steps_ was built over *fp_, so it is released first, and the control goes before the
    // emulator stops.
    void TearDown() override
    {
        steps_.reset();
        fp_.reset();
        sim_.Stop();
    }

    TPrinterSteps& Steps() { return *steps_; }
    TSimulator& Sim() { return sim_.Sim(); }

private:
    TTempDir dir_;
    TSimHarness sim_;
    std::unique_ptr<TFPMirraHostControl> fp_;
    std::unique_ptr<TPrinterSteps> steps_;
};

// One markup line per configuration index; attributes, accents, literal
// carets and a barcode all travel. Written as they come back: codes at one
// character in their fixed order, no code without a character after it.
std::string MarkupOf(int index)
{
    // Ten samples reused by index % 10, so each of the three groups gets the same ten lines; index
    // 6 is empty and the accented ones are host-code-page bytes.
    static const char* const samples[] = {
        "^eAB^EC",           "^e^wTOTAL^E^W fin", "A^^B",          "Jos\xE9 Mar\xED" "a N\xFA\xF1" "ez",
        "^b464321DATA",      "^i^cInvertido",  "",              "^u^hAlto^U^H y bajo",
        "  dos espacios",    "\xA1Gracias!",
    };
    return samples[index % 10];
}

TEST_F(ProceduresOnSim, LinesComeBackWithTheirAttributes)
{
    for (TLineGroup group : {TLineGroup::lgHeaders, TLineGroup::lgTrailers, TLineGroup::lgShopLines})
        SendLines(Steps(), group, [](int index) { return MarkupOf(index); });

    // The printer holds the attribute bytes, not the markup.
    const std::string held = Sim().Printer().With([](const auto& d) { return d.header[0]; });
    // The length is given because the expected bytes hold a NUL: here ^e becomes ESC 0x01 and ^E
    // becomes ESC 0x00.
    EXPECT_EQ(held, std::string("\x1B\x01" "AB\x1B\x00" "C", 7));

    int received = 0;
    for (TLineGroup group : {TLineGroup::lgHeaders, TLineGroup::lgTrailers, TLineGroup::lgShopLines})
        ReceiveLines(Steps(), group, [&](int index, const std::string& markup) {
            EXPECT_EQ(markup, MarkupOf(index)) << "line " << index;
            ++received;
        });
    // Three groups of ten lines each, every one checked against its sample.
    EXPECT_EQ(received, 30);
}

// "L" and the number, appended piece by piece: "L" + a temporary string makes GCC 12 warn at -O3.
std::string LineText(size_t number)
{
    std::string text = "L";
    text += std::to_string(number);
    return text;
}

TEST_F(ProceduresOnSim, EachIndexIsItsOwnPrinterLine)
{
    // Indices 0-9 land in the header, 10-19 in the trailer and 20-29 in the shop lines, as checked
    // below.
    for (int index = 0; index < kConfigLineCount; ++index)
        SendLine(Steps(), index, LineText(index));
    Sim().Printer().With([](const auto& d) {
        for (size_t k = 0; k < 10; ++k) {
            EXPECT_EQ(d.header[k], LineText(k));
            EXPECT_EQ(d.trailer[k], LineText(k + 10));
            EXPECT_EQ(d.shopInfo[k], LineText(k + 20));
        }
    });
    // An index outside the configuration lines throws std::out_of_range, on sending and on
    // receiving alike.
    EXPECT_THROW(SendLine(Steps(), kConfigLineCount, "L"), std::out_of_range);
    EXPECT_THROW(ReceiveLine(Steps(), -1), std::out_of_range);
}

TEST_F(ProceduresOnSim, TheFirstRefusalEndsTheSending)
{
    SendLine(Steps(), 1, "antes");
    // Counting from here measures only the commands of SendLines.
    const size_t before = Sim().Record().CommandsHandled();
    Sim().ForceReturnCode(0x0001);
    EXPECT_THROW(SendLines(Steps(), TLineGroup::lgHeaders, [](int) { return std::string("nueva"); }),
                 EProcedureError);
    EXPECT_EQ(Sim().Record().CommandsHandled(), before + 1);
    EXPECT_EQ(ReceiveLine(Steps(), 1), "antes");
}

TFiscalData SampleData()
{
    // Text fields hold host-code-page bytes and markup, and the CUIT carries dashes, so a round
    // trip checks each conversion.
    TFiscalData data;
    data.FiscName = "Panader\xED" "a La Espiga";
    data.RUTNum = "20-12345678-6";
    data.PVNum = 7;
    data.RespIVA = 4;
    data.TFMaxAmount = "1500000";
    data.StdVatRate = 1050;
    data.AddressStreet = "^eAv.^E Corrientes";
    data.AddressNumber = "1234";
    data.AddressFloor = "3";
    data.AddressApt = "\xD1" "B";
    data.AddressCity = "C\xF3rdoba";
    data.AddressPostalCode = "X5000ABC";
    data.AddressProv = 16;
    return data;
}

TEST_F(ProceduresOnSim, FiscalDataComeBackAsSentWithTheCuitInDigits)
{
    const TFiscalData sent = SampleData();
    SendFiscalData(Steps(), sent, TFiscalGroups{});

    TFiscalData back;
    // Preset to -1 to show the read overwrites it.
    back.RespIVA = -1;
    const std::string date = ReceiveFiscalData(Steps(), false, back);
    EXPECT_EQ(back.FiscName, sent.FiscName);
    // The CUIT comes back as its eleven digits, dashes gone.
    EXPECT_EQ(back.RUTNum, "20123456786");
    EXPECT_EQ(back.PVNum, 7);
    EXPECT_EQ(back.RespIVA, 4);
    EXPECT_EQ(back.TFMaxAmount, "1500000");
    EXPECT_EQ(back.StdVatRate, 1050);
    EXPECT_EQ(back.AddressStreet, sent.AddressStreet);
    EXPECT_EQ(back.AddressNumber, sent.AddressNumber);
    EXPECT_EQ(back.AddressFloor, sent.AddressFloor);
    EXPECT_EQ(back.AddressApt, sent.AddressApt);
    EXPECT_EQ(back.AddressCity, sent.AddressCity);
    EXPECT_EQ(back.AddressPostalCode, sent.AddressPostalCode);
    EXPECT_EQ(back.AddressProv, 16);
    // The emulator leaves the factory fiscalized.
    EXPECT_EQ(date.size(), 6u);
}

// A number beyond the printer's 16-bit field would arrive as another one
// (70001 as 4465, a valid point of sale): it stops the sending instead.
struct OutOfRangeCase {
    const char* name;
    int32_t pointOfSale;
    int32_t province;
    size_t sentBefore;   // groups sent before the one refused
};

class OutOfRangeField : public ProceduresOnSim, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(OutOfRangeField, EndsTheSendingBeforeItsGroup)
{
    TFiscalData data = SampleData();
    data.PVNum = GetParam().pointOfSale;
    data.AddressProv = GetParam().province;
    // Reads what the printer holds before the send, to compare with it after the refusal.
    const TFiscalData held = [&] {
        TFiscalData d;
        ReceiveFiscalData(Steps(), false, d);
        return d;
    }();
    const size_t before = Sim().Record().CommandsHandled();
    try {
        SendFiscalData(Steps(), data, TFiscalGroups{});
        ADD_FAILURE() << "sent";
    } catch (const EProcedureError& e) {
        EXPECT_NE(std::string(e.what()).find("fuera del rango"), std::string::npos) << e.what();
    }
    // Only the groups before the out-of-range one are handled; the refused group is never sent.
    // The province 65552 would arrive as 65552 - 65536 = 16, a valid code, and four groups go out
    // before it.
    EXPECT_EQ(Sim().Record().CommandsHandled(), before + GetParam().sentBefore);
    Sim().Printer().With([&](const auto& d) {
        // When the point of sale is refused, nothing was sent, so it keeps its held value too.
        if (GetParam().sentBefore == 0) {
            EXPECT_EQ(d.pointOfSale, held.PVNum);
        }
        EXPECT_EQ(d.address.province, held.AddressProv);
    });
}

// 32768 is one above the largest signed 16-bit value 32767, and -32769 is one below the smallest,
// -32768.
INSTANTIATE_TEST_SUITE_P(
    Fields, OutOfRangeField,
    ::testing::Values(OutOfRangeCase{"PointOfSaleThatWouldWrapToAValidOne", 70001, 16, 0},
                      OutOfRangeCase{"PointOfSaleJustAbove", 32768, 16, 0},
                      OutOfRangeCase{"PointOfSaleFarBelow", -32769, 16, 0},
                      OutOfRangeCase{"ProvinceThatWouldWrap", 7, 65552, 4}),
    [](const ::testing::TestParamInfo<OutOfRangeCase>& info) { return std::string(info.param.name); });

TEST_F(ProceduresOnSim, UncheckedGroupsAreNotSent)
{
    TFiscalGroups groups;
    groups.Address = false;
    groups.IvaStnd = false;
    SendFiscalData(Steps(), SampleData(), groups);
    // With Address and IvaStnd off only three commands are handled, and the city keeps its
    // previous value.
    EXPECT_EQ(Sim().Record().CommandsHandled(), 3u);
    EXPECT_NE(Sim().Printer().With([](const auto& d) { return d.address.city; }), SampleData().AddressCity);
}

TEST_F(ProceduresOnSim, AVatLetterThePrinterDoesNotHoldKeepsThePreviousOne)
{
    // None of a NUL, 'V' or a lower-case 'i' maps to a responsibility, so the RespIVA set by the
    // caller stays.
    for (char letter : {'\0', 'V', 'i'}) {
        Sim().Printer().With([letter](auto& d) { d.vatResp = letter; });
        TFiscalData data;
        data.RespIVA = 3;
        ReceiveFiscalData(Steps(), false, data);
        EXPECT_EQ(data.RespIVA, 3) << "letter " << int(letter);
    }
}

TEST_F(ProceduresOnSim, GetFPDataReadsTheSerialNumber)
{
    Sim().Printer().With([](auto& d) { d.serial = "MIR0001234"; });
    std::string serial;
    GetFPData(Steps(), serial);
    EXPECT_EQ(serial, "MIR0001234");
    // Two commands: the serial read and then the fiscal query.
    EXPECT_EQ(Sim().Record().CommandsHandled(), 2u);
}

TEST_F(ProceduresOnSim, GetFPDataKeepsTheSerialNumberWhenTheFiscalQueryIsRefused)
{
    Sim().Printer().With([](auto& d) { d.serial = "MIR0005678"; });
    // The fiscal query 0x0507 is refused, but the serial read before it is already stored, so the
    // caller gets the new serial along with the error.
    Sim().Commands().Register(0x0507, [](const TSimCommand&) { return TSimAnswer{0x0101, {}, {}}; });
    std::string serial = "MIR0001234";
    EXPECT_THROW(GetFPData(Steps(), serial), EProcedureError);
    EXPECT_EQ(serial, "MIR0005678");
}

struct CuitCase {
    const char* cuit;
    const char* withDashes;
};

class CuitWithDashesTest : public ::testing::TestWithParam<CuitCase> {};

TEST_P(CuitWithDashesTest, InsertsBeforeTheEleventhThenTheThirdCharacter)
{
    // A dash goes in before index 10 and then before index 2; a shorter string gets it at its end:
    // "123" becomes "123-" then "12-3-", and "" becomes "--".
    EXPECT_EQ(CuitWithDashes(GetParam().cuit), GetParam().withDashes);
}

INSTANTIATE_TEST_SUITE_P(Cuits, CuitWithDashesTest,
                         ::testing::Values(CuitCase{"20123456786", "20-12345678-6"}, CuitCase{"", "--"},
                                           CuitCase{"123", "12-3-"}, CuitCase{"2012345678", "20-12345678-"},
                                           CuitCase{"201234567890", "20-12345678-90"}),
    kelt::testing::NamedBy([](const CuitCase& c) { return c.cuit; }));

TEST(FiscalRules, ProvinceCodesSkipFifteen)
{
    // Indices 0-14 map to equal codes; from 15 on each code is one above its index, so code 15 is
    // never produced.
    for (auto [index, code] : {std::pair{0, 0}, {14, 14}, {15, 16}, {23, 24}}) {
        EXPECT_EQ(ProvinceCode(index), code);
        EXPECT_EQ(ProvinceIndex(code), index);
    }
}

TEST(FiscalRules, VatResponsibilityLettersAndValues)
{
    const std::pair<const char*, int32_t> letters[] = {{"I", 0}, {"N", 1}, {"M", 2}, {"E", 3}, {"T", 4}};
    for (auto [letter, resp] : letters)
        EXPECT_EQ(RespIvaOfLetter(letter), resp) << letter;
    for (const char* other : {"", "i", "X", "V"})
        EXPECT_EQ(RespIvaOfLetter(other), std::nullopt) << other;
    // Responsibilities 0-3 send their own value, 4 sends 6, and 5 and -1 send 0.
    const uint8_t values[] = {0, 1, 2, 3, 6, 0, 0};
    for (int32_t resp = 0; resp < 7; ++resp)
        EXPECT_EQ(VatRespValue(resp == 6 ? -1 : resp), values[resp]) << resp;
}

TEST(FiscalRules, ConfirmationTextListsTheDataLineByLine)
{
    TFiscalData data = SampleData();
    data.RUTNum = "20123456786";
    // RespIVA 4 shows as Monotributista Social; StdVatRate 1050 in hundredths shows as 10,50 and
    // TFMaxAmount 1500000 in cents as 15000,00, with ',' as separator; host-code-page text comes
    // out as UTF-8 while markup stays as written.
    const std::string expected =
        "Verifique que los datos con los que se va a fiscalizar sean correctos\n\n"
        "Razon Social : \t\t\tPanadería La Espiga\n"
        "Num. CUIT : \t\t\t20-12345678-6\n"
        "Num. Caja : \t\t\t7\n"
        "Resp. ante el IVA : \t\t\tMonotributista Social\n"
        "Calle : \t\t\t\t^eAv.^E Corrientes\n"
        "Número : \t\t\t\t1234\n"
        "Piso : \t\t\t\t3\n"
        "Departamento/Local/Oficina : \tÑB\n"
        "Localidad : \t\t\tCórdoba\n"
        "Código Postal : \t\t\tX5000ABC\n"
        "Código de provincia : \t\t16\n"
        "Tasa de IVA estándard : \t\t% 10,50\n"
        "Monto máximo de tique-factura : \t$ 15000,00\n"
        "\n¿Está seguro que desea continuar?";
    EXPECT_EQ(FiscalizeConfirmationText(data, ','), expected);
}

TEST(FiscalRules, ConfirmationRefusesAMaximumThatIsNoWholeNumber)
{
    // Only whole numbers pass: empty, a decimal point, letters or a space all throw.
    for (const char* amount : {"", "12.50", "abc", "1 000"}) {
        TFiscalData data = SampleData();
        data.TFMaxAmount = amount;
        EXPECT_THROW(FiscalizeConfirmationText(data, ','), EProcedureError) << amount;
    }
    TFiscalData data = SampleData();
    data.TFMaxAmount = "5";
    data.RespIVA = 9;
    // "5" cents with '.' gives "$ 0.05", and an unknown responsibility 9 leaves the label's value
    // empty.
    const std::string text = FiscalizeConfirmationText(data, '.');
    EXPECT_NE(text.find("$ 0.05\n"), std::string::npos);
    EXPECT_NE(text.find("Resp. ante el IVA : \t\t\t\n"), std::string::npos);
}

} // namespace
} // namespace kelt
