#pragma once
// The taxpayer's fiscal data in the printer: sending, reading, fiscalizing,
// blocking. Texts are host code-page bytes (host_text.h); street and city
// are markup lines (rt_format_tools.h). Each command is one step of
// TPrinterSteps: the first refusal or failure throws EProcedureError.

#include <cstdint>
#include <optional>
#include <string>

namespace kelt {

class TPrinterSteps;

struct TFiscalData {
    std::string FiscName;
    std::string RUTNum;           // CUIT, dashes allowed
    int32_t PVNum = 0;            // point of sale
    int32_t StdVatRate = 2100;    // hundredths of a percent
    int32_t RespIVA = 0;          // 0 to 4, see VatRespLetter
    std::string TFMaxAmount = "2500000";   // whole amount in hundredths, as typed
    std::string AddressStreet;
    std::string AddressNumber;
    std::string AddressFloor;
    std::string AddressApt;
    std::string AddressCity;
    std::string AddressPostalCode;
    int32_t AddressProv = 0;      // province code 0 to 24, no 15
};

// Which groups "send" sends.
struct TFiscalGroups {
    bool Data = true;             // name, CUIT, point of sale
    bool RespIva = true;
    bool TFMax = true;
    bool IvaStnd = true;
    bool Address = true;
};

// The CUIT as the printer takes it: digits only, every "-" removed.
std::string CuitWithoutDashes(const std::string& cuit);
// "-" inserted before the 11th and then before the 3rd character, appended
// where the text is shorter: 20123456789 reads 20-12345678-9.
std::string CuitWithDashes(const std::string& cuit);

// Province codes skip 15: list index = code up to 14, code - 1 above.
int ProvinceIndex(int32_t code);
int32_t ProvinceCode(int index);

// The component's VAT responsibility value for RespIVA 0 to 4 (the printer
// letters I, N, M, E, T); anything else sends 0.
uint8_t VatRespValue(int32_t respIva);
// RespIVA of a letter the printer answers; empty for any other letter.
std::optional<int32_t> RespIvaOfLetter(const std::string& letter);

// A whole number of hundredths; empty when the text is not one.
std::optional<int64_t> WholeAmount(const std::string& text);

// Sends the checked groups in order: data, VAT responsibility, ticket-invoice
// maximum, standard VAT rate, address.
// A point of sale or province code that does not fit the printer's 16-bit field
// throws EProcedureError before its group is sent.
void SendFiscalData(TPrinterSteps& steps, const TFiscalData& data, const TFiscalGroups& groups);

// Reads the printer's fiscal data (printing its report when print is set)
// into data; a VAT letter the printer should not answer keeps data's
// RespIVA. Returns the fiscalization date "ddmmyy", empty when there is none.
std::string ReceiveFiscalData(TPrinterSteps& steps, bool print, TFiscalData& data);

// The text a technician confirms before fiscalizing, UTF-8, with the
// decimal separator given. Throws EProcedureError when TFMaxAmount is not a
// whole number, so nothing is confirmed on data the printer cannot hold.
std::string FiscalizeConfirmationText(const TFiscalData& data, char decimalSeparator);

void Fiscalize(TPrinterSteps& steps);
void BlockPrinter(TPrinterSteps& steps);

// Reads the serial number into serial, then the fiscal data (which it leaves
// unused, as the full diagnostic test wants the exchange only). The serial is
// kept as soon as it is read, so a failing second query does not leave the
// former one behind.
void GetFPData(TPrinterSteps& steps, std::string& serial);

} // namespace kelt
