// The workbench's start-up as a technician meets it: Spanish and Argentine
// texts, captions as given, no debug noise, and a damaged Settings.xml that
// is no dead end.

#include <QAbstractButton>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

#include "case_name.h"
#include "app/about_box.h"
#include "app/app_icons.h"
#include "app/app_setup.h"
#include "app/parser_messages.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "app/tabs/docs_tab.h"
#include "shell_fixture.h"

namespace kelt {
namespace {

using test::ShellTest;

// Suite-level set-up runs SetUpApplication on the running application once, before any test here
// or in a derived fixture, so each test sees the locale, translations and icon that set-up
// installs.
class StartUpTest : public ShellTest {
protected:
    static void SetUpTestSuite() { SetUpApplication(*qApp); }
};

TEST_F(StartUpTest, SpeaksSpanishOfArgentinaWithQtsOwnButtonsAndDayMonthYearDates)
{
    // The box is built only to read Qt's translated standard buttons; removing the ampersand drops
    // the mnemonic marker, so the comparison holds wherever the shortcut letter sits.
    QMessageBox box(QMessageBox::Critical, "KELT", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "Aceptar");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Cancelar");

    // The default locale groups thousands with dots and writes a decimal comma: 1234567.5 with two
    // decimals becomes 1.234.567,50.
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), "1.234.567,50");
    TMainForm& f = Form();
    QDateEdit* from = f.tabDocs->edtDocsFromDate;
    from->setDate(QDate(2026, 12, 13));
    EXPECT_EQ(from->text(), "13/12/2026");

    // A caption is the window's own: no program name appended to it.
    const QString name = QCoreApplication::applicationName();
    // With no display name of its own, the display name follows the application name, so a probe
    // name must come back unchanged; the real name is put back for later tests.
    QCoreApplication::setApplicationName("probe");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    QCoreApplication::setApplicationName(name);
}

