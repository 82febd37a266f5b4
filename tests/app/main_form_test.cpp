// The main window without a printer: layout, actions, status bar, the gate.

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include "case_name.h"
#include "app/about_box.h"
#include "app/action_manager.h"
#include "app/select_profile_form.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "app/status_bar.h"
#include "app/version_info.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/qt_fp_dialogs.h"
#include "control/dialogs/sts_mon_dlg.h"
#include "control/mirra_host_control.h"
#include "shell_fixture.h"

namespace kelt {
namespace {

using test::ShellTest;

TEST_F(ShellTest, WindowHasItsCaptionTabsMenusAndToolBarInOrder)
{
    TMainForm& f = Form();
    EXPECT_EQ(f.windowTitle(), "KELT");

    // Captions, object names and the hidden list share index order with the page control.
    const QStringList captions = {"Diagnóstico", "Documentos", "Documento en progreso", "Jornada actual",
                                  "Logos del usuario", "Encabezados y colas", "Líneas de establecimiento",
                                  "Fiscalización", "Impresora", "Display", "Configuración", "Preferencias"};
    const QStringList names = {"tabDiagnostic", "tabDocs", "tabDocNow", "tabJnlNow", "tabLogos", "tabHTs",
                               "tabShopLns", "tabFisc", "tabPrinter", "tabDisplay", "tabConfig", "tabPref"};
    const QStringList hidden = {"tabDocNow", "tabJnlNow", "tabDisplay"};
    ASSERT_EQ(f.PageControl1->count(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(f.PageControl1->tabText(i), captions[i]);
        EXPECT_EQ(f.PageControl1->widget(i)->objectName(), names[i]);
        // Three tabs exist but are hidden, so the other tabs keep their indexes.
        EXPECT_EQ(f.PageControl1->isTabVisible(i), !hidden.contains(names[i])) << names[i].toStdString();
    }
    EXPECT_EQ(f.PageControl1->currentWidget(), f.PageControl1->widget(0));
    // Tab 5 is "Encabezados y colas", whose tool tip is longer than its caption.
    EXPECT_EQ(f.PageControl1->tabToolTip(5), "Configuración de encabezados y colas");

    QStringList menus;
    QStringList visibleMenus;
    // Menu texts keep their ampersands; the Diagnostico menu exists but is not visible.
    for (QAction* menu : f.menuBar()->actions()) {
        menus << menu->text();
        if (menu->isVisible())
            visibleMenus << menu->text();
    }
    EXPECT_EQ(menus, QStringList({"&Archivo", "&Ver", "&Diagnostico", "D&ocumentos", "&Logos", "&Impresora",
                                  "Herramien&tas", "A&yuda"}));
    EXPECT_FALSE(visibleMenus.contains("&Diagnostico"));

    // Separators have no object name, so they are written as "-".
    QStringList tools;
    for (QAction* action : f.ToolBar->actions())
        tools << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(tools, QStringList({"actSelectProfile", "-", "actViewFPForm", "actFPGetSts", "actOptions", "actFPClose",
                                  "actFPSync", "-", "actDocsSmpTck", "actDocsDNF", "actDocsXReport", "actDocsZClose",
                                  "-", "FileExit1"}));
    EXPECT_EQ(f.ToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// Without a hint, Qt's tool tip is the caption.
struct ActionCase {
    // Object name of the action, used for the lookup and to name the test case.
    const char* name;
    // The category as the action manager reports it.
    const char* category;
    const char* caption;
    // Tool tip and status tip can differ, as for FileExit1, and the status tip can be empty, as
    // for actGetFPData and actHelpAbout.
    const char* toolTip;
    const char* statusTip;
};

// Failure messages name the action instead of dumping the struct's bytes.
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

// Runs the shell fixture once per table row.
class ShellAction : public ShellTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ShellAction, HasCategoryCaptionAndHints)
{
    const ActionCase& c = GetParam();
    // Names are read as UTF-8 because several captions and hints carry accents.
    QAction* action = Form().ActionManager1->Action(QString::fromUtf8(c.name));
    ASSERT_NE(action, nullptr) << c.name;
    EXPECT_EQ(TKELTActionManager::Category(*action), QString::fromUtf8(c.category));
    EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.toolTip));
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.statusTip));
}

