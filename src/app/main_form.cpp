/*
 * Builds the workbench's main window: actions created from a table feed the menus, the tool bar
 * and the pages, and a printer component reports into a three-panel status bar. The constructor's
 * order matters, because menus, tool bar and pages look actions up by name, the component's
 * handlers write into a status bar that must already exist, and UpdateActivePage reads the current
 * profile from Settings. Actions run through TKELTActionManager, which reports busy state, errors
 * and finished runs back here. A close asked for while an action runs waits until that action
 * ends. Dialogs come from globals set by main, or else are created once here.
 */
#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/about_box.h"
#include "app/autoconfig_form.h"
#include "app/block_pass_form.h"
#include "app/preview_form.h"
#include "app/action_manager.h"
#include "app/action_table.h"
#include "app/app_icons.h"
#include "app/debug_log.h"
#include "app/message_pump.h"
#include "app/page_control.h"
#include "app/printer_text.h"
#include "app/select_profile_form.h"
#include "app/settings.h"
#include "app/status_bar.h"
#include "app/traffic_view.h"
#include "app/tabs/config_tab.h"
#include "app/tabs/diagnostic_tab.h"
#include "app/tabs/doc_now_tab.h"
#include "app/tabs/docs_tab.h"
#include "app/tabs/fisc_tab.h"
#include "app/tabs/ht_bottom_bar.h"
#include "app/tabs/line_format.h"
#include "app/tabs/line_tabs.h"
#include "app/tabs/logos_tab.h"
#include "app/tabs/pref_tab.h"
#include "app/tabs/printer_tab.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/qt_fp_dialogs.h"
#include "control/dialogs/sts_mon_dlg.h"
#include "control/mirra_host_control.h"
#include "platform/message_catalog.h"
#include "procedures/printer_steps.h"

namespace kelt {

// Set by main; the destructor clears it only while it still names this window.
TMainForm* MainForm = nullptr;
// While one of these is null, the matching accessor below makes its own copy on first use.
TAboutBox* AboutBox = nullptr;
TSelProfileForm* SelProfileForm = nullptr;
TAutoconfigForm* AutoconfigForm = nullptr;

namespace {

// Panels 1 and 2 of the status bar are 150 pixels each, and panel 0 takes the window width less
// these 300. For example, a window 632 wide gives panel 0 a width of 332.
constexpr int kSidePanelsWidth = 300;

void DigitsOnly(QLineEdit* edit)
{
    // Accepts any run of digits, including an empty text. The validator is parented to the edit
    // and is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    // 1. The window and its controls.
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("KELT"));
    // Actions must exist first, because menus, tool bar and pages look them up by name.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreatePages();
    CreateStatusBar();
    // This first fit is made before the component and the settings exist. It is repeated at the
    // end, once the pages hold their content.
    FitToLayout();

    // 2, 3. The hint handler is the StatusTip event (see event()).
    FPSerialNumber.clear();

    // 4. The printer component.
    CreateComponent();
    InstallTrafficView(*this, *FPOrvex);
    // 5.
    RepaintStatusBar();

    // 7, 8.
    DigitsOnly(tabFisc->edtFiscDataPVNum);
    DigitsOnly(tabFisc->edtFiscTFMaxAmount);
    DigitsOnly(tabDocs->edtDocsFromZ);
    DigitsOnly(tabDocs->edtDocsToZ);
    tabDocs->edtDocsFromZ->setText(QStringLiteral("1"));
    tabDocs->edtDocsToZ->setText(QStringLiteral("9999"));
    tabDocs->edtDocsFromDate->setDate(QDate::currentDate());
    tabDocs->edtDocsToDate->setDate(QDate::currentDate());

    // 9.
    PageControl1->setTabVisible(PageControl1->indexOf(tabJnlNow), false);
    PageControl1->setTabVisible(PageControl1->indexOf(tabDocNow), false);

    // 10.
    for (QLineEdit* edit : tabHTs->edtHTHeader)
        HTLineEdits.append(edit);
    for (QLineEdit* edit : tabHTs->edtHTTrailer)
        HTLineEdits.append(edit);
    for (QLineEdit* edit : tabShopLns->Lines)
        ShopLineEdits.append(edit);
    FillingControls = false;
    CreateFormatButtons();

    // 11. Throws when Settings.xml cannot be read: the start-up ends there.
    Settings = new TKELTSettings(this);
    Settings->InitSettings(TKELTSettings::DefaultSettingsPath());

    // 13. The component speaks Spanish.
    SelectLanguage("es");
    FPOrvex->Retranslate();

    // The pages that talk to the printer install their handlers.
    HTLineFormat = new THTLineFormat(*this);
    for (QLineEdit* edit : HTLineEdits)
        HTLineFormat->Watch(edit, true);
    for (QLineEdit* edit : ShopLineEdits)
        HTLineFormat->Watch(edit, true);
    // Only pages that are TKELTPage get bound; the plain QWidget pages are skipped.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (auto* page = qobject_cast<TKELTPage*>(PageControl1->widget(i)))
            page->Bind(*this);
    pnlHTBottom->Bind(*this);
    // Both preview buttons open the same quick view.
    for (QPushButton* preview : {pnlHTBottom->btnHTPreview, tabPref->BitBtn9})
        connect(preview, &QPushButton::clicked, this, [this] { btnFiscQuickviewClick(); });