TEST_F(StartUpTest, WindowsCarryTheProgramsIconAndTheAboutBoxDrawsItSharp)
{
    const QIcon icon = QApplication::windowIcon();
    for (int size : {16, 32, 48, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_EQ(Form().windowIcon().cacheKey(), icon.cacheKey());

    // The about box's printer is the icon's own 64-pixel drawing, not a
    // small picture blown up.
    TAboutBox box;
    auto* picture = box.findChild<QLabel*>("ProgramIcon");
    ASSERT_NE(picture, nullptr);
    // Both images go to one premultiplied format so the equality below compares pixels, not
    // storage formats.
    const QImage shown = picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown.size(), QSize(64, 64));
    EXPECT_EQ(shown, QImage(":/kelt/icons/kelt-64.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

struct LocaleCase {
    const char* environment;
    const char* workbench;
};

// Lets gtest print a failing case by its environment name rather than as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.environment; }

class WorkbenchLocaleOf : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(WorkbenchLocaleOf, IsArgentineUnlessAnotherSpanishIsAsked)
{
    // In the listed cases a non-Spanish environment (C, en_US, pt_BR) yields es_AR, while a
    // Spanish one (es_ES, es_MX) is kept as asked.
    EXPECT_EQ(WorkbenchLocale(QLocale(GetParam().environment)).name(), GetParam().workbench);
}

INSTANTIATE_TEST_SUITE_P(Environments, WorkbenchLocaleOf, ::testing::Values(
    LocaleCase{"C", "es_AR"}, LocaleCase{"en_US", "es_AR"}, LocaleCase{"pt_BR", "es_AR"},
    LocaleCase{"es_AR", "es_AR"}, LocaleCase{"es_ES", "es_ES"}, LocaleCase{"es_MX", "es_MX"}),
    kelt::testing::NamedBy([](const LocaleCase& c) { return c.environment; }));

struct ParserCase {
    const char* english;
    const char* spanish;
};

void PrintTo(const ParserCase& c, std::ostream* os) { *os << c.english; }

class ParserMessage : public ::testing::TestWithParam<ParserCase> {};

TEST_P(ParserMessage, ReachesTheUserInSpanish)
{
    // The %2 placeholder must pass through untouched, and a message the catalogue lacks comes back
    // exactly as given.
    EXPECT_EQ(ParserMessageInSpanish(QString::fromUtf8(GetParam().english)), QString::fromUtf8(GetParam().spanish));
}

INSTANTIATE_TEST_SUITE_P(Messages, ParserMessage, ::testing::Values(
    ParserCase{"Premature end of document.", "Fin prematuro del documento."},
    ParserCase{"Opening and ending tag mismatch.", "La etiqueta de cierre no corresponde a la de apertura."},
    ParserCase{"Unexpected '<'.", "'<' inesperado."},
    ParserCase{"Expected '>' or '/', but got '%2'.", "Se esperaba '>' o '/', pero se encontró '%2'."},
    ParserCase{"Entity 'nbsp' not declared.", "La entidad 'nbsp' no está declarada."},
    ParserCase{"Unexpected end element 'Profiles'", "Cierre inesperado del elemento 'Profiles'"},
    ParserCase{"Something the catalogue does not know.", "Something the catalogue does not know."}),
    kelt::testing::NamedBy([](const ParserCase& c) { return c.english; }));

// Answers the damaged-settings box with one of its two buttons; what it said.
struct DamagedBox {
    QString text;
    QString details;
};

class DamagedSettingsTest : public StartUpTest {
protected:
    // Arms a handler for the next modal window before the start-up runs: on a message box it
    // copies the main and informative texts into seen and clicks the child push button with that
    // object name. The returned reference is only filled once the box opens during CreateMainForm,
    // so it is read after that call.
    const DamagedBox& Answer(const char* button)
    {
        OnNextModal([this, button](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            // A modal that is not a message box is left unrecorded; OnNextModal still closes it.
            if (!box)
                return;
            seen.text = box->text();
            seen.details = box->informativeText();
            if (auto* choice = box->findChild<QPushButton*>(QString::fromLatin1(button)))
                choice->click();
        });
        return seen;
    }
    // Held by the fixture so the reference Answer returns stays valid for the whole test.
    DamagedBox seen;
    QStringList Kept() const
    {
        // Names of the kept copies in the scratch config folder, matched by the dated-name
        // pattern.
        return QDir(home.Path("config/kelt")).entryList({"Settings-dañado-*.xml"}, QDir::Files);
    }
};

TEST_F(DamagedSettingsTest, KeepingTheDamagedFileStartsWithDefaultsAndKeepsItByteForByte)
{
    // The explicit size carries the bytes after the embedded zero into the array; sizing from the
    // C string would stop at that zero.
    const QByteArray damaged("<?xml version=\"1.0\"?><Settings><Profiles><Profile>\xff\x00 broken", 60);
    home.Write(home.SettingsPath(), damaged);
    const DamagedBox& box = Answer("KeepButton");
    std::unique_ptr<TMainForm> started = CreateMainForm();

    ASSERT_NE(started, nullptr);
    // The box speaks Spanish, not the parser's English; exactly one copy is kept, its name is in
    // the details, its bytes equal the damaged file, the start uses one Default profile and the
    // original path is gone.
    EXPECT_TRUE(box.text.startsWith("Error en el archivo")) << box.text.toUtf8().constData();
    EXPECT_FALSE(box.text.contains("Premature")) << box.text.toUtf8().constData();
    ASSERT_EQ(Kept().size(), 1);
    EXPECT_TRUE(box.details.contains(Kept().front())) << box.details.toUtf8().constData();
    EXPECT_EQ(test::ScratchHome::Read(home.Path("config/kelt/" + Kept().front())), damaged);
    ASSERT_EQ(started->Settings->Profiles.Count(), 1);
    EXPECT_EQ(started->Settings->CurrentProfile().Name, "Default");
    EXPECT_FALSE(QFile::exists(home.SettingsPath()));
}

TEST_F(DamagedSettingsTest, QuittingLeavesTheFileAsItWas)
{
    // An empty file counts as damaged: its parse ends prematurely.
    home.Write(home.SettingsPath(), QByteArray());
    const DamagedBox& box = Answer("QuitButton");
    // Choosing to quit yields no window, leaves the file in place with its bytes and makes no
    // copy.
    EXPECT_EQ(CreateMainForm(), nullptr);
    // In Spanish, from the catalogue or from Qt's own translation of the parser.
    EXPECT_TRUE(box.text.contains("prematuro del documento.")) << box.text.toUtf8().constData();
    EXPECT_TRUE(QFile::exists(home.SettingsPath()));
    EXPECT_EQ(test::ScratchHome::Read(home.SettingsPath()), QByteArray());
    EXPECT_TRUE(Kept().isEmpty());
}

TEST(DamagedSettingsName, IsDatedAndNeverTakesAnExistingName)
{
    test::ScratchHome home;
    const QString path = home.SettingsPath();
    const QDateTime when(QDate(2026, 12, 13), QTime(15, 30, 12));
    // The name is built from the given time beside the settings file; when that name is taken, -2
    // is appended before the extension.
    const QString first = DamagedSettingsPath(path, when);
    EXPECT_EQ(QFileInfo(first).fileName(), "Settings-dañado-2026-12-13_15-30-12.xml");
    EXPECT_EQ(QFileInfo(first).dir(), QFileInfo(path).dir());
    test::ScratchHome::Write(first, "x");
    EXPECT_EQ(QFileInfo(DamagedSettingsPath(path, when)).fileName(), "Settings-dañado-2026-12-13_15-30-12-2.xml");
}

// The main window's end is quiet unless debug texts are asked for.
TEST_F(StartUpTest, DebugTextsStayQuietUntilAskedFor)
{
    // A QtMessageHandler is a plain function pointer, so the capture-less lambda can only reach a
    // static list; it is cleared in case the test runs more than once.
    static QStringList heard;
    heard.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { heard << text; });
    Form();
    form.reset();
    EXPECT_FALSE(heard.join('\n').contains("TMainForm")) << heard.join('\n').toStdString();

    // Enabling this category makes the window's destructor log its start and end lines; rules and
    // handler are restored before the checks so no global state leaks into other tests.
    QLoggingCategory::setFilterRules("kelt.workbench.debug=true");
    Form();
    form.reset();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(heard.contains("str: ~TMainForm()"));
    EXPECT_TRUE(heard.contains("end: ~TMainForm()"));
}

} // namespace
} // namespace kelt
