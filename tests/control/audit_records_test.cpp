/*
 * Checks ParseAuditRecords, which splits a text of fixed-width records by their first character:
 * '0' or '1' opens a 92-character header, '2' or '3' a 131-character closing, and '7' or '8' a
 * 161-character summary. Each record gives a section name and named values cut at fixed places.
 * Positional builds records whose characters show their own positions, so a value's text shows
 * where it was cut. A record appended after the first shows which length the parser took. The
 * parameterised suite checks every field of every kind, and the single tests cover a closing's
 * Z-number suffix, characters that open nothing, and records cut short.
 */
#include "control/audit_records.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <string>
#include <vector>

namespace kelt {
namespace {

// A record whose every character tells its own position: after the kind
// character, position p holds 'A' + p % 26, so each field's text shows
// where it was cut.
std::string Positional(char first, int length)
{
    // Positions count from 1 with the kind character at position 1, so Positional('2', 5) is
    // "2CDEF" and the string is exactly length characters long.
    std::string record(1, first);
    for (int p = 2; p <= length; ++p)
        record.push_back(static_cast<char>('A' + p % 26));
    return record;
}

// One record kind: its kind character, the section it must give, its length, and its fields as
// 1-based position and width.
struct KindCase {
    char first;
    const char* section;
    int length;
    std::vector<std::pair<const char*, std::pair<int, int>>> fields;  // name, position, width
};

class AuditRecordKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(AuditRecordKinds, CutsEachFieldAtItsPlaceAndTakesTheRecordsLength)
{
    const KindCase& c = GetParam();
    const std::string record = Positional(c.first, c.length);
    // The next record must start right after this one's length.
    const std::string text = record + Positional('7', 161);

    // Two records come out only if the first took exactly its length, since the second must begin
    // at its '7'.
    const auto records = ParseAuditRecords(text);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].section, c.section);
    ASSERT_EQ(records[0].values.size(), c.fields.size());
    for (size_t i = 0; i < c.fields.size(); ++i) {
        const auto& [name, place] = c.fields[i];
        EXPECT_EQ(records[0].values[i].first, name);
        // The 1-based position minus one is the substr offset: CUIT at {2, 11} is record.substr(1,
        // 11).
        EXPECT_EQ(records[0].values[i].second, record.substr(place.first - 1, place.second)) << name;
    }
    EXPECT_EQ(records[1].section, "Resumen");
}

// The widths follow one another without gaps from position 2 to the record's end: the last header
// field starts at 87 and takes 6, ending at 92; the closing ends at 128 + 4 - 1 = 131 and the
// summary at 154 + 8 - 1 = 161.
const std::vector<std::pair<const char*, std::pair<int, int>>> kHeader = {
    {"CUIT", {2, 11}}, {"RazonSocial", {13, 40}}, {"NumeroSerie", {53, 10}},
    {"FechaExtraccion", {63, 6}}, {"PuntoVenta", {69, 4}}, {"NroZInicial", {73, 4}},
    {"FechaZInicial", {77, 6}}, {"NroZFinal", {83, 4}}, {"FechaZFinal", {87, 6}}};
const std::vector<std::pair<const char*, std::pair<int, int>>> kClosing = {
    {"Fecha", {2, 6}}, {"Numero", {8, 4}}, {"TotalVentas", {12, 9}}, {"TotalImpuestos", {21, 9}},
    {"NroUltimoTiqFacBC", {30, 8}}, {"NroUltimoTiqFacA", {38, 8}}, {"TotalNotaCredito", {46, 9}},
    {"TotalCreditoFiscal", {55, 9}}, {"NroUltimoNotaCredBC", {64, 8}}, {"NroUltimoNotaCredA", {72, 8}},
    {"NroUltimoRemito", {80, 8}}, {"CantDF", {88, 8}}, {"CantDNFH", {96, 8}}, {"CantDNF", {104, 8}},
    {"CantNotasCredito", {112, 8}}, {"CantDFCancelados", {120, 8}}, {"CantBloqueos", {128, 4}}};
