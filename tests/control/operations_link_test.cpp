// The logo upload, the scan and the detailed audits through the Mirra host
// control, against the printer emulator over a pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "control/audit_records.h"
#include "control/logo.h"
#include "control/mirra_host_control.h"
#include "link/frame_format.h"
#include "platform/ini_file.h"
#include "sim/audit_commands.h"
#include "sim/logo_commands.h"
#include "sim/printer_state.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt {
namespace {

// Joins the fixture directory and the file name with a slash.
std::string Fixture(const std::string& name)
{
    return std::string(KELT_BMP_FIXTURES) + "/" + name;
}

// Encodes a command code the way it travels in a frame's first field: high byte, then low byte.
// For example, 0x0530 becomes the characters 0x05 and 0x30.
std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// The raster bytes that a hexadecimal text stands for.
std::string RasterBytes(const std::string& hex)
{
    // Wraps the text as an x'...' literal and expands it. The result is dereferenced without a
    // check, so the text must be valid hexadecimal.
    return *ExpandHexLiterals("x'" + hex + "'");
}

// Derives every amount from the closing's number, so each closing is distinct. For number 8: sales
// 100008, taxes 21008, last invoice 508, count 48, blocks 8 % 3 = 2.
TSimZClosing Closing(uint16_t number, const std::string& date)
{
    TSimZClosing z;
    z.number = number;
    z.date = date;
    z.totalSales = 100000 + number;
    z.totalTaxes = 21000 + number;
    z.lastTckInvBC = 500u + number;
    z.countDF = 40u + number;
    z.countBlocks = number % 3;
    return z;
}

class OperationsLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Start());
        // Registered again, to hold the logo the printer keeps.
        logos_ = RegisterLogoCommands(Sim(), Printer());

        control_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        control_->Port().SetDeviceResolver([path = sim_.SlavePath()](TCommPort) { return path; });
        control_->SetBaudRate(br9600);
        control_->SetSyncMode(true);
        ASSERT_TRUE(control_->OpenPort());
    }
    // Destroys the control before the emulator stops.
    void TearDown() override
    {
        control_.reset();
        sim_.Stop();
    }

    TFPMirraHostControl& Control() { return *control_; }
    TSimulator& Sim() { return sim_.Sim(); }
    TPrinterState& Printer() { return Sim().Printer(); }

    // The commands the emulator received with one of these codes, as fields.
    std::vector<TFieldList> Received(std::initializer_list<uint16_t> codes)
    {
        std::vector<TFieldList> found;
        for (const auto& frame : Sim().Record().Frames())
            for (uint16_t code : codes)
                if (!frame.fields.empty() && frame.fields[0] == Word(code))
                    found.push_back(frame.fields);
        return found;
    }
    std::vector<uint16_t> ReceivedCodes()
    {
        std::vector<uint16_t> codes;
        for (const auto& frame : Sim().Record().Frames())
            if (!frame.fields.empty() && frame.fields[0].size() == 2)
                codes.push_back(static_cast<uint16_t>(static_cast<uint8_t>(frame.fields[0][0]) << 8 |
                                                      static_cast<uint8_t>(frame.fields[0][1])));
        return codes;
    }

    TTempDir dir_;
    TSimHarness sim_;
    // The store returned by the logo registration; the tests read the stored logo and the loading
    // flag from it.
    std::shared_ptr<TSimLogoStore> logos_;
    std::unique_ptr<TFPMirraHostControl> control_;
};

// ---- Logo -------------------------------------------------------------------------