    // 14.
    CurrentLineEdit = nullptr;
    // Selects the first configuration when the combo has any; an empty combo is left alone.
    if (pnlHTBottom->cmbHTConfig->count() > 0)
        pnlHTBottom->cmbHTConfig->setCurrentIndex(0);

    // 15, 16.
    UpdateActivePage();
    PageControl1->setTabVisible(PageControl1->indexOf(tabDisplay), false);

    // 17. From here on only the update handlers change enabled states.
    for (QAction* action : ActionManager1->Actions())
        if (TKELTActionManager::Name(*action) != QLatin1String("FileExit1"))
            action->setEnabled(true);

    // 18.
    LogoSent = false;
    BaudChangeAllowed = false;

    // Second fit: the pages now hold their content, so their size hints are final.
    FitToLayout();
}

void TMainForm::FitToLayout()
{
    // Room for the window's frame and title bar, which the window manager adds.
    const QSize frame(16, 48);
    const QScreen* where = screen();
    // For example, an available area of 1920 by 1080 leaves 1904 by 1032 of room. With no screen,
    // the room is unbounded.
    FitInto(where ? where->availableGeometry().size() - frame : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TMainForm::FitInto(const QSize& room)
{
    // The classic client area, grown to show every page whole where the room
    // allows; the tab rows wrap by the width, so the height follows it. On a
    // smaller screen the pages scroll.
    const int bars = menuBar()->sizeHint().height() + ToolBar->sizeHint().height() + StatusBar1->sizeHint().height();
    // Each pass grows the size toward the layout's wanted size, capped by the room but never below
    // the minimum. With 60 pixels of bars, the first guess is 632 by 506. If the pages then want
    // 700 by 520, the second pass resizes to that, and the loop stops once a pass leaves the size
    // unchanged. Three passes bound it, because wrapping tab rows change the height after each
    // resize.
    QSize size(632, 446 + bars);
    for (int pass = 0; pass < 3; ++pass) {
        resize(size);
        // Activating the layout recomputes the size hints for the width just set, since the
        // wrapped tab rows depend on it.
        layout()->activate();
        const QSize needed = size.expandedTo(sizeHint()).boundedTo(room).expandedTo(minimumSizeHint());
        if (needed == size)
            break;
        size = needed;
    }
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Centred once it has its final size, on the screen it opens on.
    if (centred_)
        return;
    // Set before moving, so any later show keeps the place the user gave the window.
    centred_ = true;
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

TMainForm::~TMainForm()
{
    qCDebug(lcKeltDebug, "str: ~TMainForm()");
    delete Settings;
    Settings = nullptr;
    HTLineEdits.clear();
    ShopLineEdits.clear();
    FormatButtons.clear();
    qCDebug(lcKeltDebug, "end: ~TMainForm()");
    // The component goes before the window it posts to.
    if (pump_)
        pump_->Detach();
    steps_.reset();
    FPOrvex.reset();
    // Cleared only when the global still names this window.
    if (MainForm == this)
        MainForm = nullptr;
}

// ---- Construction ------------------------------------------------------------

void TMainForm::CreateActions()
{
    ActionManager1 = new TKELTActionManager(this);
    ActionManager1->setObjectName(QStringLiteral("ActionManager1"));
    // Every table entry first gets a handler that does nothing; the ones this window answers are
    // replaced by the handler table below.
    for (const TActionDef& def : MainActionTable()) {
        // Actions of tabs still to come run through the gate and do nothing.
        ActionManager1->Add(QString::fromUtf8(def.name), QString::fromUtf8(def.category),
                            QString::fromUtf8(def.caption), QString::fromUtf8(def.hint), [] {});
    }
    // The platform's exit action has no handler of its own: it closes the window.
    ActionManager1->SetExecute(QStringLiteral("FileExit1"), {});
    // Answers only FileExit1, by closing the window, so exiting goes through closeEvent and its
    // save on exit.
    ActionManager1->OnBuiltIn = [this](QAction& action) {
        if (TKELTActionManager::Name(action) == QLatin1String("FileExit1"))
            close();
    };
    ActionManager1->OnBusyChanged = [this](bool busy) { SetBusy(busy); };
    ActionManager1->OnError = [this](const QString& text) { ShowError(text); };
    // A close asked for during an action (see closeEvent) is retried here once the action ends. It
    // is queued, so close runs from the event loop after this signal has returned.
    connect(ActionManager1, &TKELTActionManager::ActionFinished, this, [this] {
        if (closePending_) {
            closePending_ = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });

    struct Handler {
        const char* name;
        void (TMainForm::*execute)();
    };
    // Member-function pointers keyed by action name. Each lambda captures its own pointer, so one
    // loop installs all ten handlers.
    static constexpr Handler handlers[] = {
        {"actSelectProfile", &TMainForm::actSelectProfileExecute},
        {"actViewFPForm", &TMainForm::actViewFPFormExecute},
        {"actViewBench", &TMainForm::actViewBenchExecute},
        {"actFPGetSts", &TMainForm::actFPGetStsExecute},
        {"actFPSync", &TMainForm::actFPSyncExecute},
        {"actFPAutoconfig", &TMainForm::actFPAutoconfigExecute},
        {"actFPConfig", &TMainForm::actFPConfigExecute},
        {"actFPClose", &TMainForm::actFPCloseExecute},
        {"actOptions", &TMainForm::actOptionsExecute},
        {"actHelpAbout", &TMainForm::actHelpAboutExecute},
    };
    for (const Handler& h : handlers)
        ActionManager1->SetExecute(QString::fromLatin1(h.name), [this, fn = h.execute] { (this->*fn)(); });
    // One update handler serves both actions and tells them apart by name.
    const auto closeUpdate = [this](QAction& action) { actFPCloseUpdate(action); };
    ActionManager1->SetUpdate(QStringLiteral("actFPConfig"), closeUpdate);
    ActionManager1->SetUpdate(QStringLiteral("actFPClose"), closeUpdate);

    struct IconOf {
        const char* name;
        TActionIcon icon;
    };
    static constexpr IconOf icons[] = {
        {"actSelectProfile", TActionIcon::Profile}, {"actViewFPForm", TActionIcon::Printer},
        {"actFPGetSts", TActionIcon::Status},       {"actOptions", TActionIcon::Options},
        {"actFPClose", TActionIcon::ClosePort},     {"actFPSync", TActionIcon::Sync},
        {"actDocsSmpTck", TActionIcon::Ticket},     {"actDocsDNF", TActionIcon::NonFiscal},
        {"actDocsXReport", TActionIcon::XReport},   {"actDocsZClose", TActionIcon::ZClose},
        {"FileExit1", TActionIcon::Exit},
    };
    // Action's result is used without a check, so every name listed here must be in the action
    // table.
    for (const IconOf& entry : icons)
        ActionManager1->Action(QString::fromLatin1(entry.name))->setIcon(ActionIcon(entry.icon));
}

namespace {

// A menu entry with a caption of its own that runs an action.
QAction* MenuEntry(QMenu* menu, QAction* target, const QString& caption)
{
    // A separate QAction lets the menu carry its own caption while the tool bar keeps the
    // action's. Triggering the entry triggers the target, so the same handler and enabled state
    // apply.
    auto* entry = new QAction(caption, menu);
    // The object name is the target's with an mnu prefix, for example mnuactFPGetSts.
    entry->setObjectName(QStringLiteral("mnu") + target->objectName());
    entry->setIcon(target->icon());
    auto follow = [entry, target] {
        entry->setEnabled(target->isEnabled());
        entry->setStatusTip(target->statusTip());
        entry->setToolTip(target->toolTip());
    };
    // Copies the current state once, since changed only fires for later changes.
    follow();
    QObject::connect(target, &QAction::changed, entry, follow);
    QObject::connect(entry, &QAction::triggered, target, [target] { target->trigger(); });
    menu->addAction(entry);
    return entry;
}

} // namespace

void TMainForm::CreateMenus()
{
    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    auto act = [this](const char* name) { return ActionManager1->Action(QString::fromLatin1(name)); };

    QMenu* file = bar->addMenu(QStringLiteral("&Archivo"));
    // Actions added directly show their own caption; MenuEntry gives an entry with a caption used
    // only in that menu.
    file->addAction(act("actSelectProfile"));
    file->addSeparator();
    file->addAction(act("FileExit1"));

    QMenu* view = bar->addMenu(QStringLiteral("&Ver"));
    view->setObjectName(QStringLiteral("mnuView"));
    view->addAction(act("actViewFPForm"));
    view->addAction(act("actViewBench"));
    MenuEntry(view, act("actFPGetSts"), QStringLiteral("&Estado"));

    QMenu* diag = bar->addMenu(QStringLiteral("&Diagnostico"));
    MenuEntry(diag, act("actDiagFullTest"), QStringLiteral("&TESTEO COMPLETO"));
    diag->addSeparator();
    MenuEntry(diag, act("actDiagGetErrors"), QStringLiteral("&Errores"));
    MenuEntry(diag, act("actDiagPrtMech"), QStringLiteral("&Diag. Mecanismo"));
    MenuEntry(diag, act("actDiagRippleTest"), QStringLiteral("&Ripple Test"));
    MenuEntry(diag, act("actDiagGetFiscChars"), QStringLiteral("&Carac. fiscales"));
    MenuEntry(diag, act("actDiagGetDebugInfo"), QStringLiteral("&Info. de debug"));
    MenuEntry(diag, act("actDiagGetBlockInfo"), QStringLiteral("I&nfo. de bloqueo"));
    MenuEntry(diag, act("actDiagGetEvents"), QStringLiteral("E&ventos"));
    // The diagnostic menu is built but hidden, so its entries still follow their actions' state.
    diag->menuAction()->setVisible(false);

    QMenu* docs = bar->addMenu(QStringLiteral("D&ocumentos"));
    MenuEntry(docs, act("actDocsSmpTck"), QStringLiteral("&Tique"));
    MenuEntry(docs, act("actDocsDNF"), QStringLiteral("&Documento no fiscal"));
    MenuEntry(docs, act("actDocsZClose"), QStringLiteral("&Cierre Z"));
    MenuEntry(docs, act("actDocsXReport"), QStringLiteral("In&forme X"));

    QMenu* logos = bar->addMenu(QStringLiteral("&Logos"));
    MenuEntry(logos, act("actLogosTestSel"), QStringLiteral("&Probar"));
    MenuEntry(logos, act("actLogosTestAll"), QStringLiteral("&Eliminar"));

    QMenu* printer = bar->addMenu(QStringLiteral("&Impresora"));
    static constexpr std::pair<const char*, const char*> printerEntries[] = {
        {"actPrtRollLF", "&Avanzar papel rollo"},
        {"actPrtCutPaper", "&Cortar papel"},
        {"actPrtLoadSlip", "Ca&rgar papel slip"},
        {"actPrtCancelWaitSlip", "Ca&ncelar espera slip"},
        {"actPrtEjectNormSlip", "&Expulsión normal slip"},
        {"actPrtEjectRevSlip", "E&xpulsión reversa slip"},
        {"actPrtSlipLF", "A&vanzar papel slip"},
        {"actPrtLoadValid", "Car&gar papel valid"},
        {"actPrtCancelWaitValid", "Cance&lar espera valid"},
        {"actPrtEjectNormValid", "Ex&pulsión normal valid"},
        {"actPrtEjectRevValid", "Exp&ulsión reversa valid"},
        {"actPrtValidLF", "Avan&zar papel valid"},
        {"actPrtOpenCshDrw1", "A&brir cajón de dinero 1"},
        {"actPrtOpenCshDrw2", "Abr&ir cajón de dinero 2"},
    };
    // Captions are read as UTF-8 because of their accented letters.
    for (const auto& [name, caption] : printerEntries)
        MenuEntry(printer, act(name), QString::fromUtf8(caption));

    QMenu* tools = bar->addMenu(QStringLiteral("Herramien&tas"));
    MenuEntry(tools, act("actFPAutoconfig"), QStringLiteral("&Autoconfigurar IF"));
    tools->addAction(act("actFPConfig"));
    tools->addAction(act("actFPClose"));
    MenuEntry(tools, act("actFPSync"), QStringLiteral("&Sincronizar IF"));
    tools->addSeparator();
    tools->addAction(act("actOptions"));

    QMenu* help = bar->addMenu(QStringLiteral("A&yuda"));
    MenuEntry(help, act("actHelpAbout"), QStringLiteral("&Acerca de..."));
}

void TMainForm::CreateToolBar()
{
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto add = [this](const char* name) { ToolBar->addAction(ActionManager1->Action(QString::fromLatin1(name))); };
    add("actSelectProfile");
    ToolBar->addSeparator();
    for (const char* name : {"actViewFPForm", "actFPGetSts", "actOptions", "actFPClose", "actFPSync"})
        add(name);
    ToolBar->addSeparator();
    for (const char* name : {"actDocsSmpTck", "actDocsDNF", "actDocsXReport", "actDocsZClose"})
        add(name);
    ToolBar->addSeparator();
    add("FileExit1");
}

void TMainForm::CreatePages()
{
    PageControl1 = new TKELTPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    TKELTActionManager& actions = *ActionManager1;

    // Pages that run actions get the manager. The header and shop-lines pages and the two plain
    // pages do not.
    tabDiagnostic = new TDiagnosticTab(actions, PageControl1);
    tabDocs = new TDocsTab(actions, PageControl1);
    tabDocNow = new TDocNowTab(actions, PageControl1);
    tabJnlNow = new QWidget(PageControl1);
    tabJnlNow->setObjectName(QStringLiteral("tabJnlNow"));
    tabLogos = new TLogosTab(actions, PageControl1);
    tabHTs = new THTsTab(PageControl1);
    tabShopLns = new TShopLnsTab(PageControl1);
    tabFisc = new TFiscTab(actions, PageControl1);
    tabPrinter = new TPrinterTab(actions, PageControl1);
    tabDisplay = new QWidget(PageControl1);
    tabDisplay->setObjectName(QStringLiteral("tabDisplay"));
    tabConfig = new TConfigTab(actions, PageControl1);
    tabPref = new TPrefTab(actions, PageControl1);
    // The bottom bar starts in the header page's slot. UpdateActivePage moves it to the shop-lines
    // page when that page is shown.
    pnlHTBottom = new THTBottomBar(actions, tabHTs);
    tabHTs->BottomSlot->addWidget(pnlHTBottom);

    struct Page {
        QWidget* page;
        const char* caption;
        const char* hint;
    };
    const Page pages[] = {
        {tabDiagnostic, "Diagnóstico", "Diagnostico"},
        {tabDocs, "Documentos", "Documentos ejemplo"},
        {tabDocNow, "Documento en progreso", ""},
        {tabJnlNow, "Jornada actual", "Jornada actual"},
        {tabLogos, "Logos del usuario", "Logos del usuario"},
        {tabHTs, "Encabezados y colas", "Configuración de encabezados y colas"},
        {tabShopLns, "Líneas de establecimiento", ""},
        {tabFisc, "Fiscalización", "Fiscalización"},
        {tabPrinter, "Impresora", "Impresora"},
        {tabDisplay, "Display", ""},
        {tabConfig, "Configuración", "Configuración de la I.F."},
        {tabPref, "Preferencias", ""},
    };
    // Tabs are added in table order. An empty hint leaves a tab with no tooltip or status tip.
    // Otherwise one hint text yields both the short tooltip and the long status tip.
    for (const Page& page : pages) {
        const int index = PageControl1->addTab(page.page, QString::fromUtf8(page.caption));
        const QString hint = QString::fromUtf8(page.hint);
        if (!hint.isEmpty()) {
            PageControl1->setTabToolTip(index, TKELTActionManager::ShortHint(hint));
            page.page->setStatusTip(TKELTActionManager::LongHint(hint));
        }
    }
    PageControl1->setCurrentWidget(tabDiagnostic);
    // Connected only after the tabs are added and the current page is set, so building the pages
    // triggers no page change.
    connect(PageControl1, &TKELTPageControl::currentChanged, this, [this] { PageControl1Change(); });
}

void TMainForm::CreateStatusBar()
{
    StatusBar1 = new TKELTStatusBar(this);
    setStatusBar(StatusBar1);
    // This width uses the window size before FitToLayout; resizeEvent keeps it current afterwards.
    StatusBar1->SetPanelWidth(0, std::max(0, width() - kSidePanelsWidth));
    StatusBar1->SetPanelWidth(1, 150);
    StatusBar1->SetPanelWidth(2, 150);
    StatusBar1->OnDrawPanel = [this](QPainter& painter, int panel, const QRect& rect) {
        StatusBar1DrawPanel(painter, panel, rect);
    };
    // The last x position is kept because StatusBar1DblClick needs it to tell which panel was
    // clicked.
    StatusBar1->OnMouseMove = [this](int x) { StatusMouseX = x; };
    StatusBar1->OnDblClick = [this] { StatusBar1DblClick(); };
    StatusBar1->OnContextMenu = [this](int panel, const QPoint& at) { StatusBar1ContextMenu(panel, at); };
}

void TMainForm::CreateFormatButtons()
{
    struct Format {
        const char* name;
        const char* text;
        const char* hint;
    };
    static constexpr Format formats[] = {
        {"btnHTBold", "E", "Enfatizado"},       {"btnHTUnderscore", "S", "Subrayado"},
        {"btnHTDblWidth", "W", "Doble ancho"},  {"btnHTDbleHeight", "H", "Doble alto"},
        {"btnHTInvert", "I", "Invertir"},       {"btnHTColor", "C", "Color"},
    };
    // The cast relies on pnlHTTop having a box layout.
    auto* layout = static_cast<QBoxLayout*>(tabHTs->pnlHTTop->layout());
    for (const Format& format : formats) {
        auto* button = new QToolButton(tabHTs->pnlHTTop);
        button->setObjectName(QString::fromLatin1(format.name));
        button->setText(QString::fromLatin1(format.text));
        button->setToolTip(QString::fromUtf8(format.hint));
        button->setStatusTip(button->toolTip());
        button->setCheckable(true);
        // The caret stays in the line edit the button acts on.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(24, 22);
        // Each button is inserted at the count placed so far, so the six buttons take the layout's
        // first slots in table order.
        layout->insertWidget(static_cast<int>(FormatButtons.size()), button);
        FormatButtons.append(button);
    }
    // Each face shows its attribute.
    QFont bold = FormatButtons[0]->font();
    bold.setBold(true);
    FormatButtons[0]->setFont(bold);
    QFont underline = FormatButtons[1]->font();
    underline.setUnderline(true);
    FormatButtons[1]->setFont(underline);
    FormatButtons[5]->setStyleSheet(QStringLiteral("QToolButton { color: red; }"));
}

void TMainForm::CreateComponent()
{
    FPOrvex = std::make_unique<TFPMirraHostControl>();
    FPOrvex->SetSyncMode(true);
    FPOrvex->SetCutPaper(true);
    FPOrvex->SetPrtHdsTrs(true);
    InstallQtDialogs(*FPOrvex, this);
    // The pump writes its messages into panel 0.
    pump_ = std::make_unique<TQtMessagePump>(*FPOrvex, nullptr, [this](const QString& text) { StatusBar1->SetPanelText(0, text); });
    steps_ = std::make_unique<TPrinterSteps>(*FPOrvex);
    steps_->OnStatusText = [this](const std::string& text) { StatusBar1->SetPanelText(0, FromComponentMessage(text)); };
    // A printer failure found by the steps opens the status monitor.
    steps_->OnPrinterFailure = [this] { FPOrvex->OpenStatusMonDialog(); };

    // Open, close, final-answer and command events repaint, so panel 2 redraws from the
    // component's current icon state.
    FPOrvex->OnOpen = [this](TFPCustomControl&) { RepaintStatusBar(); };
    FPOrvex->OnClose = [this](TFPCustomControl&) { RepaintStatusBar(); };
    FPOrvex->OnError = [this](TFPCustomControl& sender) {
        StatusBar1->SetPanelText(0, FromComponentMessage(sender.GetLastErrorMsg()));
        RepaintStatusBar();
    };
    FPOrvex->OnFinalAnswer = [this](TFPCustomControl&) { RepaintStatusBar(); };
    FPOrvex->OnSendCommand = [this](TFPCustomControl&, const std::string&) {
        StatusBar1->SetPanelText(0, QStringLiteral("Enviando comando"));
        RepaintStatusBar();
    };
    FPOrvex->OnLogWriteError = [this](TFPCustomControl&, const std::string& reason) {
        StatusBar1->SetPanelText(0, FromComponentMessage(reason));
    };

    FPOrvex->SetLogFile("KELT_FP.log", false);
    FPOrvex->SetLogHostPort(true);
    // Panel 0 reports only when the log port could not be turned on.
    if (!FPOrvex->LogHostPort())
        StatusBar1->SetPanelText(0, FromComponentMessage(FPOrvex->GetLastErrorMsg()));

    // The status monitor keeps the printer panel's picture; it blinks there too.
    if (auto* dialogs = dynamic_cast<TQtFPDialogs*>(FPOrvex->Dialogs())) {
        dialogs->EnsureStatusMonitor();
        if (TStsMonDlg* monitor = dialogs->StatusMonitor())
            connect(monitor, &TStsMonDlg::IconStateChanged, StatusBar1, [this] { RepaintStatusBar(); });
    }
    CreateDevicePresence();
}

// ---- Helpers ------------------------------------------------------------------

void TMainForm::PumpMessages()
{
    pump_->Pump();
}

void TMainForm::OpenFPPort()
{
    steps_->OpenFPPort();
}

bool TMainForm::CheckAnswer(bool result, bool quiet)
{
    return steps_->CheckAnswer(result, quiet);
}

bool TMainForm::SyncFP()
{
    return steps_->SyncFP();
}

void TMainForm::UpdateActivePage()
{
    // The bottom bar follows whichever of the header and shop-lines pages is shown. The format
    // buttons go to the header top panel or the fiscal top panel. On any other page both stay
    // where they last were.
    QWidget* page = PageControl1->currentWidget();
    QWidget* home = nullptr;
    if (page == tabHTs) {
        tabHTs->BottomSlot->addWidget(pnlHTBottom);
        home = tabHTs->pnlHTTop;
    } else if (page == tabShopLns) {
        tabShopLns->BottomSlot->addWidget(pnlHTBottom);
    } else if (page == tabFisc) {
        home = tabFisc->pnlFiscTop;
    }
    if (home) {
        auto* layout = static_cast<QBoxLayout*>(home->layout());
        for (int i = 0; i < FormatButtons.size(); ++i) {
            FormatButtons[i]->setParent(home);
            // Inserting at i keeps the six buttons ahead of the panel's own widgets and in their
            // order.
            layout->insertWidget(i, FormatButtons[i]);
            // Shown again, because reparenting a widget in Qt leaves it hidden.
            FormatButtons[i]->show();
        }
    }
    pnlHTBottom->show();
    if (auto* active = qobject_cast<TKELTPage*>(page))
        active->PageActivated();
    // Panel 1 shows the current profile; this call is how a profile change reaches the status bar.
    StatusBar1->SetPanelText(1, Settings->CurrentProfile().Name);
}

void TMainForm::RepaintStatusBar()
{
    StatusBar1->update();
}

void TMainForm::SetBusy(bool busy)
{
    // Override cursors stack in Qt, so each busy call needs a matching not-busy call to restore
    // the cursor.
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PageControl1->setEnabled(false);
    } else {
        PageControl1->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::ShowError(const QString& text)
{
    // Over the status monitor when the failure opened it, so that the box
    // does not bring the main window up in front of the monitor.
    QWidget* owner = this;
    if (auto* dialogs = dynamic_cast<TQtFPDialogs*>(FPOrvex->Dialogs()); dialogs && dialogs->FrontWindow())
        owner = dialogs->FrontWindow();
    // The error's own text first; what to check, when known, below it.
    const qsizetype advice = text.indexOf(QStringLiteral("\n\n"));
    // The text is split at its first blank line. "Port closed", a blank line, then "Check the
    // cable" shows "Port closed" as the message and "Check the cable" as the informative text.
    // With no blank line, the whole text is the message.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("KELT"), advice < 0 ? text : text.left(advice),
                    QMessageBox::Ok, owner);
    if (advice >= 0)
        box.setInformativeText(text.mid(advice + 2));
    box.setObjectName(QStringLiteral("ErrorBox"));
    // Modal: returns only after the user presses OK.
    box.exec();
}

// ---- Status bar -----------------------------------------------------------------

QString TMainForm::IconStateText(int state)
{
    // Twelve texts, indexed by the component's icon state. Any other value reads as Normal.
    static const char* const texts[] = {"Normal",    "Ocupado",       "Procesando", "Offline",
                                        "Error",     "Atencion",      "Slip",       "Entrenamiento",
                                        "Servicio",  "Bloqueado",     "Mem.Fiscal", "Sin papel"};
    if (state < 0 || state >= static_cast<int>(std::size(texts)))
        return QStringLiteral("Normal");
    return QString::fromLatin1(texts[state]);
}

int TMainForm::IconStateImage(int state)
{
    // Indexed by the same twelve states, and several states share an image. A state outside the
    // table shows image 0.
    static constexpr int images[] = {0, 1, 2, 4, 3, 6, 5, 0, 0, 6, 3, 3};
    if (state < 0 || state >= static_cast<int>(std::size(images)))
        return 0;
    return images[state];
}

void TMainForm::StatusBar1DrawPanel(QPainter& painter, int panel, const QRect& rect)
{
    // Centres a 16-pixel icon vertically; a panel 22 pixels high puts it 3 pixels below the top.
    const int top = rect.top() + (rect.height() - 16) / 2;
    if (panel == 1) {
        painter.drawPixmap(rect.left(), top, ActionIcon(TActionIcon::Profile).pixmap(16, 16));
        // The text starts 20 pixels in, past the 16-pixel icon.
        painter.drawText(QRect(rect.left() + 20, rect.top(), rect.width() - 20, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, StatusBar1->PanelText(1));
    } else if (panel == 2) {
        // With no component the panel shows state 3, which IconStateText names Offline.
        const int state = FPOrvex ? FPOrvex->GetIconState() : 3;
        painter.drawPixmap(rect.left(), top, FPIcon(IconStateImage(state)));
        painter.drawText(QRect(rect.left() + 30, rect.top(), rect.width() - 30, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, IconStateText(state));
    }
}

void TMainForm::StatusBar1DblClick()
{
    // Panels run left to right: below w is the message panel, the next 150 pixels are the profile
    // panel, and the rest is the printer panel. With a 900-wide window w is 600, so a double click
    // at x 650 selects a profile.
    const int w = StatusBar1->PanelWidth(0);
    if (StatusMouseX < w) {
        // The message panel only acts when it names a file that was written.
        if (MessagePanelNamesWrittenFile())
            OpenWrittenFileFolder();
        return;
    }
    if (StatusMouseX < w + 150) {
        // Triggered as an action, so it does nothing while the action is disabled.
        ActionManager1->Action(QStringLiteral("actSelectProfile"))->trigger();
        return;
    }
    // Not an action: it opens the status monitor even during a command.
    actViewFPFormExecute();
}

void TMainForm::ShowHint(const QString& hint)
{
    // Leaving a hinted control (or a window opening under the mouse) sends an
    // empty hint: it clears a hint, but a command's outcome shown since stays.
    if (hint.isEmpty() && StatusBar1->PanelText(0) != shownHint_)
        return;
    // Remembered so that a later empty hint can tell this text apart from a command's outcome
    // written since.
    shownHint_ = hint;
    StatusBar1->SetPanelText(0, hint);
}

// ---- Shell handlers --------------------------------------------------------------

TSelProfileForm* TMainForm::SelProfilePopup()
{
    // Prefers the form created by main. Otherwise one is made on first use, parented to this
    // window, and reused on later calls; the same pattern holds for the other dialog accessors
    // below.
    if (SelProfileForm)
        return SelProfileForm;
    if (!ownSelProfile_)
        ownSelProfile_ = new TSelProfileForm(this);
    return ownSelProfile_;
}

TBlockPassForm& TMainForm::BlockPassDialog()
{
    TBlockPassForm* dialog = BlockPassForm;
    if (!dialog) {
        if (!ownBlockPass_)
            ownBlockPass_ = new TBlockPassForm(this);
        dialog = ownBlockPass_;
    }
    // Set on every call. The lambda reads Settings when the dialog asks for the hash, so a
    // password changed since is seen.
    dialog->PasswordHash = [this] { return Settings->BlockPasswordHash.toStdString(); };
    return *dialog;
}

TPreviewForm& TMainForm::PreviewDialog()
{
    if (PreviewForm)
        return *PreviewForm;
    if (!ownPreview_)
        ownPreview_ = new TPreviewForm(this);
    return *ownPreview_;
}

void TMainForm::btnFiscQuickviewClick()
{
    PreviewDialog().ShowPreview(*this);
}

TAboutBox* TMainForm::AboutBoxForm()
{
    if (AboutBox)
        return AboutBox;
    if (!ownAboutBox_)
        ownAboutBox_ = new TAboutBox(this);
    return ownAboutBox_;
}

TAutoconfigForm* TMainForm::AutoconfigDialog()
{
    if (AutoconfigForm)
        return AutoconfigForm;
    if (!ownAutoconfig_)
        ownAutoconfig_ = new TAutoconfigForm(this);
    return ownAutoconfig_;
}

void TMainForm::actSelectProfileExecute()
{
    // Only an accepted choice refreshes the page and the profile name in panel 1.
    if (SelProfilePopup()->Execute(*Settings, geometry(), StatusBar1->height(), StatusBar1->PanelWidth(0)) ==
        QDialog::Accepted)
        UpdateActivePage();
}

void TMainForm::actViewFPFormExecute()
{
    FPOrvex->OpenStatusMonDialog();
}

void TMainForm::actFPGetStsExecute()
{
    // Opens the port first; the status command's result then goes to CheckAnswer with quiet off.
    OpenFPPort();
    CheckAnswer(FPOrvex->CmdGetStatus(), false);
}

void TMainForm::actFPSyncExecute()
{
    SyncFP();
}

void TMainForm::actFPConfigExecute()
{
    // Another port or device: a printer that went away before is no longer the point.
    if (FPOrvex->OpenConfigDialog()) {
        // Only when the dialog returns true is the record of an earlier disappearance forgotten
        // and the presence shown afresh.
        presence_.Forget();
        ShowPrinterPresence();
    }
}

void TMainForm::actFPCloseExecute()
{
    // Nothing to do on a closed port. Otherwise the component is purged before the port closes.
    if (FPOrvex->State() == EFP_S_Close)
        return;
    FPOrvex->Purge();
    FPOrvex->ClosePort();
}

void TMainForm::actFPCloseUpdate(QAction& action)
{
    // actFPConfig is enabled only while the port is closed, and actFPClose only while it is not.
    const bool closed = FPOrvex->State() == EFP_S_Close;
    if (TKELTActionManager::Name(action) == QLatin1String("actFPConfig"))
        action.setEnabled(closed);
    else
        action.setEnabled(!closed);
}

void TMainForm::actFPAutoconfigExecute()
{
    // Port and baud rate are kept so they can be put back when the dialog is cancelled or the
    // found device does not map.
    const TCommPort port = FPOrvex->CommPort();
    const TBaudRate baud = FPOrvex->BaudRate();
    TAutoconfigForm* dialog = AutoconfigDialog();
    dialog->Candidates = SearchCandidates();
    if (dialog->Execute(*steps_, *pump_) == QDialog::Accepted &&
        MapFoundDevice(dialog->FoundPort, dialog->FoundDevice)) {
        // Adopts the port and baud rate the search found, then opens the port there.
        FPOrvex->SetCommPort(dialog->FoundPort);
        FPOrvex->SetBaudRate(dialog->FoundBaudRate);
        OpenFPPort();
        return;
    }
    FPOrvex->SetCommPort(port);
    FPOrvex->SetBaudRate(baud);
}

void TMainForm::actOptionsExecute()
{
    SettingsResult saved;
    // A cancelled dialog changes nothing here. Once it is accepted, a failed save warns with its
    // text, and a good one names the settings file written.
    if (Settings->ExecuteOptions(&saved) != QDialog::Accepted)
        return;
    UpdateActivePage();
    if (!saved)
        QMessageBox::warning(this, QStringLiteral("KELT"), saved.ErrorText);
    else
        ShowFileWritten(QStringLiteral("Opciones guardadas en"), Settings->SettingsFile);
}

void TMainForm::actHelpAboutExecute()
{
    AboutBoxForm()->exec();
}

void TMainForm::PageControl1Change()
{
    UpdateActivePage();
}

// ---- Window events --------------------------------------------------------------

bool TMainForm::event(QEvent* event)
{
    // Each status tip in the window goes through ShowHint. Returning true keeps QMainWindow from
    // writing the tip to the status bar itself.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Keeps panel 0 filling whatever panels 1 and 2 leave.
    StatusBar1->SetPanelWidth(0, std::max(0, width() - kSidePanelsWidth));
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The running action still needs the window; it closes when the action ends.
    if (ActionManager1->ActionBusy()) {
        // The close is retried by the ActionFinished handler set up in CreateActions.
        closePending_ = true;
        event->ignore();
        return;
    }
    if (!exitSaved_) {
        // Set before saving, so a later close event does not save again.
        exitSaved_ = true;
        const SettingsResult saved = Settings->SaveOnExit();
        if (!saved)
            QMessageBox::warning(this, QStringLiteral("KELT"), saved.ErrorText);
    }
    event->accept();
    // Closing the main window ends the program: the status monitor and any
    // other window left open go with it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
}

} // namespace kelt