// 21 of the actions, from every category; NamedBy names each case after its action.
INSTANTIATE_TEST_SUITE_P(Table, ShellAction, ::testing::Values(
    ActionCase{"actSelectProfile", "&Archivo", "Seleccionar &Perfil", "Seleccionar perfil", "Seleccionar perfil"},
    ActionCase{"FileExit1", "&Archivo", "&Salir", "Salir", "Cerrar la aplicación"},
    ActionCase{"actViewFPForm", "&Ver", "&Impresora fiscal", "Ver impresora fiscal", "Ver impresora fiscal"},
    ActionCase{"actViewBench", "&Ver", "&Banco de impresoras", "Banco de impresoras",
               "Ver de un vistazo el estado de muchas impresoras y hacer el mismo trabajo en todas"},
    ActionCase{"actFPGetSts", "Impresora fiscal", "Consultar estado", "Obtener estado de la IF", "Obtener estado de la IF"},
    ActionCase{"actFPSync", "Impresora fiscal", "Sincronizar IF", "Cancelar cualquier proceso/documento en progreso",
               "Cancelar cualquier proceso/documento en progreso"},
    ActionCase{"actGetFPData", "Impresora fiscal", "Obtener datos de la IF", "Obtener datos de la IF", ""},
    ActionCase{"actFPAutoconfig", "Herramien&tas", "Autoconfigurar IF",
               "Autoconfigurar puerto y velocidad del puerto serie", "Autoconfigurar puerto y velocidad del puerto serie"},
    ActionCase{"actFPConfig", "Herramien&tas", "Configurar &IF", "Configurar impresora fiscal", "Configurar impresora fiscal"},
    ActionCase{"actFPClose", "Herramien&tas", "&Cerrar puerto IF", "Cerrar puerto impresora fiscal",
               "Cerrar puerto impresora fiscal"},
    ActionCase{"actOptions", "Herramien&tas", "&Opciones", "Opciones", "Configurar opciones"},
    ActionCase{"actHelpAbout", "Ayuda", "Acerca de...", "Acerca de", ""},
    ActionCase{"actDiagPrtMech", "&Diagnostico", "Diag. Mecanismo", "Diagnóstico del mecanismo impresor",
               "Diagnóstico del mecanismo impresor"},
    ActionCase{"actDocsCrdNote", "Documentos Ejemplo", "Tique-Nota de crédito", "Imprimir Tique-Nota de Crédito",
               "Imprimir Tique-Nota de Crédito"},
    ActionCase{"actDocNowShowPayDet", "Documentos en progreso", "Ver detalle", "Ver detalle de pagos",
               "Ver detalle de pagos"},
    ActionCase{"actLogosTestAll", "Logos", "Eliminar", "Eliminar logo de la impresora fiscal",
               "Eliminar logo de la impresora fiscal"},
    ActionCase{"actHTGetAll", "Encabezados", "Recibir configuración", "Recibir configuración", "Recibir configuración"},
    ActionCase{"actFiscFiscalize", "Fiscalización", "FISCALIZAR", "Pasar la I.F. a modo fiscalizado",
               "Pasar la I.F. a modo fiscalizado"},
    ActionCase{"actPrtRollLF", "Impresora", "Avanzar papel rollito", "Avanzar papel", "Avanzar papel"},
    ActionCase{"actCfg115200", "Configuración", "115200", "Configurar velocidad de comunicación a 115200",
               "Configurar velocidad de comunicación a 115200"},
    ActionCase{"actPrefGet", "Preferencias", "Recibir preferencias", "Recibir preferencias", "Recibir preferencias"}),
    kelt::testing::NamedBy([](const ActionCase& c) { return c.name; }));

