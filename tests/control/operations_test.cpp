// The three operations judged answer by answer, without a line: which command
// each answer leads to, and what reaches the output files.

#include <gtest/gtest.h>

#include "file_text.h"
#include "case_name.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "control/audit_operation.h"
#include "control/logo.h"
#include "control/logo_operation.h"
#include "control/scan_operation.h"
#include "temp_dir.h"

namespace kelt {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name)
{
    return std::string(KELT_BMP_FIXTURES) + "/" + name;
}

// The return code and extra fields that one answer carries.
struct TAnswer {
    uint16_t returnCode = 0;
    TFieldList extras;
};

// Runs the operation the way the operation thread does, answering the n-th
// command (from 0) with answer(n), and returns every command it sent. Stops
// when the operation has nothing more or refuses an answer.
std::vector<TFieldList> Drive(TBaseOperation& operation, const std::function<TAnswer(size_t)>& answer,
                              bool* refused = nullptr)
{
    std::vector<TFieldList> sent;
    if (refused)
        *refused = false;
    // The cap of 1000 commands keeps an operation that never finishes from looping forever.
    while (operation.HasNextCommand() && sent.size() < 1000) {
        sent.push_back(operation.GetNextCommand());
        // The answer callback receives the index of the command just sent, counted from 0.
        const TAnswer a = answer(sent.size() - 1);
        if (!operation.ProcessAnswer(a.returnCode, 0, 0, a.extras)) {
            if (refused)
                *refused = true;
            break;
        }
    }
    return sent;
}

TAnswer Ok(TFieldList extras = {}) { return TAnswer{0, std::move(extras)}; }

// ---- Logo -------------------------------------------------------------------------

TEST(LogoOperation, Uploads576By120InTwelvePiecesBetweenInitAndEnd)
{
    TLogoOperation logo;
    ASSERT_EQ(logo.Prepare(Fixture("logo_576x120_1bit.bmp"), 3), EFP_Success);
    // 17280 is the length of the raster as hex text: 576 × 120 / 8 bytes at two characters each.
    ASSERT_EQ(logo.Total(), 17280u);

    const auto sent = Drive(logo, [](size_t) { return Ok(); });
    ASSERT_EQ(sent.size(), 14u);
    // The fields are hex literal text: width 0x48, height 0x0F and quality 3.
    EXPECT_EQ(sent.front(), (TFieldList{"x'0530'", "x'0000'", "x'0048'", "x'000F'", "3"}));
    std::string pieces;
    for (size_t i = 1; i <= 12; ++i) {
        ASSERT_EQ(sent[i].size(), 3u);
        EXPECT_EQ(sent[i][0], "x'0531'");
        EXPECT_EQ(sent[i][1], "x'0000'");
        const std::string& literal = sent[i][2];
        ASSERT_GE(literal.size(), 3u);
        EXPECT_EQ(literal.substr(0, 2), "x'");
        EXPECT_EQ(literal.back(), '\'');
        // The pieces measure hex characters between x' and ': 11 × 1536 + 384 = 17280.
        EXPECT_EQ(literal.size() - 3, i < 12 ? 1536u : 384u) << "piece " << i;
        pieces += literal.substr(2, literal.size() - 3);
    }
    EXPECT_EQ(sent.back(), (TFieldList{"x'0532'", "x'0000'"}));
    EXPECT_FALSE(logo.HasNextCommand());

    TLogo reference;
    reference.LoadFromFile(Fixture("logo_576x120_1bit.bmp"));
    // Joined together, the pieces equal the full hex raster, in order.
    EXPECT_EQ(pieces, reference.GetLogoData());
}

