/*
 * Builds the text pieces documents are made of: amounts, quantities, counters and CUITs as the
 * roll shows them, letter-to-name lookups, date and time text, and blocks of lines added to a
 * TPaperDocument. Commands put these blocks together in their own order and then hand the document
 * to PrintDocument, the one function here that takes the printer data as writable. Header and
 * trailer blocks read a TDocumentLines copy, so per-document replace lines leave the stored lines
 * unchanged.
 */
#include "mirra_printing.h"

#include <cstdio>

#include "mirra_return_codes.h"

namespace kelt {

std::string Money(int64_t hundredths)
{
    // Formats the magnitude and adds the sign separately, so -50 gives -0,50 rather than 0,-50.
    const bool negative = hundredths < 0;
    const uint64_t value = negative ? static_cast<uint64_t>(-hundredths) : static_cast<uint64_t>(hundredths);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu,%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(value / 100), static_cast<unsigned long long>(value % 100));
    return text;
}

std::string Quantity(int64_t tenThousandths)
{
    char text[32];
    // Four decimals: 10000 gives 1,0000 and 25000 gives 2,5000.
    std::snprintf(text, sizeof text, "%lld,%04lld", static_cast<long long>(tenThousandths / 10000),
                  static_cast<long long>(tenThousandths % 10000));
    return text;
}

std::string Padded(uint64_t value, int width)
{
    std::string text = std::to_string(value);
    // Only pads; a longer number is kept whole, so Padded(123456, 4) stays 123456.
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

std::string CuitText(const std::string& cuit)
{
    std::string text = cuit;
    // The later dash goes in first so its position isn't shifted: 20123456789 becomes
    // 2012345678-9, then 20-12345678-9; shorter text clamps both positions to its end.
    text.insert(std::min<size_t>(10, text.size()), 1, '-');
    text.insert(std::min<size_t>(2, text.size()), 1, '-');
    return text;
}

const char* VatRespText(char letter)
{
    // Unknown letters give an empty string, which prints as an empty line.
    switch (letter) {
    case 'I': return "IVA RESPONSABLE INSCRIPTO";
    case 'N': return "IVA RESPONSABLE NO INSCRIPTO";
    case 'M': return "RESPONSABLE MONOTRIBUTO";
    case 'E': return "IVA EXENTO";
    case 'U': return "IVA NO RESPONSABLE";
    case 'F': return "CONSUMIDOR FINAL";
    case 'T': return "MONOTRIBUTISTA SOCIAL";
    case 'C': return "SUJETO NO CATEGORIZADO";
    case 'V': return "PEQUENO CONTRIBUYENTE EVENTUAL";
    default: return "";
    }
}

const char* DocTypeText(char letter)
{
    switch (letter) {
    case 'D': return "DNI";
    case 'L': return "CUIL";
    case 'T': return "CUIT";
    case 'C': return "Cedula";
    case 'P': return "Pasaporte";
    case 'V': return "L.C.";
    case 'E': return "L.E.";
    default: return "";
    }
}

std::string DateText(TSimTimePoint t)
{
    const std::string f = DateField(t);
    // Relies on DateField giving six digits dd mm yy; TimeText does the same with hh mm ss.
    return f.substr(0, 2) + "/" + f.substr(2, 2) + "/" + f.substr(4, 2);
}

std::string TimeText(TSimTimePoint t)
{
    const std::string f = TimeField(t);
    return f.substr(0, 2) + ":" + f.substr(2, 2) + ":" + f.substr(4, 2);
}

TDocumentLines StoredLines(const TPrinterData& d)
{
    return {d.header, d.trailer};
}

uint16_t ReadReplaceLines(const TMirraContext& ctx, size_t first, TDocumentLines& lines)
{
    // Pairs sit at first, first+2 and first+4, each followed by its text; a later pair naming the
    // same line overrides an earlier one.
    for (size_t pair = 0; pair < 3; ++pair) {
        const std::string& number = ctx.Field(first + 2 * pair);
        if (number.empty())
            continue;
        auto line = Number(number);
        if (!line)
            return kReturnInvalidNumeric;
        if (*line == 0)
            continue;
        if (*line > 20)
            return kReturnInvalidLineNumber;
        const std::string& text = ctx.Field(first + 2 * pair + 1);
        if (*line <= 10)
            lines.header[static_cast<size_t>(*line - 1)] = text;
        else
            lines.trailer[static_cast<size_t>(*line - 11)] = text;
    }
    return kReturnOk;
}

void HeaderLines(TPaperDocument& paper, const TDocumentLines& lines, size_t from, size_t to)
{
    // Also bounded by the ten header lines, whatever to is.
    for (size_t i = from; i < to && i < lines.header.size(); ++i)
        paper.Line(lines.header[i]);
}

void TrailerLines(TPaperDocument& paper, const TDocumentLines& lines)
{
    for (const auto& line : lines.trailer)
        paper.Line(line);
}

void LogoLines(TPaperDocument& paper, const TPrinterData& d)
{
    // Only a placeholder line with the logo's size is printed.
    if (d.userLogo)
        paper.Centered("[logo " + std::to_string(d.logoWidth) + " x " + std::to_string(d.logoHeight) + "]");
}

void ShopLines(TPaperDocument& paper, const TPrinterData& d, bool grossIncome, bool commercial, bool fiscal,
               bool startOfActivities)
{
    // Indices are those SetShopInfoLine stores by extension 0 to 9; the groups print 6-8 first,
    // then 0-2, 3-5 and 9.
    auto range = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            paper.Line(d.shopInfo[i]);
    };
    if (grossIncome)
        range(6, 9);
    if (commercial)
        range(0, 3);
    if (fiscal)
        range(3, 6);
    if (startOfActivities)
        range(9, 10);
}

void AllShopLines(TPaperDocument& paper, const TPrinterData& d)
{
    ShopLines(paper, d, true, true, true, true);
}

void IssuerLines(TPaperDocument& paper, const TPrinterData& d)
{
    paper.Line(d.businessName);
    paper.Line("CUIT Nro.: " + CuitText(d.cuit));
}

void DateLine(TPaperDocument& paper, const TPrinterData& d)
{
    const TSimTimePoint now = d.Now();
    paper.LeftRight("Fecha " + DateText(now), "Hora " + TimeText(now));
}

void ModeLines(TPaperDocument& paper, const TPrinterData& d)
{
    switch (d.mode) {
    case TSimMode::Fiscal:
        paper.LeftRight("CF", "Reg.: " + d.serial);
        break;
    case TSimMode::Training:
        paper.Centered("*** ENTRENAMIENTO ***");
        paper.Centered("DOCUMENTO NO VALIDO");
        break;
    case TSimMode::Manufacture:
        paper.Centered("*** EQUIPO SIN FISCALIZAR ***");
        break;
    // A blocked printer adds no mark.
    case TSimMode::Blockade:
        break;
    }
}

void PrintDocument(TPrinterData& d, const TPaperDocument& paper, bool cut)
{
    // Works on a copy so the caller's document doesn't get the cut line.
    TPaperDocument out = paper;
    if (cut)
        out.Line("- - - - - - - - - - - - - - - - - - - - -");
    TPrinterState::Print(d, out.Render());
}

} // namespace kelt
