// The diagnostic queries and the full test against the printer emulator.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_text.h"
#include "procedure_fixture.h"
#include "procedures/diagnostic_procedures.h"
#include "procedures/procedure_error.h"
#include "sim/base_commands.h"

namespace kelt {
namespace {

namespace fs = std::filesystem;
using testing::ProcedureTest;

// Lists every regular file under folder, at any depth, as a path relative to it, sorted so a test
// can compare the whole tree with one expected vector whatever order the directory iteration
// gives.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class FullTest : public ProcedureTest {
protected:
    // The fixed serial and clock fix the expected file name: serial MI0012345 at 2014-04-05 10:29
    // gives MI0012345_20140405_1029.xml, that is the serial, the date as yyyymmdd and the time as
    // hhmm, inside perfil/diag of the temporary folder. Each test gets its own data_, built over
    // FP().
    void SetUp() override
    {
        ProcedureTest::SetUp();
        Sim().Printer().With([](TPrinterData& d) { d.serial = "MI0012345"; });
        context_.diagDir = dir_.File("perfil/diag/");
        context_.now = [] { return TDiagDateTime{2014, 4, 5, 10, 29}; };
        data_ = std::make_unique<TKELTDiagnosticData>(FP());
    }

    // Runs the whole diagnostic through the fixture's steps, filling *data_ and the context, and
    // returns the path of the XML file written.
    std::string Run() { return RunFullDiagnosticTest(Steps(), *data_, context_); }

    std::unique_ptr<TKELTDiagnosticData> data_;
    TFullTestContext context_;
};

TEST_F(FullTest, OnAWorkingPrinterQueriesEverythingAndWritesItAllToTheSerialsFile)
{
    // Counts dataChanged calls; the test asks only for at least five, not an exact number.
    int shown = 0;
    context_.dataChanged = [&] { ++shown; };
    // A start-up error is what the printer answers, not a refusal that ends the test.
    Sim().Diagnostics().SetInitError(0x0105);
    const std::string path = Run();

    EXPECT_EQ(path, dir_.File("perfil/diag/MI0012345_20140405_1029.xml"));
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0003, 0x0004, 0x0201, 0x0204, 0x0220, 0x0221,
                                                      0x020A, 0x0402, 0x0507}));
    // The mechanism tests print on the roll; the ripple test for 20 lines; the
    // characteristics with the printed document.
    const auto received = Received();
    // Indices follow the ReceivedCodes list above: 3 is 0x0201, 4 is 0x0204 and 7 is 0x020A.
    EXPECT_EQ(received[3].extension, 0);
    EXPECT_EQ(received[4].data, std::vector<std::string>{"20"});
    EXPECT_EQ(received[7].extension, 1);

    EXPECT_EQ(data_->SerialNumber, "MI0012345");
    EXPECT_EQ(context_.fpSerialNumber, "MI0012345");
    EXPECT_EQ(data_->FiscalMode, fmFiscal);
    EXPECT_EQ(data_->InitError, 0x0105);
    EXPECT_EQ(data_->VerName, "MIRRA FP-2100");
    EXPECT_EQ(data_->FirmwareVersionText(), "2-1-37");
    EXPECT_EQ(data_->MechanismText(), "3 - MK-80T");
    EXPECT_EQ(data_->FMSize, 1024);
    EXPECT_EQ(data_->DipSW, 5);
    EXPECT_EQ(data_->SysONNorm, "14");
    ASSERT_EQ(data_->SysEvents.size(), 3u);
    EXPECT_EQ(data_->SysEvents[1].EventText(), "2024/03/14 - 18:05 - 4 - FMEM - 2210");
    // The file is compared byte for byte with DiagnosticXml(), so what is written is exactly the
    // serialization of the filled data.
    EXPECT_EQ(ReadFileText(path), data_->DiagnosticXml());
    EXPECT_GE(shown, 5);
}