TEST(LogoOperation, ARefusalOfTheThirdPieceSendsNothingMore)
{
    TLogoOperation logo;
    ASSERT_EQ(logo.Prepare(Fixture("logo_576x120_1bit.bmp"), 0), EFP_Success);
    bool refused = false;
    // Index 3 is the third piece, because index 0 is the init command. After the refusal neither a
    // fourth piece nor the end is sent.
    const auto sent = Drive(logo, [](size_t n) { return n == 3 ? TAnswer{0x0513, {}} : Ok(); }, &refused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_FALSE(logo.HasNextCommand());
    EXPECT_EQ(logo.State(), TOperationStep::Finished);
}

TEST(LogoOperation, ALogoLowerThanEightDotsSendsOneEmptyPiece)
{
    TLogoOperation logo;
    ASSERT_EQ(logo.Prepare(Fixture("tiny_5x7_1bit.bmp"), 5), EFP_Success);
    const auto sent = Drive(logo, [](size_t) { return Ok(); });
    ASSERT_EQ(sent.size(), 3u);
    // 5 and 7 dots give 0 units each, yet one empty piece is still sent before the end.
    EXPECT_EQ(sent[0], (TFieldList{"x'0530'", "x'0000'", "x'0000'", "x'0000'", "5"}));
    EXPECT_EQ(sent[1], (TFieldList{"x'0531'", "x'0000'", "x''"}));
    EXPECT_EQ(sent[2][0], "x'0532'");
}

struct PrepareCase {
    const char* file;
    TLogoQlty quality;
    TErrorType expected;
};

class LogoPrepare : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(LogoPrepare, GivesTheErrorOfTheFirstFault)
{
    TLogoOperation logo;
    // The first two cases show the quality is checked before the file: quality 6 on a missing file
    // reports the bad quality.
    EXPECT_EQ(logo.Prepare(Fixture(GetParam().file), GetParam().quality), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LogoPrepare, ::testing::Values(
    PrepareCase{"logo_576x120_1bit.bmp", 6, EFP_E_InvalidDataInField},
    PrepareCase{"missing.bmp", 6, EFP_E_InvalidDataInField},
    PrepareCase{"missing.bmp", 0, EFP_E_OpenFileError},
    PrepareCase{"corrupt_truncated.bmp", 1, EFP_E_OpenFileError},
    PrepareCase{"corrupt_not_bitmap.bmp", 2, EFP_E_OpenFileError},
    PrepareCase{"corrupt_huge.bmp", 4, EFP_E_OpenFileError},
    PrepareCase{"shapes_24bit.bmp", 5, EFP_Success}),
    kelt::testing::NamedBy([](const PrepareCase& c) { return c.file; }));

// ---- Scan -------------------------------------------------------------------------

struct ScanFormatCase {
    TScanFormat format;
    TErrorType expected;
    const char* extension;
};

class ScanFormat : public ::testing::TestWithParam<ScanFormatCase> {};

TEST_P(ScanFormat, SetsTheStartExtension)
{
    TTempDir dir;
    TScanOperation scan;
    // Resolution 300 is sent as 0x12C.
    ASSERT_EQ(scan.Prepare(GetParam().format, dir.File("scan.raw"), 300), GetParam().expected);
    if (GetParam().expected != EFP_Success)
        return;
    // Formats 0, 1 and 2 map to the extensions 0x0000, 0x0001 and 0x0010.
    EXPECT_EQ(scan.GetNextCommand(), (TFieldList{"x'0747'", GetParam().extension, "x'12C'"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanFormat, ::testing::Values(
    ScanFormatCase{0, EFP_Success, "x'0000'"},
    ScanFormatCase{1, EFP_Success, "x'0001'"},
    ScanFormatCase{2, EFP_Success, "x'0010'"},
    ScanFormatCase{3, EFP_E_InvalidDataInField, ""}),
    kelt::testing::NamedBy([](const ScanFormatCase& c) { return c.format; }));

TEST(ScanOperation, WritesEveryBlockAsItIsUntilNoMoreFollows)
{
    TTempDir dir;
    TScanOperation scan;
    // The start answer's "P" lets the scan go on; "S" after a block asks for another block, and
    // "N" ends the scan.
    ASSERT_EQ(scan.Prepare(0, dir.File("scan.raw"), 5), EFP_Success);
    // The explicit length keeps the leading NUL, which a plain char pointer would end at.
    const std::string block1("\x00\x1C\xFFPX", 5);
    const std::string block2 = "second";
    const auto sent = Drive(scan, [&](size_t n) {
        switch (n) {
        case 0: return Ok({"P"});
        case 1: return Ok({block1, "S"});
        case 2: return Ok({block2, "N"});
        default: return Ok();
        }
    });
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1], (TFieldList{"x'0748'", "x'0000'"}));
    EXPECT_EQ(sent[2], (TFieldList{"x'0748'", "x'0000'"}));
    EXPECT_EQ(sent[3], (TFieldList{"x'0749'", "x'0000'"}));
    EXPECT_FALSE(scan.HasNextCommand());
    // Blocks are written byte for byte, NUL and 0xFF included.
    EXPECT_EQ(ReadFileText(dir.File("scan.raw")), block1 + block2);
}

TEST(ScanOperation, AStartAnswerNotBeginningWithPEndsAfterOneCommand)
{
    // An empty answer, another letter and a lowercase p are all refused.
    for (const char* first : {"", "X", "p"}) {
        TTempDir dir;
        TScanOperation scan;
        ASSERT_EQ(scan.Prepare(1, dir.File("scan.raw"), 0), EFP_Success);
        bool refused = false;
        const auto sent = Drive(scan, [&](size_t) { return Ok({first}); }, &refused);
        EXPECT_TRUE(refused) << first;
        EXPECT_EQ(sent.size(), 1u) << first;
    }
}

TEST(ScanOperation, AnExistingFileIsLeftAsItWas)
{
    TTempDir dir;
    WriteFileText(dir.File("scan.raw"), "earlier scan");
    TScanOperation scan;
    // The scan refuses to overwrite an existing file and leaves its content as it was.
    EXPECT_EQ(scan.Prepare(0, dir.File("scan.raw"), 0), EFP_E_OpenFileError);
    EXPECT_EQ(ReadFileText(dir.File("scan.raw")), "earlier scan");
}

TEST(ScanOperation, AFileThatCouldNotBeCreatedEndsTheScanAtTheFirstBlock)
{
    TTempDir dir;
    TScanOperation scan;
    // Preparing does not create the file. The missing folder only shows when the first block is to
    // be written.
    ASSERT_EQ(scan.Prepare(0, dir.File("no/such/folder/scan.raw"), 0), EFP_Success);
    bool refused = false;
    const auto sent = Drive(scan, [](size_t n) { return n == 0 ? Ok({"P"}) : Ok({"data", "S"}); }, &refused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(sent.size(), 2u);
}

// ---- Audit ------------------------------------------------------------------------

struct AuditStartCase {
    bool counterSet;
    bool byDate;
    bool flag;
    TFieldList start;
    const char* continueCode;
    const char* endCode;
};

class AuditStart : public ::testing::TestWithParam<AuditStartCase> {};

TEST_P(AuditStart, UsesTheCommandsOfItsSet)
{
    const AuditStartCase& c = GetParam();
    TTempDir dir;
    TAuditOperation audit;
    const TErrorType prepared =
        c.byDate ? audit.PrepareDateAudit(c.counterSet, 0, "010124", "310124", c.flag, dir.File("a.txt"))
                 : audit.PrepareZAudit(c.counterSet, 0, 12, 340, c.flag, dir.File("a.txt"));
    ASSERT_EQ(prepared, EFP_Success);
    // The start and two continue answers carry "S" and the third carries "N": three continues and
    // one end, five commands in all.
    const auto sent = Drive(audit, [](size_t n) { return n <= 2 ? Ok({"", "S"}) : Ok({"", "N"}); });
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], c.start);
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(sent[i], (TFieldList{c.continueCode, "x'0000'"}));
    EXPECT_EQ(sent[4], (TFieldList{c.endCode, "x'0000'"}));
}

INSTANTIATE_TEST_SUITE_P(Sets, AuditStart, ::testing::Values(
    AuditStartCase{false, true, false, {"x'0812'", "x'0000'", "010124", "310124"}, "x'0814'", "x'0815'"},
    AuditStartCase{false, false, true, {"x'0813'", "x'0001'", "12", "340"}, "x'0814'", "x'0815'"},
    AuditStartCase{true, true, true, {"x'0822'", "x'0001'", "010124", "310124"}, "x'0824'", "x'0825'"},
    AuditStartCase{true, false, false, {"x'0823'", "x'0000'", "12", "340"}, "x'0824'", "x'0825'"}),
    kelt::testing::NamedBy([](const AuditStartCase& c) { return c.start.front(); }));

std::string Header()
{
    // Appended piece by piece: a literal + a temporary string makes GCC 12 warn at -O3.
    std::string r = "1";
    // A header is kind 1, an 11-digit CUIT, the name padded to 40 characters (18 + 22), then the
    // rest. That totals 92 characters, the header's width.
    r += "20123456789";
    r += "KIOSCO EL SOL, SRL";
    r += std::string(22, ' ');
    r += "MR00012345" "150324" "0003" "0011" "010324" "0012" "150324";
    return r;
}

std::string Closing(const std::string& number)
{
    // The kind, date, number and two amounts take 29 characters. The rest is padded to 131 with
    // the last digit of each position, so position 29 gets 9 and position 30 gets 0.
    std::string r = "2" "150324" + number + "000123456" "000021000";
    while (r.size() < 131)
        r.push_back(static_cast<char>('0' + r.size() % 10));
    return r;
}

// Declared ahead because StrayByteClosingAndSummary uses it before its definition.
std::string Summary();

// A stray line feed, then the second closing and the summary.
std::string StrayByteClosingAndSummary()
{
    // The leading line feed comes between records, where the parser must skip it.
    std::string r = "\n";
    r += Closing("0012");
    r += Summary();
    return r;
}

std::string Summary()
{
    // Kind 7 followed by 160 fives makes the summary's 161 characters.
    std::string r = "7";
    while (r.size() < 161)
        r.push_back('5');
    return r;
}

class AuditOutputTest : public ::testing::Test {
protected:
    // Two continue answers: the header and a closing, then a stray byte, a
    // second closing and the summary.
    std::vector<TFieldList> Run(TAuditOperation& audit, bool* refused = nullptr)
    {
        // Index 0 is the start, answered with no fields, and index 3 is the end, so four commands
        // are sent.
        return Drive(audit, [](size_t n) {
            switch (n) {
            case 1: return Ok({Header() + Closing("0011"), "S"});
            case 2: return Ok({StrayByteClosingAndSummary(), "N"});
            default: return Ok();
            }
        }, refused);
    }

    TTempDir dir_;
};

TEST_F(AuditOutputTest, CommaSeparatedWritesOneLineOfValuesPerRecord)
{
    const std::string path = dir_.File("audit.txt");
    // This older content must be replaced by the comma-separated output.
    WriteFileText(path, "an older audit that must go\n");
    {
        TAuditOperation audit;
        ASSERT_EQ(audit.PrepareZAudit(true, 0, 11, 12, false, path), EFP_Success);
        EXPECT_EQ(Run(audit).size(), 4u);
    }
    std::istringstream lines(ReadFileText(path));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 4u);
    // The name keeps its padding spaces, and the comma inside it is written as it is.
    EXPECT_EQ(got[0], "20123456789,KIOSCO EL SOL, SRL                      ,MR00012345,150324,0003,0011,010324,"
                      "0012,150324");
    EXPECT_EQ(got[1].substr(0, 32), "150324,0011,000123456,000021000,");
    // 16 commas are 17 values, the same count of keys the closing gets as a section.
    EXPECT_EQ(std::count(got[1].begin(), got[1].end(), ','), 16);
    EXPECT_EQ(got[2].substr(0, 12), "150324,0012,");
    EXPECT_EQ(got[3], "555555555555555555,555555555555555555,55555555,55555555,555555555555555555,"
                      "555555555555555555,55555555,55555555,55555555,55555555,55555555,55555555,"
                      "55555555,55555555,55555555");
}

TEST_F(AuditOutputTest, SectionsGoIntoTheFileAfterEveryRecordNextToTheOnesItHad)
{
    const std::string path = dir_.File("audit.ini");
    // A section that is already there is updated in place; the other existing sections and keys
    // stay.
    WriteFileText(path, "[Cliente]\nNombre=Kiosco\n\n[CierreZ_0011]\nFecha=999999\nNota=a mano\n");
    TAuditOperation audit;
    ASSERT_EQ(audit.PrepareZAudit(false, 1, 11, 12, false, path), EFP_Success);

    // After the first continue answer the file already holds both records.
    audit.GetNextCommand();
    ASSERT_TRUE(audit.ProcessAnswer(0, 0, 0, {}));
    audit.GetNextCommand();
    ASSERT_TRUE(audit.ProcessAnswer(0, 0, 0, {Header() + Closing("0011"), "S"}));
    {
        TIniFile written(path);
        ASSERT_TRUE(written.Load());
        // New sections come after the existing ones. CierreZ_0011 keeps its place, gets the
        // closing's date and keeps its note.
        EXPECT_EQ(written.Sections(), (std::vector<std::string>{"Cliente", "CierreZ_0011", "Encabezado"}));
        EXPECT_EQ(written.ReadString("CierreZ_0011", "Fecha"), "150324");
        EXPECT_EQ(written.ReadString("CierreZ_0011", "Nota"), "a mano");
        EXPECT_EQ(written.ReadString("Encabezado", "RazonSocial"),
                  "KIOSCO EL SOL, SRL                      ");
    }
    audit.GetNextCommand();
    ASSERT_TRUE(audit.ProcessAnswer(0, 0, 0, {StrayByteClosingAndSummary(), "N"}));

    TIniFile written(path);
    ASSERT_TRUE(written.Load());
    EXPECT_EQ(written.Sections(),
              (std::vector<std::string>{"Cliente", "CierreZ_0011", "Encabezado", "CierreZ_0012", "Resumen"}));
    EXPECT_EQ(written.ReadString("Cliente", "Nombre"), "Kiosco");
    EXPECT_EQ(written.ReadString("CierreZ_0012", "Numero"), "0012");
    EXPECT_EQ(written.Keys("CierreZ_0012").size(), 17u);
    EXPECT_EQ(written.Keys("Encabezado").size(), 9u);
    EXPECT_EQ(written.Keys("Resumen").size(), 15u);
    EXPECT_EQ(written.ReadString("Resumen", "CantBloqueos"), "55555555");
}

TEST_F(AuditOutputTest, AFailedWriteEndsTheAuditAndKeepsWhatWasWritten)
{
    const std::string folder = dir_.File("out");
    fs::create_directory(folder);
    const std::string path = folder + "/audit.ini";
    TAuditOperation audit;
    ASSERT_EQ(audit.PrepareZAudit(true, 1, 11, 12, false, path), EFP_Success);
    audit.GetNextCommand();
    ASSERT_TRUE(audit.ProcessAnswer(0, 0, 0, {}));
    audit.GetNextCommand();
    // Only the header is written before the folder goes away.
    ASSERT_TRUE(audit.ProcessAnswer(0, 0, 0, {Header(), "S"}));

    // The folder moves away and a regular file takes its name: no write can land.
    fs::rename(folder, dir_.File("kept"));
    WriteFileText(folder, "");
    audit.GetNextCommand();
    // The write fails, so the answer is refused and the chain stops with no end command.
    EXPECT_FALSE(audit.ProcessAnswer(0, 0, 0, {Closing("0012"), "N"}));
    EXPECT_FALSE(audit.HasNextCommand());

    TIniFile kept(dir_.File("kept/audit.ini"));
    ASSERT_TRUE(kept.Load());
    EXPECT_EQ(kept.Sections(), std::vector<std::string>{"Encabezado"});
}

TEST_F(AuditOutputTest, ARefusalEndsTheChainWithoutAnEndCommand)
{
    TAuditOperation audit;
    ASSERT_EQ(audit.PrepareDateAudit(false, 0, "010124", "020124", false, dir_.File("a.txt")), EFP_Success);
    bool refused = false;
    // The start is accepted and the first continue is refused with 0x0807, so two commands are
    // sent.
    const auto sent = Drive(audit, [](size_t n) { return n == 0 ? Ok() : TAnswer{0x0807, {}}; }, &refused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(audit.HasNextCommand());
}

TEST_F(AuditOutputTest, AnOutputThatCannotBeOpenedFailsThePreparation)
{
    const std::string folder = dir_.File("folder");
    fs::create_directory(folder);
    const std::string fifo = dir_.File("pipe");
    // A named pipe is a path that the audit output cannot use.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        TAuditFormat format;
        std::string path;
    };
    for (const Case& c : {Case{2, dir_.File("a.txt")}, Case{0, folder}, Case{0, fifo},
                          Case{0, dir_.File("none/a.txt")}, Case{1, folder}, Case{1, fifo},
                          Case{1, dir_.File("none/a.ini")}}) {
        TAuditOperation audit;
        // Format 2, a folder, a pipe and a missing folder all fail the same way for both formats.
        EXPECT_EQ(audit.PrepareZAudit(false, c.format, 1, 2, false, c.path), EFP_E_OpenFileError)
            << int(c.format) << " " << c.path;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The failed preparations leave the folder and the pipe in place and create no file.
    EXPECT_FALSE(fs::exists(dir_.File("a.txt")));
}

} // namespace
} // namespace kelt