const std::vector<std::pair<const char*, std::pair<int, int>>> kSummary = {
    {"TotalVentas", {2, 18}}, {"TotalImpuestos", {20, 18}}, {"NroUltimoTiqFacBC", {38, 8}},
    {"NroUltimoTiqFacA", {46, 8}}, {"TotalNotaCredito", {54, 18}}, {"TotalCreditoFiscal", {72, 18}},
    {"NroUltimoNotaCredBC", {90, 8}}, {"NroUltimoNotaCredA", {98, 8}}, {"NroUltimoRemito", {106, 8}},
    {"CantDF", {114, 8}}, {"CantDNFH", {122, 8}}, {"CantDNF", {130, 8}}, {"CantNotasCredito", {138, 8}},
    {"CantDFCancelados", {146, 8}}, {"CantBloqueos", {154, 8}}};

// Each section is checked under both kind characters that open it.
INSTANTIATE_TEST_SUITE_P(Kinds, AuditRecordKinds, ::testing::Values(
    KindCase{'0', "Encabezado", 92, kHeader},
    KindCase{'1', "Encabezado", 92, kHeader},
    KindCase{'2', "CierreZ", 131, kClosing},
    KindCase{'3', "CierreZ", 131, kClosing},
    KindCase{'7', "Resumen", 161, kSummary},
    KindCase{'8', "Resumen", 161, kSummary}),
    kelt::testing::NamedBy([](const KindCase& c) { return c.section; }));

TEST(AuditRecords, TheThreeKindsInARowGiveTheirValuesInOrder)
{
    const std::string text = Positional('1', 92) + Positional('2', 131) + Positional('7', 161);
    const auto records = ParseAuditRecords(text);
    ASSERT_EQ(records.size(), 3u);
    // Nine, seventeen and fifteen: the field counts of kHeader, kClosing and kSummary.
    EXPECT_EQ(records[0].values.size(), 9u);
    EXPECT_EQ(records[1].values.size(), 17u);
    EXPECT_EQ(records[2].values.size(), 15u);
}

TEST(AuditRecords, AClosingIsNamedAfterItsZNumber)
{
    // Kind character, date at positions 2 to 7, Z number at 8 to 11, and 120 zeros filling the
    // record to 131.
    std::string closing = "2";
    closing += "150324";
    closing += "0012";
    closing += std::string(120, '0');
    ASSERT_EQ(closing.size(), 131u);
    const auto records = ParseAuditRecords(closing);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].section, "CierreZ");
    // The suffix is the text of the Numero field.
    EXPECT_EQ(records[0].suffix, "0012");
    EXPECT_EQ(records[0].values[0].second, "150324");
    EXPECT_EQ(records[0].values[1].second, "0012");
}

TEST(AuditRecords, NoKindCharacterIsSkippedOneCharacterAtATime)
{
    // "9" and "x" open nothing; a skip of more than one would lose the "2".
    const std::string text = Positional('1', 92) + "9x" + Positional('2', 131) + "\n";
    const auto records = ParseAuditRecords(text);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].section, "Encabezado");
    EXPECT_EQ(records[1].section, "CierreZ");
    // The closing's date is positions 2 to 7 of its own record, so the record started right after
    // "9x"; the final newline opens nothing either.
    EXPECT_EQ(records[1].values[0].second, Positional('2', 131).substr(1, 6));

    // None of these characters is a kind character, so nothing is parsed.
    EXPECT_TRUE(ParseAuditRecords("459 abc").empty());
    EXPECT_TRUE(ParseAuditRecords("").empty());
}

TEST(AuditRecords, ARecordCutShortGivesShortAndEmptyTextsAndEndsTheText)
{
    // Eight characters of a closing: the date whole, the number half, the rest empty.
    const auto records = ParseAuditRecords("2150324001");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].suffix, "001");
    EXPECT_EQ(records[0].values[0].second, "150324");
    EXPECT_EQ(records[0].values[1].second, "001");
    // Fields past the end of the text are still present, with empty text.
    for (size_t i = 2; i < records[0].values.size(); ++i)
        EXPECT_EQ(records[0].values[i].second, "") << records[0].values[i].first;

    // A header cut short takes its 92 characters from what follows it; the
    // rest of the summary it ate into opens no record.
    const std::string text = Positional('0', 50) + Positional('7', 161);
    const auto cut = ParseAuditRecords(text);
    ASSERT_EQ(cut.size(), 1u);
    // The header's 92 characters run 42 into the summary, and its NumeroSerie at position 53 is
    // text offset 52, the summary's third character.
    EXPECT_EQ(cut[0].values[2].second, text.substr(52, 10));
}

} // namespace
} // namespace kelt