TEST_F(FullTest, APrinterRefusingTheStatusForItsStateGivesOnlyEventsDebugAndBlockInformation)
{
    // These are set beforehand to show that a refused status leaves TechMode and
    // FiscalMemoryStatus as they were, while FiscalMode is overwritten with fmBlockade.
    data_->TechMode = true;
    data_->FiscalMemoryStatus = fmsFull;
    data_->FiscalMode = fmFiscal;
    // The status query is refused with 0x0101, the refusal the procedure goes on through; with no
    // serial read, the file name starts with SIN_SERIE.
    Sim().ForceReturnCode(0x0101);
    const std::string path = Run();

    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0220, 0x0221, 0x0230}));
    EXPECT_EQ(data_->FiscalMode, fmBlockade);
    EXPECT_TRUE(data_->TechMode);
    EXPECT_EQ(data_->FiscalMemoryStatus, fmsFull);
    EXPECT_EQ(data_->SerialNumber, "");
    EXPECT_EQ(data_->IDSource, "NONE");
    EXPECT_EQ(path, dir_.File("perfil/diag/SIN_SERIE_20140405_1029.xml"));
    // The expected markup shows fmBlockade written as 0 and the boolean as True.
    EXPECT_NE(ReadFileText(path).find("<FiscalMode>0</FiscalMode><TechMode>True</TechMode>"
                                  "<FiscalMemoryStatus>2</FiscalMemoryStatus>"),
              std::string::npos);
}

TEST_F(FullTest, TheSerialReadLastNamesTheFileWhenNoneCanBeReadNow)
{
    // With no serial from the printer, the serial already in the context names the file.
    context_.fpSerialNumber = "MI0099";
    Sim().ForceReturnCode(0x0101);
    EXPECT_EQ(Run(), dir_.File("perfil/diag/MI0099_20140405_1029.xml"));
}

TEST_F(FullTest, AnyOtherRefusalOfTheStatusEndsTheTestWithoutAFile)
{
    // A refusal code other than 0x0101 throws right after the status query, and the diagnostic
    // folder is never created, so no partial file is left.
    Sim().ForceReturnCode(0x0001);
    EXPECT_THROW(Run(), EProcedureError);
    EXPECT_EQ(ReceivedCodes(), std::vector<uint16_t>{0x0001});
    EXPECT_FALSE(fs::exists(context_.diagDir));
}

TEST_F(FullTest, ABlockedPrinterGivesItsBlockInformationAndItsSerialFromTheSerializationData)
{
    // Clearing the top two bits of the fiscal status is what makes this emulated printer count as
    // blocked here.
    Sim().SetFiscalStatus(Sim().FiscalStatus() & 0x3FFF);
    // The second value comes back as IDLine: 0x0102 is 258.
    Sim().Diagnostics().SetBlockInfo("FMEM", 0x0102, 7, 0x0A01);
    bool fpDataAsked = false;
    // A blocked printer never reaches the getFPData hook; its serial comes from the serialization
    // data, the last command 0x0402, sent with extension 0.
    context_.getFPData = [&](TFullTestContext&) { fpDataAsked = true; };
    const std::string path = Run();

    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0003, 0x0004, 0x0201, 0x0204, 0x0220, 0x0221,
                                                      0x0230, 0x0402}));
    EXPECT_FALSE(fpDataAsked);
    EXPECT_EQ(Received().back().extension, 0) << "serialization data without printing";
    EXPECT_EQ(data_->FiscalMode, fmBlockade);
    EXPECT_EQ(data_->IDSource, "FMEM");
    EXPECT_EQ(data_->IDLine, 258);
    EXPECT_EQ(data_->Reason, 7);
    EXPECT_EQ(data_->Command, 0x0A01);
    EXPECT_EQ(data_->SerialNumber, "MI0012345");
    EXPECT_EQ(path, dir_.File("perfil/diag/MI0012345_20140405_1029.xml"));
}

TEST_F(FullTest, TheWorkbenchReadsTheFiscalDataItsOwnWay)
{
    // A set hook replaces the procedure's own fiscal data query: the serial it stores names the
    // file and fills SerialNumber, and the status command it sends is the last one received.
    context_.getFPData = [this](TFullTestContext& c) {
        c.fpSerialNumber = "FROM-TAB";
        FP().CmdGetStatus();
    };
    EXPECT_EQ(Run(), dir_.File("perfil/diag/FROM-TAB_20140405_1029.xml"));
    EXPECT_EQ(data_->SerialNumber, "FROM-TAB");
    EXPECT_EQ(ReceivedCodes().back(), 0x0001);
}