TEST_F(ShellTest, EveryActionIsEnabledAndGatedAndTabButtonsKeepTheirCaptions)
{
    TMainForm& f = Form();
    std::map<QString, int> perCategory;
    for (QAction* action : f.ActionManager1->Actions()) {
        // Counts actions per category as it goes; each action but FileExit1 must have an execute
        // handler.
        ++perCategory[TKELTActionManager::Category(*action)];
        const bool exit = action->objectName() == "FileExit1";
        EXPECT_EQ(f.ActionManager1->HasExecute(*action), !exit) << action->objectName().toStdString();
    }
    // 71 actions in all; four categories are checked by count.
    EXPECT_EQ(f.ActionManager1->Actions().size(), 71u);
    EXPECT_EQ(perCategory["&Diagnostico"], 8);
    EXPECT_EQ(perCategory["Documentos Ejemplo"], 11);
    EXPECT_EQ(perCategory["Impresora"], 14);
    EXPECT_EQ(perCategory["Configuración"], 9);

    struct ButtonCase {
        const char* button;
        const char* caption;
    };
    // Each button is looked up by object name and must show the caption beside it.
    for (const ButtonCase& c : {ButtonCase{"btnDocsZClose", "Reporte Z"}, ButtonCase{"btnDocsXReport", "Reporte X"},
                                ButtonCase{"btnDocsDNF", "DNF Normal"}, ButtonCase{"btnDocNowSync", "Cerrar documento"},
                                ButtonCase{"btnPrtEjectRevValid", "Expulsión reversa"},
                                ButtonCase{"btnCfgSyncDateTime", "Sincronizar"}, ButtonCase{"btnDocsSmpTck", "Tique"}}) {
        auto* button = f.findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(ShellTest, StartUpPreparesTheTabsControls)
{
    TMainForm& f = Form();
    // Twenty edits, edtHTHeader1 first and edtHTTrailer10 last.
    EXPECT_EQ(f.HTLineEdits.size(), 20);
    EXPECT_EQ(f.HTLineEdits.front()->objectName(), "edtHTHeader1");
    EXPECT_EQ(f.HTLineEdits.back()->objectName(), "edtHTTrailer10");
    EXPECT_EQ(f.ShopLineEdits.size(), 10);
    EXPECT_EQ(f.ShopLineEdits.back()->objectName(), "edtHTActivtyStrt");
    EXPECT_EQ(f.FormatButtons.size(), 6);
    // After start-up no line edit is current and no filling is under way.
    EXPECT_EQ(f.CurrentLineEdit, nullptr);
    EXPECT_FALSE(f.FillingControls);
    auto* fromZ = f.findChild<QLineEdit*>("edtDocsFromZ");
    auto* toZ = f.findChild<QLineEdit*>("edtDocsToZ");
    ASSERT_TRUE(fromZ && toZ);
    // The Z range starts at 1 to 9999.
    EXPECT_EQ(fromZ->text(), "1");
    EXPECT_EQ(toZ->text(), "9999");
    fromZ->clear();
    QTest::keyClicks(fromZ, "1a2");
    // Typing "1a2" gives "12": the letter is refused and the digits kept.
    EXPECT_EQ(fromZ->text(), "12");
}

TEST_F(ShellTest, StatusBarHasThreePanelsAndFollowsTheWindowWidth)
{
    TMainForm& f = Form();
    // At a width of 900 the panels are 600, 150 and 150: panel 0 gets what the two 150-wide panels
    // leave, 900 - 300.
    f.resize(900, f.height());
    QApplication::processEvents();
    EXPECT_EQ(f.StatusBar1->PanelWidth(0), 600);
    EXPECT_EQ(f.StatusBar1->PanelWidth(1), 150);
    EXPECT_EQ(f.StatusBar1->PanelWidth(2), 150);
    // The profile panel names the current profile; the printer panel starts offline.
    EXPECT_EQ(f.StatusBar1->PanelText(1), f.Settings->CurrentProfile().Name);
    EXPECT_FALSE(f.StatusBar1->PanelText(1).isEmpty());
    // Without an open port the component reports state 3, shown as "Offline" with image 4.
    EXPECT_EQ(f.FPOrvex->GetIconState(), 3);
    EXPECT_EQ(TMainForm::IconStateText(3), "Offline");
    EXPECT_EQ(TMainForm::IconStateImage(3), 4);
}

struct IconCase {
    int state;
    const char* text;
    int image;
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << "state " << c.state; }

// Plain parameterised test with no shell, since IconStateText and IconStateImage are static and
// need no window.
class PrinterPanel : public ::testing::TestWithParam<IconCase> {};

TEST_P(PrinterPanel, ShowsTheStatesTextAndImage)
{
    EXPECT_EQ(TMainForm::IconStateText(GetParam().state), QString::fromLatin1(GetParam().text));
    EXPECT_EQ(TMainForm::IconStateImage(GetParam().state), GetParam().image);
}

// States 12 and -1 fall outside the named ones and show "Normal" with image 0; several states
// share an image, as 4 and 10 both use 3.
INSTANTIATE_TEST_SUITE_P(States, PrinterPanel, ::testing::Values(
    IconCase{0, "Normal", 0}, IconCase{1, "Ocupado", 1}, IconCase{2, "Procesando", 2}, IconCase{3, "Offline", 4},
    IconCase{4, "Error", 3}, IconCase{5, "Atencion", 6}, IconCase{6, "Slip", 5}, IconCase{7, "Entrenamiento", 0},
    IconCase{8, "Servicio", 0}, IconCase{9, "Bloqueado", 6}, IconCase{10, "Mem.Fiscal", 3},
    IconCase{11, "Sin papel", 3}, IconCase{12, "Normal", 0}, IconCase{-1, "Normal", 0}),
    kelt::testing::NamedBy([](const IconCase& c) { return c.text; }));

TEST_F(ShellTest, HintsReachPanelZero)
{
    TMainForm& f = Form();
    // A status tip event sent straight to the window, carrying the exit action's hint, ends up as
    // panel 0's text.
    QStatusTipEvent tip(f.ActionManager1->Action("FileExit1")->statusTip());
    QApplication::sendEvent(&f, &tip);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Cerrar la aplicación");
}

TEST_F(ShellTest, ALongMessageIsCutWithAnEllipsisAndShownWholeAsItsHint)
{
    TMainForm& f = Form();
    f.resize(900, f.height());
    // Pumping events after the resize gives panel 0 its final width before the text is fitted.
    QApplication::processEvents();
    const QString whole = QStringLiteral("Error al enviar la información de establecimiento: ") + QString(200, QLatin1Char('x')) +
                          QStringLiteral(" Falta de papel");
    f.StatusBar1->SetPanelText(0, whole);
    const QString shown = f.StatusBar1->ShownPanelText(0);
    // The ellipsis is a single character, so the text before it must start the whole message and
    // the text after it, from cut + 1, must end it.
    const qsizetype cut = shown.indexOf(QStringLiteral("…"));
    ASSERT_GT(cut, 0) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.left(cut))) << shown.toStdString();
    EXPECT_TRUE(whole.endsWith(shown.mid(cut + 1))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Falta de papel"))) << shown.toStdString();
    // The shown text fits in panel 0's width, measured in the status bar's font.
    EXPECT_LE(f.StatusBar1->fontMetrics().horizontalAdvance(shown), f.StatusBar1->PanelWidth(0));

    const QPoint at = f.StatusBar1->PanelRect(0).center();
    // A tool tip request at the centre of panel 0, in local and global coordinates.
    QHelpEvent help(QEvent::ToolTip, at, f.StatusBar1->mapToGlobal(at));
    QApplication::sendEvent(f.StatusBar1, &help);
    EXPECT_EQ(QToolTip::text(), whole);
    // Hidden so this tip cannot be seen by the check below.
    QToolTip::hideText();

    // A text that fits is drawn whole, and needs no hint.
    f.StatusBar1->SetPanelText(0, QStringLiteral("Ultimo comando - Consultar estado"));
    EXPECT_EQ(f.StatusBar1->ShownPanelText(0), "Ultimo comando - Consultar estado");
    QApplication::sendEvent(f.StatusBar1, &help);
    // Waits up to two seconds for no tip to be visible, since a text that fits gets none.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(ShellTest, StatusBarDoubleClickAreas)
{
    TMainForm& f = Form();
    // Panel 0's width is where panel 1 starts.
    const int w = f.StatusBar1->PanelWidth(0);
    auto* dialogs = dynamic_cast<TQtFPDialogs*>(f.FPOrvex->Dialogs());
    ASSERT_NE(dialogs, nullptr);

    // Panel 0: nothing.
    QTest::mouseDClick(f.StatusBar1, Qt::LeftButton, {}, QPoint(w - 5, 5));
    // A double-click five pixels inside panel 0's right edge opens no modal and no monitor.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(dialogs->StatusMonitor() && dialogs->StatusMonitor()->isVisible());

    // Panel 1: the profile list, through the action.
    bool popup = false;
    // The hook records whether the modal that opens is the profile selection form.
    OnNextModal([&](QWidget& modal) { popup = qobject_cast<TSelProfileForm*>(&modal) != nullptr; });
    // The x position is set directly and the handler called, with no mouse event; w + 10 falls in
    // panel 1.
    f.StatusMouseX = w + 10;
    f.StatusBar1DblClick();
    EXPECT_TRUE(popup);
    EXPECT_FALSE(dialogs->StatusMonitor() && dialogs->StatusMonitor()->isVisible());

    // Panel 2: the status monitor.
    f.StatusMouseX = w + 150;
    f.StatusBar1DblClick();
    ASSERT_NE(dialogs->StatusMonitor(), nullptr);
    EXPECT_TRUE(dialogs->StatusMonitor()->isVisible());
}

// A desktop without a file manager cannot open the folder of the file the
// panel names (the offscreen platform opens none): the panel keeps the path,
// and a box says what failed, shows the path and copies it on request.
TEST_F(ShellTest, AFolderTheDesktopCannotOpenLeavesThePathInSightAndSaysSoInABox)
{
    TMainForm& f = Form();
    f.activateWindow();
    // The window is made active, and the test waits for that, before the double-click that opens
    // the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QString file = home.Path("diagnosticos/A123_20240515_1030.xml");
    f.ShowFileWritten(QStringLiteral("Testeo completo guardado en"), file);
    const QString named = f.StatusBar1->PanelText(0);
    // Cleared so only the box's copy button can put the path there.
    QGuiApplication::clipboard()->clear();

    QString text, details, boxName;
    OnNextModal([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (!box)
            return;
        boxName = box->objectName();
        text = box->text();
        details = box->informativeText();
        // The copy button is clicked from inside the hook, while the box is still open.
        if (auto* copy = box->findChild<QPushButton*>(QStringLiteral("btnCopyWrittenPath")))
            QTest::mouseClick(copy, Qt::LeftButton);
    });
    QTest::mouseDClick(f.StatusBar1, Qt::LeftButton, {}, f.StatusBar1->PanelRect(0).center());

    EXPECT_EQ(boxName, "FolderNotOpenedBox");
    // The box names the folder, with native separators, and says no file manager is there.
    EXPECT_EQ(text, "No se pudo abrir la carpeta " + QDir::toNativeSeparators(home.Path("diagnosticos")) +
                        ": este escritorio no tiene un programa que abra carpetas (un administrador de archivos).");
    // The details give the full path of the file itself.
    EXPECT_EQ(details, "El archivo está en:\n" + QDir::toNativeSeparators(file));
    EXPECT_EQ(f.StatusBar1->PanelText(0), named) << "the path stays in sight";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(file));
}

TEST_F(ShellTest, ConfigAndCloseActionsFollowThePortState)
{
    TMainForm& f = Form();
    // Without an open port, configuration is enabled and closing is not.
    f.ActionManager1->RunUpdates();
    EXPECT_TRUE(f.ActionManager1->Action("actFPConfig")->isEnabled());
    EXPECT_FALSE(f.ActionManager1->Action("actFPClose")->isEnabled());
}

TEST_F(ShellTest, AFailedOpenShowsTheErrorBoxAndLeavesTheWindowUsable)
{
    TMainForm& f = Form();
    QString boxText;
    QString boxTitle;
    // Starts true, so a box that never opens fails the check.
    bool busyDuringBox = true;
    OnNextModal([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            boxText = box->text();
            boxTitle = box->windowTitle();
        }
        // Checked while the box is shown: the gate must already be released and the tabs enabled.
        busyDuringBox = f.ActionManager1->ActionBusy() || !f.PageControl1->isEnabled();
    });
    f.ActionManager1->Action("actFPGetSts")->trigger();
    EXPECT_FALSE(boxText.isEmpty());
    EXPECT_EQ(boxTitle, "KELT");
    EXPECT_FALSE(busyDuringBox);
    EXPECT_TRUE(f.PageControl1->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The failed open leaves the port closed.
    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Close);
}