TEST_F(OperationsLinkTest, A576By120LogoReachesThePrinterInTwelvePieces)
{
    // Quality 2 is carried into the init command and into the stored logo.
    ASSERT_TRUE(Control().LoadLogo(Fixture("logo_576x120_1bit.bmp"), 2)) << Control().LastErrorMsg();

    // One init command, twelve pieces and one end, with nothing else in between.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0530, 0x0531, 0x0531, 0x0531, 0x0531, 0x0531, 0x0531,
                                                      0x0531, 0x0531, 0x0531, 0x0531, 0x0531, 0x0531, 0x0532}));
    const auto init = Received({0x0530});
    ASSERT_EQ(init.size(), 1u);
    // The dimensions are in units of 8 dots: 576 / 8 = 72 (0x48) wide and 120 / 8 = 15 (0x0F)
    // high, followed by the quality as text.
    EXPECT_EQ(init[0], (TFieldList{Word(0x0530), Word(0), Word(0x0048), Word(0x000F), "2"}));
    const auto pieces = Received({0x0531});
    ASSERT_EQ(pieces.size(), 12u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(pieces[i].size(), 3u);
        // The pieces arrive as raw bytes: 11 × 768 + 192 = 8640 = 576 × 120 / 8. That is half of
        // the 17280 hex characters.
        EXPECT_EQ(pieces[i][2].size(), i < 11 ? 768u : 192u) << "piece " << i;
    }

    TLogo logo;
    logo.LoadFromFile(Fixture("logo_576x120_1bit.bmp"));
    const TSimLogo stored = logos_->Stored();
    EXPECT_EQ(stored.widthUnits, 72);
    EXPECT_EQ(stored.heightUnits, 15);
    EXPECT_EQ(stored.quality, 2);
    // The printer's raster is compared with the hex data TLogo produces from the same file,
    // expanded to bytes.
    EXPECT_TRUE(stored.raster == RasterBytes(logo.GetLogoData())) << "the printer holds the same raster";
    // The end command closed the upload on the printer side.
    EXPECT_FALSE(logos_->Loading());
    Printer().With([](const TPrinterData& d) {
        EXPECT_TRUE(d.userLogo);
        EXPECT_EQ(d.logoWidth, 576);
        EXPECT_EQ(d.logoHeight, 120);
    });
}

TEST_F(OperationsLinkTest, ARefusedThirdPieceSendsNothingMoreAndEndsAborted)
{
    std::atomic<int> pieces{0};
    Sim().Commands().Register(0x0531, [&](const TSimCommand&) {
        TSimAnswer answer;
        if (++pieces == 3)
            answer.returnCode = 0x0527;
        return answer;
    });
    EXPECT_FALSE(Control().LoadLogo(Fixture("logo_576x120_1bit.bmp"), 0));
    EXPECT_EQ(Control().LastError(), EFP_E_ProcessError);
    EXPECT_EQ(Control().ReturnCode(), 0x0527);
    // The init command and three pieces were sent. No fourth piece and no end follow the refusal.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0530, 0x0531, 0x0531, 0x0531}));
    // A failed operation still leaves the control idle, ready for the next command.
    EXPECT_EQ(Control().State(), EFP_S_Idle);

    // The printer is still in the middle of the upload until it is cancelled.
    EXPECT_TRUE(logos_->Loading());
    EXPECT_TRUE(Control().CmdCancelLogoLoad());
    EXPECT_FALSE(logos_->Loading());
    EXPECT_TRUE(logos_->Stored().raster.empty());
}

