/*
 * Converts the taxpayer's fiscal data between the form kept on the host and the form the printer's
 * commands take, and sends or reads it with one command per step. SendFiscalData range-checks the
 * 16-bit fields and converts street and city before each command, so a bad value throws before its
 * group reaches the printer. ReceiveFiscalData reads the answer fields back in field order and
 * converts them the other way. The helpers for CUIT dashes, province codes, VAT letters and whole
 * amounts keep the two forms apart.
 */
#include "procedures/fiscal_procedures.h"

#include <cstdint>

#include "control/mirra_host_control.h"
#include "procedures/host_text.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_error.h"
#include "procedures/rt_format_tools.h"

namespace kelt {

namespace {

// The component's values for RespIVA 0 to 4.
constexpr uint8_t kVatRespValues[] = {0, 1, 2, 3, 6};
// The letters the printer answers, in RespIVA order.
constexpr char kVatRespLetters[] = "INMET";
// The fixed province code the list leaves out.
constexpr int32_t kMissingProvince = 15;

// Indexed by RespIVA, in the same order as kVatRespValues and kVatRespLetters, so the three must
// keep one length and order.
const char* const kVatRespTexts[] = {"Responsable Inscripto", "No Responsable", "Monotributista", "IVA Exento",
                                     "Monotributista Social"};

std::string InsertBefore(std::string text, size_t position, char c)
{
    // Position counts characters from 1; beyond the end it appends.
    const size_t at = position - 1;
    // A position of 0 wraps at to the largest size_t, so it also appends.
    text.insert(at < text.size() ? at : text.size(), 1, c);
    return text;
}

// value / 100 with two decimals, "#0.00".
std::string Hundredths(int64_t value, char decimalSeparator)
{
    const bool negative = value < 0;
    // Negating through uint64_t keeps INT64_MIN representable: its magnitude 2^63 fits unsigned,
    // where -value would overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Example: -2105 gives magnitude 2105 and cents "5", padded to "05", then whole part 21, so
    // "-21,05" with a comma.
    std::string cents = std::to_string(magnitude % 100);
    if (cents.size() < 2)
        cents.insert(0, 1, '0');
    // Appended piece by piece: a literal + a temporary string makes GCC 12 warn of an overlap that cannot happen.
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += decimalSeparator;
    text += cents;
    return text;
}

// The printer's field holds 16 bits; a value beyond them would arrive as
// another, valid-looking number.
int16_t Int16Field(int32_t value, const char* what)
{
    // Example: a point of sale of 40000 is above 32767 and throws a message naming the field and
    // the value.
    if (value < INT16_MIN || value > INT16_MAX)
        throw EProcedureError(std::string(what) + " " + std::to_string(value) +
                              " está fuera del rango que admite la impresora: corríjalo antes de enviar los datos.");
    return static_cast<int16_t>(value);
}

} // namespace

std::string CuitWithoutDashes(const std::string& cuit)
{
    std::string out;
    // Only '-' is dropped; spaces and other characters pass through unchanged.
    for (char c : cuit)
        if (c != '-')
            out += c;
    return out;
}

std::string CuitWithDashes(const std::string& cuit)
{
    // The later position is inserted first so the earlier insert cannot shift it: "20123456789"
    // becomes "2012345678-9", then "20-12345678-9".
    return InsertBefore(InsertBefore(cuit, 11, '-'), 3, '-');
}

int ProvinceIndex(int32_t code)
{
    // Codes up to 15 map to themselves and higher codes drop by one: 16 gives index 15, and 24
    // gives 23.
    return code > kMissingProvince ? code - 1 : code;
}

int32_t ProvinceCode(int index)
{
    // The inverse of ProvinceIndex: index 15 gives 16, so 15 is never produced.
    return index >= kMissingProvince ? index + 1 : index;
}

uint8_t VatRespValue(int32_t respIva)
{
    if (respIva < 0 || respIva >= static_cast<int32_t>(std::size(kVatRespValues)))
        return 0;
    return kVatRespValues[respIva];
}

std::optional<int32_t> RespIvaOfLetter(const std::string& letter)
{
    if (letter.empty())
        return std::nullopt;
    // Only the first character is compared, so "IX" reads as I (0); the loop stops at the
    // literal's terminator.
    for (int32_t i = 0; kVatRespLetters[i]; ++i)
        if (letter[0] == kVatRespLetters[i])
            return i;
    return std::nullopt;
}

std::optional<int64_t> WholeAmount(const std::string& text)
{
    // A lone "-" or an empty text counts zero digits and gives nothing, so text[0] below is never
    // read on an empty text.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const size_t digits = text.size() - i;
    // Eighteen digits always fit.
    if (digits == 0 || digits > 18)
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -value : value;
}

void SendFiscalData(TPrinterSteps& steps, const TFiscalData& data, const TFiscalGroups& groups)
{
    TFPMirraHostControl& fp = steps.FP();
    if (groups.Data) {
        // Dashes go before sending: "20-12345678-9" is sent as "20123456789".
        const std::string cuit = CuitWithoutDashes(data.RUTNum);
        // Checked before Run, so an out-of-range point of sale throws before its group is sent.
        const int16_t pointOfSale = Int16Field(data.PVNum, "El número de caja");
        steps.Run([&] { return fp.CmdSetFiscalizeData(data.FiscName, cuit, pointOfSale); });
    }
    if (groups.RespIva)
        steps.Run([&] { return fp.CmdSetVATResp(VatRespValue(data.RespIVA)); });
    if (groups.TFMax)
        steps.Run([&] { return fp.CmdSetTckInvMaxAmount(data.TFMaxAmount); });
    if (groups.IvaStnd)
        steps.Run([&] { return fp.CmdSetStandardVATRate(std::to_string(data.StdVatRate)); });
    if (groups.Address) {
        // Only street and city go through the markup tools; number, floor, apartment and postal
        // code are sent as stored.
        const TKELTRTFormatTools tools;
        const std::string street = tools.ToPrinterText(data.AddressStreet);
        const std::string city = tools.ToPrinterText(data.AddressCity);
        const int16_t province = Int16Field(data.AddressProv, "El código de provincia");
        steps.Run([&] {
            return fp.CmdSetAddressData(street, data.AddressNumber, data.AddressFloor, data.AddressApt, city,
                                        data.AddressPostalCode, province);
        });
    }
}

std::string ReceiveFiscalData(TPrinterSteps& steps, bool print, TFiscalData& data)
{
    TFPMirraHostControl& fp = steps.FP();
    // Read immediately, before another command replaces fp's answer fields.
    steps.Run([&] { return fp.CmdGetFiscalizeData(print); });

    const TKELTRTFormatTools tools;
    data.FiscName = fp.GetExtraPrintField(1);
    data.RUTNum = fp.GetExtraField(2);
    data.PVNum = fp.GetExtraInt32Field(3);
    // An unknown letter leaves data.RespIVA as it was.
    if (const std::optional<int32_t> resp = RespIvaOfLetter(fp.GetExtraField(4)))
        data.RespIVA = *resp;
    data.AddressStreet = tools.FromPrinterText(fp.GetExtraPrintField(5));
    data.AddressNumber = fp.GetExtraField(6);
    // Floor, apartment and postal code travel as printable texts: read back
    // through the printer's character set, or an "Ñ" would come back garbled.
    data.AddressFloor = fp.GetExtraPrintField(7);
    data.AddressApt = fp.GetExtraPrintField(8);
    data.AddressCity = tools.FromPrinterText(fp.GetExtraPrintField(9));
    data.AddressPostalCode = fp.GetExtraPrintField(10);
    data.AddressProv = fp.GetExtraInt32Field(11);
    data.StdVatRate = fp.GetExtraInt32Field(12);
    data.TFMaxAmount = fp.GetExtraField(13);
    // Field 14 is the fiscalization date; it is returned, not stored in data.
    return fp.GetExtraField(14);
}

std::string FiscalizeConfirmationText(const TFiscalData& data, char decimalSeparator)
{
    // Checked before any text is built, so a maximum like "2500,00" throws instead of producing a
    // confirmation.
    const std::optional<int64_t> maxAmount = WholeAmount(data.TFMaxAmount);
    if (!maxAmount)
        throw EProcedureError("El monto máximo de tique-factura \"" + HostTextToUtf8(data.TFMaxAmount) +
                              "\" no es un número entero: corríjalo y envíelo a la impresora antes de fiscalizar.");
    const auto host = [](const std::string& text) { return HostTextToUtf8(text); };
    // A RespIVA outside 0 to 4 shows an empty responsibility line rather than reading past the
    // array.
    const std::string vatText = data.RespIVA >= 0 && data.RespIVA < static_cast<int32_t>(std::size(kVatRespTexts))
                                    ? kVatRespTexts[data.RespIVA]
                                    : "";
    std::string text = "Verifique que los datos con los que se va a fiscalizar sean correctos\n\n";
    text += "Razon Social : \t\t\t" + host(data.FiscName) + "\n";
    text += "Num. CUIT : \t\t\t" + host(CuitWithDashes(data.RUTNum)) + "\n";
    text += "Num. Caja : \t\t\t" + std::to_string(data.PVNum) + "\n";
    text += "Resp. ante el IVA : \t\t\t" + vatText + "\n";
    text += "Calle : \t\t\t\t" + host(data.AddressStreet) + "\n";
    text += "Número : \t\t\t\t" + host(data.AddressNumber) + "\n";
    text += "Piso : \t\t\t\t" + host(data.AddressFloor) + "\n";
    text += "Departamento/Local/Oficina : \t" + host(data.AddressApt) + "\n";
    text += "Localidad : \t\t\t" + host(data.AddressCity) + "\n";
    text += "Código Postal : \t\t\t" + host(data.AddressPostalCode) + "\n";
    text += "Código de provincia : \t\t" + std::to_string(data.AddressProv) + "\n";
    // With '.', StdVatRate 2100 shows "21.00" and TFMaxAmount "2500000" shows "25000.00".
    text += "Tasa de IVA estándard : \t\t% " + Hundredths(data.StdVatRate, decimalSeparator) + "\n";
    text += "Monto máximo de tique-factura : \t$ " + Hundredths(*maxAmount, decimalSeparator) + "\n";
    text += "\n¿Está seguro que desea continuar?";
    return text;
}

void Fiscalize(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdFiscalize(); });
}

void BlockPrinter(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdBlock(); });
}

void GetFPData(TPrinterSteps& steps, std::string& serial)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.Run([&] { return fp.CmdGetSerializeData(false); });
    // Field 1 of the serialize answer is the serial, the same field RunFullDiagnosticTest reads on
    // a blocked printer.
    serial = fp.GetExtraField(1);
    steps.Run([&] { return fp.CmdGetFiscalizeData(false); });
}

} // namespace kelt