TEST_F(ShellTest, AboutBoxShowsTheProgramsVersionInformation)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.ProductName->text(), "KELT");
    // KELT_EXPECTED_VERSION comes from the build; the company name must match the version
    // information's CompanyName entry.
    EXPECT_EQ(box.Version->text(), KELT_EXPECTED_VERSION);
    EXPECT_EQ(box.CompanyName->text(), VersionInfoValue("CompanyName"));
    EXPECT_FALSE(box.Copyright->text().isEmpty());
    EXPECT_TRUE(box.OKButton->isDefault());
    // The version information has no Comments entry.
    EXPECT_TRUE(VersionInfoValue("Comments").isEmpty());
}

TEST_F(ShellTest, AboutBoxIsAFixedDialogInTheMiddleOfTheScreen)
{
    TMainForm& f = Form();
    // The main window is moved first, so the check is against the centre of the screen's available
    // area.
    f.move(300, 250);
    QApplication::processEvents();
    bool about = false;
    QPoint centre;
    Qt::WindowFlags flags;
    OnNextModal([&](QWidget& modal) {
        about = qobject_cast<TAboutBox*>(&modal) != nullptr;
        centre = modal.frameGeometry().center();
        flags = modal.windowFlags();
    });
    f.ActionManager1->Action("actHelpAbout")->trigger();
    ASSERT_TRUE(about);
    const QPoint screenCentre = f.screen()->availableGeometry().center();
    // Two pixels of slack, in Manhattan distance, between the box's frame centre and the screen's.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
    // Without the customize hint the window manager adds every button it has.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(ShellTest, ACorruptSettingsFileEndsTheStartUpAndIsLeftAsItWas)
{
    // An unclosed element makes the XML unreadable.
    const QByteArray garbage = "<Settings><Profiles>not closed";
    home.Write(home.SettingsPath(), garbage);
    // Building the window must throw the settings error; reaching FAIL means it did not.
    try {
        TMainForm broken;
        FAIL() << "the start-up went on";
    } catch (const ESettingsError& e) {
        EXPECT_FALSE(e.Text().isEmpty());
    }
    // The file is left byte for byte as it was written.
    EXPECT_EQ(home.Read(home.SettingsPath()), garbage);
}

TEST_F(ShellTest, ClosingTheWindowSavesTheSettings)
{
    TMainForm& f = Form();
    // A fresh home holds no settings file until the window closes.
    EXPECT_FALSE(QFile::exists(home.SettingsPath()));
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(QFile::exists(home.SettingsPath()));
}

} // namespace
} // namespace kelt