TEST_F(OperationsLinkTest, TheEmulatorRefusesLogosOutOfSequenceOrSize)
{
    // The printer's return code of a command that was exchanged.
    auto code = [&](bool exchanged) {
        // A failure here means the command was never exchanged. The return code is still read, so
        // the comparison that follows then fails as well.
        EXPECT_TRUE(exchanged) << Control().LastErrorMsg();
        return Control().ReturnCode();
    };
    // Data or an end with no upload under way.
    EXPECT_EQ(code(Control().CmdSendLogoData("x'FF'")), 0x0514);
    EXPECT_EQ(code(Control().CmdEndLogoData()), 0x0514);
    EXPECT_EQ(code(Control().CmdCancelLogoLoad()), 0x0514);
    // Wider than the head, taller than the memory.
    EXPECT_EQ(code(Control().CmdInitLogo(584, 8, 0)), 0x0527);
    EXPECT_EQ(code(Control().CmdInitLogo(8, 2312, 0)), 0x0525);
    // A zero width draws a different refusal, 0x0513.
    EXPECT_EQ(code(Control().CmdInitLogo(0, 8, 0)), 0x0513);

    // One upload at a time; a raster longer or shorter than declared is refused.
    ASSERT_EQ(code(Control().CmdInitLogo(8, 16, 1)), 0);
    EXPECT_EQ(code(Control().CmdInitLogo(8, 16, 1)), 0x0514);
    EXPECT_EQ(code(Control().CmdSendLogoData("x'" + std::string(2 * 15, 'A') + "'")), 0);
    EXPECT_EQ(code(Control().CmdSendLogoData("x'" + std::string(2 * 2, 'A') + "'")), 0x0527) << "beyond 8 x 2 bytes";
    // A refused data command leaves the upload open. The refused end then closes it without
    // storing anything.
    EXPECT_TRUE(logos_->Loading());
    EXPECT_EQ(code(Control().CmdEndLogoData()), 0x0513);
    EXPECT_TRUE(logos_->Stored().raster.empty());
    EXPECT_FALSE(logos_->Loading());
    Printer().With([](const TPrinterData& d) {
        EXPECT_FALSE(d.userLogo);
        EXPECT_EQ(d.subState, TSimSubState::Nothing);
    });
}

TEST_F(OperationsLinkTest, TheStoredLogoIsPrintedWhenThePreferenceAsksForItAndGoesWhenDeleted)
{
    ASSERT_TRUE(Control().LoadLogo(Fixture("logo_576x120_1bit.bmp"), 0));
    // An ASSERT inside this lambda returns only from the lambda, not from the test, so a failed
    // print does not stop the checks after it.
    auto printNonFiscal = [&] {
        ASSERT_TRUE(Control().CmdNFOpen(stRoll, true)) << Control().ReturnCodeMsg();
        ASSERT_TRUE(Control().CmdNFText("hola"));
        ASSERT_TRUE(Control().CmdNFClose(true)) << Control().ReturnCodeMsg();
    };
    const std::string marker = "[logo 576 x 120]";

    // The first argument decides whether the stored logo is printed, as the two prints that follow
    // show.
    ASSERT_TRUE(Control().CmdNFSetPref(false, true));
    printNonFiscal();
    EXPECT_EQ(Printer().LastPrinted().find(marker), std::string::npos);

    ASSERT_TRUE(Control().CmdNFSetPref(true, true));
    printNonFiscal();
    EXPECT_NE(Printer().LastPrinted().find(marker), std::string::npos) << Printer().LastPrinted();

    ASSERT_TRUE(Control().CmdDelLogo());
    printNonFiscal();
    // After the delete, no logo marker of any size appears.
    EXPECT_EQ(Printer().LastPrinted().find("[logo"), std::string::npos);
    EXPECT_TRUE(logos_->Stored().raster.empty());
}

TEST_F(OperationsLinkTest, APreparationErrorSendsNothing)
{
    // Every call below fails before sending, so the count of recorded frames must not change.
    const size_t before = Sim().Record().Frames().size();
    // Quality 6 is out of range.
    EXPECT_FALSE(Control().LoadLogo(Fixture("logo_576x120_1bit.bmp"), 6));
    EXPECT_EQ(Control().LastError(), EFP_E_InvalidDataInField);
    EXPECT_FALSE(Control().LoadLogo(Fixture("corrupt_truncated.bmp"), 0));
    EXPECT_EQ(Control().LastError(), EFP_E_OpenFileError);
    // Scan format 3 does not exist.
    EXPECT_FALSE(Control().ScanImage(3, dir_.File("scan.raw"), 0));
    EXPECT_EQ(Control().LastError(), EFP_E_InvalidDataInField);
    // Audit format 2 is refused as an output that cannot be opened.
    EXPECT_FALSE(Control().DetailZAudit(2, dir_.File("audit.txt"), false, 1, 2));
    EXPECT_EQ(Control().LastError(), EFP_E_OpenFileError);
    EXPECT_EQ(Sim().Record().Frames().size(), before);
    EXPECT_EQ(Control().State(), EFP_S_Idle);
}

