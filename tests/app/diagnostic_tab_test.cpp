// The diagnostic tab against the printer emulator: each button's query fills
// its labels, the full test writes the diagnostic file into the profile's
// diagnostics folder.

#include <QDesktopServices>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "app/printer_text.h"
#include "app/settings.h"
#include "app/status_bar.h"
#include "app/tabs/diagnostic_tab.h"
#include "printer_work_fixture.h"
#include "scoped_settings.h"
#include "user_click.h"
#include "procedures/diagnostic_data.h"
#include "procedures/diagnostic_procedures.h"
#include "sim/base_commands.h"

namespace kelt::test {
namespace {

// Fixture for the diagnostic tab: it reads labels by object name and reads the system-event memo
// as a list of lines.
class DiagnosticTab : public PrinterWorkTest {
protected:
    QString LabelText(const char* name)
    {
        // A missing label gives a text naming it, not a null pointer, so a misspelt name fails as
        // a mismatch that shows the name.
        auto* label = Form().tabDiagnostic->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
    }
    // Empty parts are skipped, so an empty memo gives an empty list and a trailing newline adds no
    // blank entry.
    QStringList EventLines() { return Form().tabDiagnostic->memSysEvents->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

TEST_F(DiagnosticTab, TheLabelsShowTheirPrefixesUntilTheFirstQuery)
{
    // trimmed() ignores any spacing after the colon, since before the first query only the caption
    // is compared.
    EXPECT_EQ(LabelText("lblIniError").trimmed(), "Error de inicio :");
    EXPECT_EQ(LabelText("lblBIReason").trimmed(), "Causa del bloqueo :");
    EXPECT_EQ(LabelText("lblFCDipSW").trimmed(), "Estado dip-switches :");
    EXPECT_TRUE(Form().tabDiagnostic->memSysEvents->toPlainText().isEmpty());
}

// One button's case: name labels the test, codes are the commands expected in order, and each
// label is paired with its whole expected text.
struct QueryCase {
    const char* name;
    const char* action;
    std::vector<uint16_t> codes;
    std::vector<std::pair<const char*, const char*>> labels;  // label, whole text
    friend void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name; }
};

class DiagnosticQuery : public DiagnosticTab, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(DiagnosticQuery, AsksThePrinterAndShowsWhatItAnswered)
{
    const QueryCase& c = GetParam();
    // The emulator is primed before the window exists. 0x0101 shows as "0101", while block info
    // 0x0102 and 0x0A01 show in decimal as 258 and 2561, with the reason 7 unchanged.
    Sim().Diagnostics().SetInitError(0x0101);
    Sim().Diagnostics().SetBlockInfo("FMEM", 0x0102, 7, 0x0A01);
    Form();
    // The expected codes list only the button's own commands, so Forget() follows building the
    // form, and what the window sent while opening is not counted.
    Forget();
    Act(c.action)->trigger();
    EXPECT_EQ(ReceivedCodes(), c.codes);
    for (const auto& [label, text] : c.labels)
        EXPECT_EQ(LabelText(label), QString::fromUtf8(text)) << label;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DiagnosticQuery,
    ::testing::Values(
        QueryCase{"Errors", "actDiagGetErrors", {0x0003, 0x0004},
                  {{"lblIniError", "Error de inicio : 0101"}, {"lblIntProcError", "Error de proceso interno : 0000"}}},
        QueryCase{"FiscalCharacteristics", "actDiagGetFiscChars", {0x020A},
                  {{"lblFCVerName", "Nombre de la versión : MIRRA FP-2100"},
                   {"lblFCCountry", "País : 54"},
                   {"lblFCFirmwareVer", "Versión de Firmware : 2-1-37"},
                   {"lblFCMech", "Mecanismo : 3 - MK-80T"},
                   {"lblFCFMSize", "Capacidad memoria fiscal : 1024 bytes"},
                   {"lblFCEJSize", "Capacidad memoria transacciones : 8192 bytes"},
                   {"lblFCRAMSize", "Capacidad memoria de trabajo : 512 bytes"},
                   {"lblFCJumper", "Jumper de servicio : Desconectado"},
                   {"lblFCDipSW", "Estado dip-switches : 05"}}},
        QueryCase{"DebugInformation", "actDiagGetDebugInfo", {0x0221},
                  {{"lblDIInstSysOFF", "Cont. de instrucción (al apagar el sistema) : 12"},
                   {"lblDIInstSysON", "Cont. de instrucción (al recuperar el sistema) : 15"},
                   {"lblDISysONNorm", "arranque normal : 14"},
                   {"lblDISysONTech", "arranque en modo técnico : 1"},
                   {"lblDIWatchDog", "arranque por watchdog : 0"},
                   {"lblDICrtSecWD", "arranque por watchdog (sección critica) : 0"},
                   {"lblDIOffSeqError", "arranque por error en seq de apagado : 0"}}},
        QueryCase{"BlockInformation", "actDiagGetBlockInfo", {0x0230},
                  {{"lblBIIDSource", "ID código fuente : FMEM"},
                   {"lblBIIDLine", "ID linea de código : 258"},
                   {"lblBIReason", "Causa del bloqueo : 7"},
                   {"lblBICommand", "Comando donde se produjo : 2561"}}},
        QueryCase{"MechanismDocument", "actDiagPrtMech", {0x0201}, {{"lblIniError", "Error de inicio : "}}},
        QueryCase{"RippleTest", "actDiagRippleTest", {0x0204}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiagnosticTab, TheEventsAreListedOneLineEach)
{
    // Each event becomes date, hour:minute, then the sixth value, the source and the number, so
    // {2014,4,5,10,29,3,"MAIN",4660} reads "2014/04/05 - 10:29 - 3 - MAIN - 4660".
    Sim().Diagnostics().SetSystemEvents({{2014, 4, 5, 10, 29, 3, "MAIN", 4660}, {2024, 3, 14, 18, 5, 4, "FMEM", 2210}});
    Act("actDiagGetEvents")->trigger();
    EXPECT_EQ(EventLines(), (QStringList{"2014/04/05 - 10:29 - 3 - MAIN - 4660", "2024/03/14 - 18:05 - 4 - FMEM - 2210"}));
}

TEST_F(DiagnosticTab, AnImpossibleEventDateIsReportedAndTheEventsBeforeItStayListed)
{
    // Month 13 cannot be a date. The error box names the invalid date or time, and the event
    // before it stays in the memo.
    Sim().Diagnostics().SetSystemEvents({{2014, 4, 5, 10, 29, 3, "MAIN", 4660}, {2014, 13, 5, 10, 29, 3, "BAD!", 1}});
    QString error;
    ExpectErrorBox(error);
    Act("actDiagGetEvents")->trigger();
    EXPECT_TRUE(error.contains(QStringLiteral("fecha u hora inválida"))) << error.toStdString();
    EXPECT_EQ(EventLines(), QStringList{"2014/04/05 - 10:29 - 3 - MAIN - 4660"});
}

TEST_F(DiagnosticTab, AllSwitchesSetLeavesTheDipSwitchLabelAsItWas)
{
    Act("actDiagGetFiscChars")->trigger();
    ASSERT_EQ(LabelText("lblFCDipSW"), "Estado dip-switches : 05");
    TFieldList chars = Sim().Diagnostics().FiscalChars();
    // chars[0] is changed along with the four 0xFF switch bytes, so the new version name proves
    // the second answer was applied while the switch label keeps "05".
    chars[11] = std::string("\xFF\xFF\xFF\xFF", 4);
    chars[0] = "OTRA";
    Sim().Diagnostics().SetFiscalChars(chars);
    Act("actDiagGetFiscChars")->trigger();
    EXPECT_EQ(LabelText("lblFCVerName"), "Nombre de la versión : OTRA");
    EXPECT_EQ(LabelText("lblFCDipSW"), "Estado dip-switches : 05");
}

TEST_F(DiagnosticTab, DipSwitchesOfTenAndMoreShowInHexadecimal)
{
    TFieldList chars = Sim().Diagnostics().FiscalChars();
    // 0x10 showing as "10" rather than "16" shows the value is printed in hexadecimal, like 0x1A
    // as "1A" and 0xFF as "FF".
    for (const auto& [value, shown] : {std::pair{0x1A, "1A"}, std::pair{0x10, "10"}, std::pair{0xFF, "FF"}}) {
        chars[11] = std::string{'\0', static_cast<char>(value)};
        Sim().Diagnostics().SetFiscalChars(chars);
        Act("actDiagGetFiscChars")->trigger();
        EXPECT_EQ(LabelText("lblFCDipSW"), QStringLiteral("Estado dip-switches : ") + QLatin1String(shown)) << value;
    }
}

struct RefusalCase {
    const char* name;
    const char* action;
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

// The refusal cases snapshot every label as objectName=text plus the event memo, then compare the
// snapshot after a refused query.
class DiagnosticRefusal : public DiagnosticTab, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // Every label of the tab and the event list, as the technician reads them.
    QStringList Shown()
    {
        QStringList texts;
        for (const QLabel* label : Form().tabDiagnostic->findChildren<QLabel*>())
            texts << label->objectName() + QLatin1Char('=') + label->text();
        return texts << Form().tabDiagnostic->memSysEvents->toPlainText();
    }
    // The query refused by the printer: its error box, and nothing else changes.
    void Refused(const char* action)
    {
        const QStringList before = Shown();
        // The forced return code is cleared right after the action, so the plain trigger that
        // follows in the test gets a normal answer.
        Sim().ForceReturnCode(0x0101);
        QString error;
        ExpectErrorBox(error);
        Act(action)->trigger();
        Sim().ClearForcedReturnCode();
        EXPECT_FALSE(error.isEmpty()) << "the refusal must be reported";
        EXPECT_EQ(Shown(), before);
    }
};

TEST_P(DiagnosticRefusal, LeavesTheLabelsAsTheyWere)
{
    const RefusalCase& c = GetParam();
    Form();
    // Before any answer: the captions stay.
    Refused(c.action);
    // After an answer: what it gave stays.
    Act(c.action)->trigger();
    // The refusal runs twice: once over the starting captions, and once after a real answer has
    // filled the labels.
    Refused(c.action);
}

INSTANTIATE_TEST_SUITE_P(Queries, DiagnosticRefusal,
                         ::testing::Values(RefusalCase{"FiscalCharacteristics", "actDiagGetFiscChars"},
                                           RefusalCase{"DebugInformation", "actDiagGetDebugInfo"},
                                           RefusalCase{"BlockInformation", "actDiagGetBlockInfo"},
                                           RefusalCase{"Events", "actDiagGetEvents"}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Errores" asks two things. The second failing on the line (no answer) is
// reported, the first one's answer is shown, and the internal-process error's
// label keeps what it showed: nothing was read for it, so no value is made up
// (the first query's return code, or a zero, would read as its error).
TEST_F(DiagnosticTab, ASecondErrorQueryWithoutAnswerLeavesItsLabelAsItWas)
{
    // The host waits only 300 ms for a reply, while the emulator takes 700 ms on 0x0004, so the
    // second query of "Errores" times out and the first is still answered.
    testing::TTimeoutScope shortSilence(300);
    TMainForm& f = Form();
    Sim().Diagnostics().SetInitError(0x0101);
    Sim().Diagnostics().SetProcessError(0x0A0B);
    auto* errors = f.tabDiagnostic->findChild<QPushButton*>(QStringLiteral("btnDiagGetErrors"));
    ASSERT_NE(errors, nullptr);
    // The printer answers the second query only after the host gave up.
    const TWorkTime late{700, 0};
    auto failingSecondQuery = [&] {
        Sim().SetCommandWorkTime(0x0004, late);
        QString error;
        ExpectErrorBox(error);
        test::UserClick(errors);
        EXPECT_FALSE(error.isEmpty()) << "the failure must be reported";
        Sim().SetCommandWorkTime(0x0004, std::nullopt);
        // Waiting out the full work time lets the late reply arrive before the next click, so it
        // cannot be taken for that click's answer.
        QTest::qWait(late.totalMs);   // its late answer goes by
    };

    // Never answered yet: the caption stays.
    failingSecondQuery();
    EXPECT_EQ(LabelText("lblIniError"), "Error de inicio : 0101");
    EXPECT_EQ(LabelText("lblIntProcError").trimmed(), "Error de proceso interno :");

    // Answered once, then without an answer: what it showed stays.
    test::UserClick(errors);
    ASSERT_EQ(LabelText("lblIntProcError"), "Error de proceso interno : 0A0B");
    // The init error is changed before the second failure, so the new "0102" shows that the first
    // query's answer is still displayed each time.
    Sim().Diagnostics().SetInitError(0x0102);
    failingSecondQuery();
    EXPECT_EQ(LabelText("lblIniError"), "Error de inicio : 0102");
    EXPECT_EQ(LabelText("lblIntProcError"), "Error de proceso interno : 0A0B");
}

TEST_F(DiagnosticTab, TheFullTestWritesEveryElementInOrderIntoTheProfilesDiagnosticsFolder)
{
    TMainForm& f = Form();
    Sim().Printer().With([](TPrinterData& d) { d.serial = "MI0012345"; });
    // A stale serial is preset, so reading "MI0012345" back afterwards shows the full test
    // replaced it with the one it read.
    f.FPSerialNumber = QStringLiteral("ANTERIOR");
    const QString diagDir = f.Settings->CurrentProfile().DiagDir;
    // The folder is emptied first, so exactly one file must be there afterwards.
    QDir(diagDir).removeRecursively();

    Act("actDiagFullTest")->trigger();

    // The fiscal data are read as the fiscalization tab reads them.
    const auto codes = ReceivedCodes();
    // The last two commands must be 0x0402 and then 0x0507, in that order.
    EXPECT_EQ(std::vector<uint16_t>(codes.end() - 2, codes.end()), (std::vector<uint16_t>{0x0402, 0x0507}));
    const QStringList files = QDir(diagDir).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // The file name is the serial, an 8-digit group and a 4-digit group, joined by underscores,
    // with the .xml extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MI0012345_\\d{8}_\\d{4}\\.xml$")).match(files[0]).hasMatch())
        << files[0].toStdString();

    QFile file(QDir(diagDir).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The XML declaration must be followed directly by the root element, with no line break
    // between them.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?><Diagnostic>"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    QStringList names;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    // The element order is fixed, and the three SysEvent entries match the three memo lines
    // checked at the end.
    QStringList expected = {"SerialNumber", "DateTime", "FiscalMode", "TechMode", "FiscalMemoryStatus", "InitError",
                            "IntProcessError", "VerName", "CountryID", "VerMayor", "VerMinor", "VerBuild",
                            "PrtMechID", "PrtMechName", "FMSize", "EJSize", "RAMSize", "JumperOn", "DipSW",
                            "InstSysOFF", "InstSysON", "SysONNorm", "SysONTech", "WatchDog", "CrtSecWD",
                            "OffSeqError", "IDSource", "IDLine", "Reason", "Command", "SysEvent", "SysEvent",
                            "SysEvent"};
    EXPECT_EQ(names, expected);
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.firstChildElement(QStringLiteral("SerialNumber")).text(), "MI0012345");
    EXPECT_EQ(root.firstChildElement(QStringLiteral("VerName")).text(), "MIRRA FP-2100");
    EXPECT_EQ(root.firstChildElement(QStringLiteral("TechMode")).text(), "False");
    EXPECT_EQ(root.firstChildElement(QStringLiteral("SysEvent")).firstChildElement(QStringLiteral("IDSource")).text(),
              "INIT");
    EXPECT_EQ(f.FPSerialNumber, "MI0012345");
    // The tab shows what the test found.
    EXPECT_EQ(LabelText("lblFCVerName"), "Nombre de la versión : MIRRA FP-2100");
    EXPECT_EQ(EventLines().size(), 3);
}

TEST_F(DiagnosticTab, TheFullTestOfABlockedPrinterNamesItsFileAfterAHarmlessSerial)
{
    TMainForm& f = Form();
    Sim().Printer().With([](TPrinterData& d) { d.serial = "../../x y"; });
    // Masking with 0x3FFF clears the top two bits of the fiscal status. With this status the test
    // ends on 0x0402, without the 0x0507 seen in the test above.
    Sim().SetFiscalStatus(Sim().FiscalStatus() & 0x3FFF);
    const QString diagDir = f.Settings->CurrentProfile().DiagDir;
    Act("actDiagFullTest")->trigger();

    EXPECT_EQ(f.FPSerialNumber, "../../x y");
    const QStringList files = QDir(diagDir).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Each '.', '/' and space of "../../x y" becomes '_', which gives "______x_y", followed by the
    // separator underscore.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("______x_y_"))) << files[0].toStdString();
    EXPECT_EQ(ReceivedCodes().back(), 0x0402);
}

// Takes the folders the workbench asks the desktop to open, instead of opening them.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Any openUrl of a file URL goes to the slot named "Open", so that slot's name and signature
    // must keep matching the string. The destructor removes the handler again, so later tests open
    // files normally.
    TUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

TEST_F(DiagnosticTab, TheFullTestNamesItsFileInTheStatusBarWhereADoubleClickOpensItsFolder)
{
    TMainForm& f = Form();
    // The window must be active before the simulated clicks reach the button and the status bar.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QString diagDir = f.Settings->CurrentProfile().DiagDir;
    QDir(diagDir).removeRecursively();
    TUrlCatcher desktop;

    auto* button = f.tabDiagnostic->findChild<QPushButton*>(QStringLiteral("btnDiagFullTest"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);

    const QStringList files = QDir(diagDir).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = QDir(diagDir).absoluteFilePath(files[0]);
    const QString message = f.StatusBar1->PanelText(0);
    EXPECT_EQ(message, "Testeo completo guardado en " + QDir::toNativeSeparators(file));
    EXPECT_EQ(f.LastWrittenFile(), file);

    const QPoint panel0 = f.StatusBar1->PanelRect(0).center();
    // A double click on the centre of panel 0 asks the desktop to open the folder holding the
    // file, not the file itself.
    QTest::mouseDClick(f.StatusBar1, Qt::LeftButton, {}, panel0);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QFileInfo(file).absolutePath()));

    // Once a command's outcome has taken the panel, a double click there does nothing again.
    f.StatusBar1->SetPanelText(0, QStringLiteral("Ultimo comando - Consultar estado"));
    // Once the panel shows another message, the same double click opens nothing, so the count
    // stays at one.
    QTest::mouseDClick(f.StatusBar1, Qt::LeftButton, {}, panel0);
    EXPECT_EQ(desktop.opened.size(), 1);
}

} // namespace
} // namespace kelt::test

#include "diagnostic_tab_test.moc"
