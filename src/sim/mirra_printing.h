#pragma once
// The pieces every printed document shares: header, establishment, issuer,
// date and trailer blocks, amounts as the roll shows them, and replace lines.

#include <array>
#include <cstdint>
#include <string>

#include "mirra_command_set.h"
#include "paper.h"
#include "printer_state.h"

namespace kelt {

std::string Money(int64_t hundredths);          // 1234,50 and -0,50
std::string Quantity(int64_t tenThousandths);   // 1,0000
std::string Padded(uint64_t value, int width);  // 00000012
std::string CuitText(const std::string& cuit);  // 30-71234567-1
const char* VatRespText(char letter);           // issuer or buyer
const char* DocTypeText(char letter);
std::string DateText(TSimTimePoint t);          // dd/mm/yy
std::string TimeText(TSimTimePoint t);          // hh:mm:ss

// The header and trailer lines of one document: the stored ones with the
// replace lines of its closing command put in.
struct TDocumentLines {
    std::array<std::string, 10> header;
    std::array<std::string, 10> trailer;
};

// Reads the six replace-line fields starting at data field first: line
// numbers 1 to 10 replace header lines, 11 to 20 trailer lines; a pair with
// an empty or zero line number replaces nothing. 0 or the refusal.
uint16_t ReadReplaceLines(const TMirraContext& ctx, size_t first, TDocumentLines& lines);
TDocumentLines StoredLines(const TPrinterData& d);

void HeaderLines(TPaperDocument& paper, const TDocumentLines& lines, size_t from, size_t to);
void TrailerLines(TPaperDocument& paper, const TDocumentLines& lines);
void LogoLines(TPaperDocument& paper, const TPrinterData& d);
// Establishment lines in the order the ticket prints them.
void ShopLines(TPaperDocument& paper, const TPrinterData& d, bool grossIncome, bool commercial, bool fiscal,
               bool startOfActivities);
void AllShopLines(TPaperDocument& paper, const TPrinterData& d);
void IssuerLines(TPaperDocument& paper, const TPrinterData& d);
void DateLine(TPaperDocument& paper, const TPrinterData& d);
// The mark a document carries outside fiscal mode, and the fiscal footer.
void ModeLines(TPaperDocument& paper, const TPrinterData& d);

// Sends a finished document to the paper; a cut ends it with a cut line.
void PrintDocument(TPrinterData& d, const TPaperDocument& paper, bool cut);

} // namespace kelt