// ---- Scan -------------------------------------------------------------------------

TEST_F(OperationsLinkTest, AScanWritesEveryBlockTheScannerGives)
{
    // Only a pre-scanned scanner lets the scan get past its start command.
    Printer().With([](TPrinterData& d) { d.scanner.preScanned = true; });
    const std::string path = dir_.File("scan.raw");
    ASSERT_TRUE(Control().ScanImage(1, path, 300)) << Control().LastErrorMsg();

    const auto codes = ReceivedCodes();
    // At least a start, one block and an end.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), 0x0747);
    EXPECT_EQ(codes.back(), 0x0749);
    // The emulated scanner's image: 600 bytes counting up in sevens.
    const std::string written = ReadFileText(path);
    ASSERT_EQ(written.size(), 600u);
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(written[i]), (i * 7) & 0xFF) << "byte " << i;
    // Every command between the start and the end is a block request.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0748), static_cast<long>(codes.size() - 2));
    // The start command carries format 1 and the resolution 300.
    EXPECT_EQ(Received({0x0747})[0], (TFieldList{Word(0x0747), Word(0x0001), Word(300)}));
}

TEST_F(OperationsLinkTest, AScannerThatIsNotReadyEndsTheScanAfterTheStart)
{
    const std::string path = dir_.File("scan.raw");
    // The fixture leaves the scanner not pre-scanned, so the start answer ends the scan.
    EXPECT_FALSE(Control().ScanImage(0, path, 1));
    EXPECT_EQ(ReceivedCodes(), std::vector<uint16_t>{0x0747});
    // Nothing reaches the output file.
    EXPECT_EQ(ReadFileText(path), "");
}

// ---- Detailed audit -----------------------------------------------------------------

// The emulator's records have the widths the host cuts them at.
TEST(EmulatedAuditRecords, HaveTheFixedWidthOfTheirKind)
{
    TPrinterData d;
    d.cuit = "20123456789";
    // A name longer than 40 characters shows that the record cuts it to its field's width.
    d.businessName = "UN NOMBRE MAS LARGO QUE LOS CUARENTA CARACTERES DEL CAMPO";
    // Both sets are checked. The counter set moves each kind character up by one: 0 becomes 1, 2
    // becomes 3 and 7 becomes 8.
    for (bool counter : {false, true}) {
        const auto records = AuditRecords(d, {Closing(7, "010124"), Closing(8, "020124")}, counter);
        // A header, the two closings and a summary.
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[0].size(), 92u);
        EXPECT_EQ(records[1].size(), 131u);
        EXPECT_EQ(records[2].size(), 131u);
        EXPECT_EQ(records[3].size(), 161u);
        EXPECT_EQ(records[0][0], counter ? '1' : '0');
        EXPECT_EQ(records[1][0], counter ? '3' : '2');
        EXPECT_EQ(records[3][0], counter ? '8' : '7');
        const auto parsed = ParseAuditRecords(records[0] + records[1] + records[2] + records[3]);
        ASSERT_EQ(parsed.size(), 4u);
        EXPECT_EQ(parsed[0].values[1].second, d.businessName.substr(0, 40));
        EXPECT_EQ(parsed[2].suffix, "0008");
        // 100007 + 100008 = 200015, zero-padded to 18 digits.
        EXPECT_EQ(parsed[3].values[0].second, "000000000000200015") << "the sales of both days";
    }
}