TEST_F(FullTest, ASerialNumberCannotSteerThePath)
{
    // The serial holds dots, slashes and a space; the file name turns each of them into '_',
    // giving ______x_y, while the XML keeps the serial as read.
    Sim().Printer().With([](TPrinterData& d) { d.serial = "../../x y"; });
    const std::string path = Run();

    EXPECT_EQ(path, dir_.File("perfil/diag/______x_y_20140405_1029.xml"));
    std::vector<std::string> written;
    // Every .xml under the whole temporary folder is gathered, to prove nothing was written
    // outside perfil/diag.
    for (const std::string& name : FilesIn(dir_.Path()))
        if (name.find(".xml") != std::string::npos)
            written.push_back(name);
    EXPECT_EQ(written, std::vector<std::string>{"perfil/diag/______x_y_20140405_1029.xml"});
    EXPECT_EQ(data_->SerialNumber, "../../x y");
    EXPECT_NE(ReadFileText(path).find("<SerialNumber>../../x y</SerialNumber>"), std::string::npos);
}

TEST_F(FullTest, AnImpossibleEventDateEndsTheTestWithoutAFileAndKeepsTheEventsBeforeIt)
{
    // The second event names 30 February, which does not exist: reading stops there with an error,
    // the event before it stays in SysEvents and no file is written.
    Sim().Diagnostics().SetSystemEvents({{2024, 3, 14, 9, 30, 1, "INIT", 120}, {2024, 2, 30, 9, 30, 1, "BAD!", 1}});
    EXPECT_THROW(Run(), EProcedureError);
    ASSERT_EQ(data_->SysEvents.size(), 1u);
    EXPECT_EQ(data_->SysEvents[0].IDSource, "INIT");
    EXPECT_FALSE(fs::exists(context_.diagDir));
}

// Plain ProcedureTest fixture: each query runs alone on fresh data, with no full-test context.
TEST_F(ProcedureTest, EachQueryFillsItsOwnPartAndLeavesTheRest)
{
    TKELTDiagnosticData data(FP());
    // VerName is preset to show that DiagGetErrors writes only the two error fields.
    data.VerName = "earlier";
    Sim().Diagnostics().SetInitError(0x0101);
    Sim().Diagnostics().SetProcessError(0x00FF);
    DiagGetErrors(Steps(), data);
    EXPECT_EQ(HexCode(data.InitError), "0101");
    EXPECT_EQ(HexCode(data.IntProcessError), "00FF");
    EXPECT_EQ(data.VerName, "earlier");

    // Negative 16-bit numbers stay negative; sizes that are not numbers are 0.
    // The version name is a printed text: the printer's N tilde comes back as the host's.
    Sim().Diagnostics().SetFiscalChars({"V\xA5", "-2", "1", "2", "3", "-7", "MECH", "12x", "", "+64", "S",
                                        std::string("\xFF\xFF\xFF\xFF", 4)});
    // false asks for the characteristics without printing, hence extension 0 on the command.
    DiagGetFiscalChars(Steps(), data, false);
    EXPECT_EQ(Received().back().extension, 0);
    EXPECT_EQ(data.VerName, "V\xD1");
    EXPECT_EQ(data.CountryID, -2);
    EXPECT_EQ(data.PrtMechID, -7);
    // "12x" is not read as 12: neither size takes that value, so trailing letters void the whole
    // number.
    EXPECT_EQ(data.FMSize, 0);
    EXPECT_EQ(data.EJSize, 0);
    // A leading plus sign is accepted: "+64" reads as 64.
    EXPECT_EQ(data.RAMSize, 64);
    EXPECT_TRUE(data.JumperOn);
    // The raw field of four 0xFF bytes is expected as -1.
    EXPECT_EQ(data.DipSW, -1);
    // InitError still holds what DiagGetErrors read: the characteristics query leaves the error
    // fields alone.
    EXPECT_EQ(data.InitError, 0x0101);
}

} // namespace
} // namespace kelt