// Replaces the fixture's closings with Z 9 to 16, one per day in March 24.
class AuditLinkTest : public OperationsLinkTest {
protected:
    void SetUp() override
    {
        OperationsLinkTest::SetUp();
        Printer().With([](TPrinterData& d) {
            d.zClosings.clear();
            // Builds the date as a two-digit day followed by 0324; for example, n = 9 gives 090324
            // and n = 16 gives 160324.
            for (uint16_t n = 9; n <= 16; ++n) {
                // Appended piece by piece: a literal + a temporary string makes GCC 12 warn at -O3.
                std::string date = n < 10 ? "0" : "";
                date += std::to_string(n);
                date += "0324";
                d.zClosings.push_back(Closing(n, date));
            }
        });
    }

    // What the printer hands out for Z 11 to 15 on the counter set.
    std::vector<TAuditRecord> Expected()
    {
        // With passes on the lambda's result, so the records are built from the emulator's own
        // data under its lock.
        return Printer().With([](const TPrinterData& d) {
            // Indices 2 to 6 are Z 11 to 15, because index 0 holds Z 9.
            std::vector<TSimZClosing> chosen(d.zClosings.begin() + 2, d.zClosings.begin() + 7);
            std::string text;
            for (const std::string& r : AuditRecords(d, chosen, true))
                text += r;
            return ParseAuditRecords(text);
        });
    }
};

TEST_F(AuditLinkTest, ByZOnTheCounterSetContinuesUntilNothingRemainsThenEnds)
{
    const std::string path = dir_.File("audit.txt");
    ASSERT_TRUE(Control().DetailZAcntAudit(0, path, false, 11, 15)) << Control().LastErrorMsg();

    // A header, five closings and a summary: three continue answers.
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0823, 0x0824, 0x0824, 0x0824, 0x0825}));
    // The start command carries format 0 in the second field and the range as decimal text.
    EXPECT_EQ(Received({0x0823})[0], (TFieldList{Word(0x0823), Word(0), "11", "15"}));

    const auto expected = Expected();
    ASSERT_EQ(expected.size(), 7u);
    std::string lines;
    for (const TAuditRecord& record : expected) {
        for (size_t i = 0; i < record.values.size(); ++i)
            lines += (i ? "," : "") + record.values[i].second;
        lines += "\n";
    }
    EXPECT_EQ(ReadFileText(path), lines);
    // The printer is left with no audit under way.
    Printer().With([](const TPrinterData& d) { EXPECT_EQ(d.subState, TSimSubState::Nothing); });
}

TEST_F(AuditLinkTest, ByZIntoSectionsNamesEachClosingAfterItsNumber)
{
    const std::string path = dir_.File("audit.ini");
    // Format 1 writes named sections, and the start command carries 0x0001 instead of 0.
    ASSERT_TRUE(Control().DetailZAcntAudit(1, path, true, 11, 15)) << Control().LastErrorMsg();
    EXPECT_EQ(Received({0x0823})[0], (TFieldList{Word(0x0823), Word(0x0001), "11", "15"}));

    TIniFile written(path);
    ASSERT_TRUE(written.Load());
    EXPECT_EQ(written.Sections(), (std::vector<std::string>{"Encabezado", "CierreZ_0011", "CierreZ_0012",
                                                            "CierreZ_0013", "CierreZ_0014", "CierreZ_0015",
                                                            "Resumen"}));
    for (const TAuditRecord& record : Expected()) {
        // A record with a suffix goes under its section joined by an underscore, as in
        // CierreZ_0012.
        const std::string section = record.suffix.empty() ? record.section : record.section + "_" + record.suffix;
        for (const auto& [name, text] : record.values)
            EXPECT_EQ(written.ReadString(section, name), text) << section << " " << name;
    }
    EXPECT_EQ(written.ReadString("CierreZ_0012", "Numero"), "0012");
    EXPECT_EQ(written.ReadString("Encabezado", "NroZInicial"), "0011");
    EXPECT_EQ(written.ReadString("Encabezado", "NroZFinal"), "0015");
}

TEST_F(AuditLinkTest, ByDateOnTheNormalSet)
{
    const std::string path = dir_.File("audit.txt");
    // Dates 10 and 11 select two closings. With the header and the summary that makes four lines,
    // read in two continue answers.
    ASSERT_TRUE(Control().DetailDateAudit(0, path, false, "100324", "110324")) << Control().LastErrorMsg();
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0812, 0x0814, 0x0814, 0x0815}));
    std::istringstream lines(ReadFileText(path));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 4u);
    // Each closing line starts with its date and its Z number.
    EXPECT_EQ(got[1].substr(0, 12), "100324,0010,");
    EXPECT_EQ(got[2].substr(0, 12), "110324,0011,");
}

TEST_F(AuditLinkTest, CancellingStopsTheRunningAuditAndKeepsWhatWasWritten)
{
    const std::string path = dir_.File("audit.ini");
    // Every continue answer takes its time: the second is still being worked
    // on when the first answer's records are in the file.
    Sim().SetCommandWorkTime(0x0824, TWorkTime{600, 100});
    // Without sync mode, the call returns once the audit has started, and the answers are handled
    // only while the window's messages are dispatched.
    Control().SetSyncMode(false);
    ASSERT_TRUE(Control().DetailZAcntAudit(1, path, false, 11, 15));
    auto sections = [&] {
        TIniFile written(path);
        return written.Load() ? written.Sections().size() : 0u;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Dispatches messages until the header and two closings are in the file, or until 5 s have
    // passed.
    while (sections() < 3 && std::chrono::steady_clock::now() < deadline)
        Control().Window()->DispatchOne(std::chrono::milliseconds(10));
    ASSERT_EQ(sections(), 3u);

    // The audit is still running when it is cancelled.
    EXPECT_EQ(Control().State(), EFP_S_Busy);
    const size_t before = Sim().Record().Frames().size();
    ASSERT_TRUE(Control().CmdCancelDetailAcntAudit()) << Control().LastErrorMsg();
    // Waits until the cancel command has reached the emulator.
    ASSERT_TRUE(Sim().Record().WaitForFrames(before + 1, std::chrono::seconds(5)));
    const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Keeps dispatching until the control has handled the end of the cancelled audit.
    while (Control().State() != EFP_S_Idle && std::chrono::steady_clock::now() < idle)
        Control().Window()->DispatchOne(std::chrono::milliseconds(10));
    // The chain ends with the cancel, 0x0826, never with the end command.
    EXPECT_EQ(ReceivedCodes().back(), 0x0826);
    EXPECT_EQ(Control().ReturnCode(), 0);
    EXPECT_TRUE(Received({0x0825}).empty());
    Printer().With([](const TPrinterData& d) { EXPECT_EQ(d.subState, TSimSubState::Nothing); });

    // The first answer's three records stay in the file.
    TIniFile written(path);
    ASSERT_TRUE(written.Load());
    EXPECT_EQ(written.Sections(), (std::vector<std::string>{"Encabezado", "CierreZ_0011", "CierreZ_0012"}));
}

TEST_F(AuditLinkTest, ARangeWithoutClosingsIsRefusedAtTheStart)
{
    const std::string path = dir_.File("audit.txt");
    // Z 40 to 50 match none of the closings 9 to 16.
    EXPECT_FALSE(Control().DetailZAudit(0, path, false, 40, 50));
    EXPECT_EQ(Control().ReturnCode(), 0x0807);
    // Only the start command was sent, and nothing was written.
    EXPECT_EQ(ReceivedCodes(), std::vector<uint16_t>{0x0813});
    EXPECT_EQ(ReadFileText(path), "");
}

} // namespace
} // namespace kelt
