// The status monitor against the emulator: rows and colours from real status
// words, the icon state, the messages of each notification, the buttons by
// port state, the blink, Escape, the language.

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "case_name.h"
#include "control/icon_state.h"
#include "dialogs_fixture.h"

namespace kelt::testing {
namespace {

using StatusMonitor = DialogsTest;

// The monitor does not exist until something asks for it: GetIconState on the control is what
// creates it here, so the check for nullptr has to come before that call.
TEST_F(StatusMonitor, GetIconStateCreatesItHiddenAndOfflineWhileClosed)
{
    EXPECT_EQ(Dialogs().StatusMonitor(), nullptr);
    EXPECT_EQ(Control().GetIconState(), icsOffline);
    ASSERT_NE(Dialogs().StatusMonitor(), nullptr);
    // The monitor is created but not shown, so asking the control for its icon state must not open
    // the window.
    EXPECT_FALSE(Dialogs().StatusMonitor()->isVisible());
    EXPECT_EQ(Dialogs().StatusMonitor()->IconState(), icsOffline);
    EXPECT_EQ(Text("IconText"), "Offline");
}

TEST_F(StatusMonitor, ClosedPortShowsOfflineWhateverTheStatusWordsSay)
{
    Sim().SetPrinterStatus(0x0002);  // receipt roll out of paper
    // With 0x0002 set, one exchange leaves the icon at icsNoPaper, so the status words really were
    // read before the port closes.
    GetStatus();
    EXPECT_EQ(Monitor().IconState(), icsNoPaper);
    // Closing the port overrides the icon whatever the last status words held, while the row texts
    // stay as they were.
    ASSERT_TRUE(Control().ClosePort());
    EXPECT_EQ(Monitor().IconState(), icsOffline);
    EXPECT_EQ(Text("IconText"), "Offline");
    EXPECT_EQ(Text("ReceiptValue"), "NO PAPER") << "the rows keep the last status words";
}

// Zeros before the first answer would read as a blocked printer on line.
TEST_F(StatusMonitor, NoAnswerYetShowsTheModeAndTheLineAsUnknown)
{
    ASSERT_TRUE(Control().OpenPort());
    // Refresh runs with the port open but before any status exchange, so the monitor has no status
    // words yet.
    Monitor().Refresh();
    EXPECT_EQ(Text("ModeValue"), "Unknown");
    EXPECT_EQ(Text("OnlineValue"), "Unknown");
    GetStatus();
    // After one exchange the mode row shows a decoded mode; its exact text depends on the
    // simulator's default fiscal word, so only Unknown is ruled out.
    EXPECT_NE(Text("ModeValue"), "Unknown");
    EXPECT_EQ(Text("OnlineValue"), "Online");
}

TEST_F(StatusMonitor, OpensModelessOnItsOwnCentredOnTheMainForm)
{
    // A visible main form with a known geometry gives the centring check a fixed point to compare
    // against.
    QWidget form;
    form.setGeometry(200, 150, 900, 700);
    form.show();
    // The dialogs take the form as their owner widget; the raw pointer is kept because the
    // unique_ptr moves into the control on the next line.
    auto dialogs = std::make_unique<TQtFPDialogs>(Control(), &form);
    TQtFPDialogs* raw = dialogs.get();
    Control().SetDialogs(std::move(dialogs));
    ASSERT_TRUE(Control().OpenStatusMonDialog());
    TStsMonDlg* monitor = raw->StatusMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_FALSE(monitor->isModal());
    // Centred on the form but with no parent widget: the form only decides where the monitor goes.
    EXPECT_EQ(monitor->parentWidget(), nullptr) << "a taskbar button of its own";
    // A few pixels are allowed between the two frame centres for rounding.
    EXPECT_LE((monitor->frameGeometry().center() - form.frameGeometry().center()).manhattanLength(), 4);
    EXPECT_EQ(monitor->windowTitle(), "ORVEX Fiscal Printer - Status monitor");
    EXPECT_EQ(monitor->findChild<QLabel*>("TitleLabel")->text(), "ORVEX FISCAL PRINTER");
    Control().SetDialogs(nullptr);  // before the form goes
}

// The component opens it after an error: a monitor the user minimized comes back.
TEST_F(StatusMonitor, OpeningBringsBackAMinimizedMonitor)
{
    ASSERT_TRUE(Control().OpenStatusMonDialog());
    TStsMonDlg& monitor = Monitor();
    // The minimized flag is added to the window state, so any other state bits stay.
    monitor.setWindowState(monitor.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(monitor.isMinimized());
    // A second open call on a monitor that is already open is what has to restore it.
    ASSERT_TRUE(Control().OpenStatusMonDialog());
    EXPECT_FALSE(monitor.isMinimized());
    EXPECT_TRUE(monitor.isVisible());
}

// One exchange with the printer in the given condition, and what the rows say.
struct TRowCase {
    // Becomes the suffix of the test's name through the lambda at the end of the instantiation.
    const char* name;
    uint16_t printerStatus;
    uint16_t fiscalStatus;
    uint16_t returnCode;  // forced on the answer when not 0
    // Compared both with IconState and, through IconStateText, with the icon's caption.
    int icon;
    // Each cell gives a label's object name, its text and its tone; labels a case does not list
    // are not checked by that case.
    std::vector<std::tuple<const char*, const char*, TRowTone>> cells;
};

class StatusMonitorRows : public DialogsTest, public ::testing::WithParamInterface<TRowCase> {};

TEST_P(StatusMonitorRows, FollowTheStatusWords)
{
    const TRowCase& c = GetParam();
    // The simulator's words are set before GetStatus, so the one exchange carries them.
    Sim().SetPrinterStatus(c.printerStatus);
    Sim().SetFiscalStatus(c.fiscalStatus);
    // Zero leaves the simulator's own return code on the answer.
    if (c.returnCode != 0)
        Sim().ForceReturnCode(c.returnCode);
    GetStatus();
    EXPECT_EQ(Monitor().IconState(), c.icon);
    // The caption is compared with the text table for the same state rather than a literal, so
    // each case only names the state.
    EXPECT_EQ(Text("IconText"), IconStateText(c.icon));
    for (const auto& [name, text, tone] : c.cells) {
        QLabel* cell = Cell(name);
        // ASSERT ends the case at once if a name in the table matches no label, instead of
        // dereferencing a null cell.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), text) << name;
        // The tone has to be checked apart from the text: CoverIndicator reads "Cover open" both
        // in AllNormal (Dimmed) and in CoverOpen (Caution).
        EXPECT_TRUE(HasTone(cell, tone)) << name << " is not painted as expected";
    }
}

using T = TRowTone;

// AllNormal lists every row and the other cases list only the rows their words change. Indicators
// keep their caption and change only their tone. In RefusedCommand the forced return code 0304
// paints ReturnCodeValue as Alarm while LastErrorValue stays "0000 - Success", so the printer's
// return code and the control's last error are shown apart. DrawerOpen stays icsNormal where
// CoverOpen gives icsWarning.
INSTANTIATE_TEST_SUITE_P(Conditions, StatusMonitorRows, ::testing::Values(
    TRowCase{"AllNormal", 0x0000, 0xC080, 0, icsNormal,
             {{"ModeValue", "Fiscalized", T::Plain}, {"TechModeValue", "Inactive", T::Plain},
              {"FiscalMemoryValue", "Normal", T::Plain}, {"SalesPeriodValue", "Active", T::Plain},
              {"OnlineValue", "Online", T::Plain}, {"PrinterErrorValue", "", T::Plain},
              {"CoverIndicator", "Cover open", T::Dimmed},
              {"CashDrawerIndicator", "Cash-Drawer open", T::Dimmed},
              {"StationValue", "Roll", T::Plain}, {"ReceiptValue", "Normal", T::Plain},
              {"JournalValue", "Normal", T::Plain}, {"SlipValue", "Normal", T::Plain},
              {"SlipLoadSensor", "Start", T::Dimmed}, {"SlipRemoveSensor", "End", T::Dimmed},
              {"SlipValidSensor", "Validation", T::Dimmed},
              {"LastErrorValue", "0000 - Success", T::Plain},
              {"ReturnCodeValue", "0000 - Resultado exitoso", T::Plain}}},
    TRowCase{"Offline", 0x8000, 0xC000, 0, icsWarning, {{"OnlineValue", "OFFLINE", T::Alarm}}},
    TRowCase{"PrinterError", 0x4000, 0xC000, 0, icsWarning,
             {{"OnlineValue", "Online", T::Plain}, {"PrinterErrorValue", "ERROR", T::Alarm}}},
    TRowCase{"CoverOpen", 0x2000, 0xC000, 0, icsWarning, {{"CoverIndicator", "Cover open", T::Caution}}},
    TRowCase{"DrawerOpen", 0x1000, 0xC000, 0, icsNormal,
             {{"CashDrawerIndicator", "Cash-Drawer open", T::Lit}, {"CoverIndicator", "Cover open", T::Dimmed}}},
    TRowCase{"ReceiptNearEnd", 0x0001, 0xC000, 0, icsWarning, {{"ReceiptValue", "Near end", T::Caution}}},
    TRowCase{"ReceiptOut", 0x0002, 0xC000, 0, icsNoPaper, {{"ReceiptValue", "NO PAPER", T::Alarm}}},
    TRowCase{"JournalNearEnd", 0x0004, 0xC000, 0, icsWarning, {{"JournalValue", "Near end", T::Caution}}},
    TRowCase{"JournalOut", 0x0008, 0xC000, 0, icsNoPaper, {{"JournalValue", "NO PAPER", T::Alarm}}},
    TRowCase{"Micr", 0x0600, 0xC000, 0, icsNormal, {{"StationValue", "MICR", T::Plain}}},
    TRowCase{"SlipStation", 0x0200, 0xC000, 0, icsNormal, {{"StationValue", "Slip", T::Plain}}},
    TRowCase{"SlipWaitsAndSensors", 0x0170, 0xC000, 0, icsNormal,
             {{"SlipValue", "Remove wait", T::Plain}, {"SlipLoadSensor", "Start", T::Lit},
              {"SlipRemoveSensor", "End", T::Lit}, {"SlipValidSensor", "Validation", T::Lit}}},
    TRowCase{"BlockedTechFailure", 0x0000, 0x1C00, 0, icsFiscalMem,
             {{"ModeValue", "Blocked", T::Plain}, {"TechModeValue", "Active", T::Caution},
              {"FiscalMemoryValue", "FAILURE", T::Alarm}}},
    TRowCase{"MemoryFull", 0x0000, 0xC800, 0, icsFiscalMem, {{"FiscalMemoryValue", "FULL", T::Alarm}}},
    TRowCase{"MemoryAlmostFull", 0x0000, 0xC400, 0, icsFiscalMem,
             {{"FiscalMemoryValue", "Almost full", T::Caution}}},
    TRowCase{"Blocked", 0x0000, 0x0000, 0, icsBlocked, {{"ModeValue", "Blocked", T::Plain}}},
    TRowCase{"Manufactured", 0x0000, 0x4000, 0, icsTechMode, {{"ModeValue", "Manufactured", T::Plain}}},
    TRowCase{"Training", 0x0000, 0x8000, 0, icsTraining, {{"ModeValue", "Training", T::Plain}}},
    TRowCase{"RefusedCommand", 0x0000, 0xC000, 0x0304, icsError,
             {{"ReturnCodeValue", "0304 - Falta de papel", T::Alarm},
              {"LastErrorValue", "0000 - Success", T::Plain}}}),
    [](const ::testing::TestParamInfo<TRowCase>& info) { return std::string(info.param.name); });

TEST_F(StatusMonitor, HeadsTheGroupsWithTheStatusWordsInHex)
{
    // The word is given in lower-case hex and the title shows it in upper case with four digits,
    // as 2A01.
    Sim().SetPrinterStatus(0x2a01);
    Sim().SetFiscalStatus(0xC080);
    GetStatus();
    EXPECT_EQ(Monitor().findChild<QGroupBox*>("FiscalGroup")->title(), "FISCAL STATUS : C080");
    EXPECT_EQ(Monitor().findChild<QGroupBox*>("PrinterGroup")->title(), "PRINTER STATUS : 2A01");
    // 0001 is the same command code the busy test below gives to the status request.
    EXPECT_TRUE(Text("LastCommandValue").startsWith("0001 - ")) << Text("LastCommandValue").toStdString();
}

TEST_F(StatusMonitor, ShowsTheLinkSettingsAndSyncInTheStatusBar)
{
    Control().SetCommPort(Com12);
    Control().SetBaudRate(br115200);
    // The port stays closed: the panels take their values from the control's settings on Refresh.
    Monitor().Refresh();
    EXPECT_EQ(Text("PortPanel"), "COM 12");
    EXPECT_EQ(Text("BaudPanel"), "115200");
    QLabel* sync = Cell("SyncPanel");
    EXPECT_EQ(sync->text(), "SYNC");
    EXPECT_EQ(sync->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(sync->palette().color(QPalette::WindowText), QColor(Qt::black));

    // Both settings change before a single Refresh, so one refresh has to pick up both.
    Control().SetSyncMode(false);
    Control().SetCommPort(USB);
    Monitor().Refresh();
    EXPECT_EQ(Text("PortPanel"), "USB");
    EXPECT_EQ(sync->frameShadow(), QFrame::Raised);
    EXPECT_EQ(sync->palette().color(QPalette::WindowText), QColor(192, 192, 192));
}

struct TButtons {
    // The enabled state of the three monitor buttons at one moment.
    bool connect, config, getStatus;
};

// Reads the buttons when called, which is why the signal handler below can take a snapshot in the
// middle of a command.
TButtons ButtonsOf(TStsMonDlg& monitor)
{
    return {monitor.ConnectButton()->isEnabled(), monitor.ConfigButton()->isEnabled(),
            monitor.GetStatusButton()->isEnabled()};
}

// The when text names the step in any failure message.
void ExpectButtons(const TButtons& seen, const TButtons& expected, const char* when)
{
    EXPECT_EQ(seen.connect, expected.connect) << when;
    EXPECT_EQ(seen.config, expected.config) << when;
    EXPECT_EQ(seen.getStatus, expected.getStatus) << when;
}

TEST_F(StatusMonitor, ButtonsFollowThePortState)
{
    TStsMonDlg& monitor = Monitor();
    // With the port closed, Connect and Config can be used but Get status cannot.
    ExpectButtons(ButtonsOf(monitor), {true, true, false}, "closed");

    // The Connect button opens the port through the monitor, which leaves the control idle.
    monitor.ConnectButton()->click();
    EXPECT_EQ(Control().State(), EFP_S_Idle);
    EXPECT_EQ(monitor.MessagePanel()->text(), "Port is open");
    ExpectButtons(ButtonsOf(monitor), {false, false, true}, "idle");

    // While the printer works on the command, the intermediate answers show
    // the monitor in the busy port state.
    Sim().SetCommandWorkTime(0x0001, TWorkTime{300, 100, TKeepAlive::Intermediate});
    std::vector<TButtons> whileBusy;
    std::vector<QString> busyMessages;
    // Snapshots are taken only when both the icon and the control say busy, and the monitor is the
    // context, so the connection goes away with it.
    QObject::connect(&monitor, &TStsMonDlg::IconStateChanged, &monitor, [&](int state) {
        if (state == icsBusy && Control().State() == EFP_S_Busy) {
            whileBusy.push_back(ButtonsOf(monitor));
            busyMessages.push_back(monitor.MessagePanel()->text());
        }
    });
    // The whole exchange runs inside click: the busy snapshots and the final message are read as
    // soon as it returns.
    monitor.GetStatusButton()->click();
    ASSERT_FALSE(whileBusy.empty());
    for (const TButtons& buttons : whileBusy)
        ExpectButtons(buttons, {false, false, false}, "busy");
    // The first busy message gives the command's name as shown here, even though the monitor's
    // texts are in English.
    EXPECT_EQ(busyMessages.front(), "Command: Obtener estado");
    EXPECT_EQ(monitor.MessagePanel()->text(), "Answer recieved");
    ExpectButtons(ButtonsOf(monitor), {false, false, true}, "idle again");

    // Closing through the control, not a button, still updates the monitor's message and buttons.
    ASSERT_TRUE(Control().ClosePort());
    EXPECT_EQ(monitor.MessagePanel()->text(), "Port closed");
    ExpectButtons(ButtonsOf(monitor), {true, true, false}, "closed again");
}

TEST_F(StatusMonitor, FailedButtonsSayWhy)
{
    TStsMonDlg& monitor = Monitor();
    // Every port resolves to a path that does not exist, so the open that the button starts has to
    // fail.
    Control().Port().SetDeviceResolver([](TCommPort) { return std::string("/dev/kelt-no-such-port"); });
    monitor.ConnectButton()->click();
    EXPECT_EQ(monitor.MessagePanel()->text(), "Open port error");
    EXPECT_TRUE(HasTone(Cell("LastErrorValue"), TRowTone::Alarm));
    // The last error row reads code, dash, text; this failed open is expected to give 0002.
    EXPECT_TRUE(Text("LastErrorValue").startsWith("0002 - ")) << Text("LastErrorValue").toStdString();

    RunConfig(Control(), Dialogs(), [](TConfigDlg& dialog) { dialog.CancelButton()->click(); });
    // The config button runs the same dialog; a cancelled one counts as failed.
    const test::TModalExpected configDialog;
    // A zero delay queues the call, so it runs once the click has entered the config dialog's own
    // event loop; the dialog is looked up then and may be absent.
    QTimer::singleShot(0, [&] {
        if (TConfigDlg* dialog = Dialogs().ConfigDialog())
            dialog->reject();
    });
    monitor.ConfigButton()->click();
    EXPECT_EQ(monitor.MessagePanel()->text(), "Error at config");
}

TEST_F(StatusMonitor, SilentPrinterEndsInErrorAndTheStatusButtonSaysSo)
{
    // Held for the whole test, so the read that the silent printer leaves unanswered ends after a
    // short time.
    TTimeoutScope shortRead(300);
    TStsMonDlg& monitor = Monitor();
    GetStatus();  // a fiscal printer, so the error decides the icon
    ASSERT_EQ(Control().State(), EFP_S_Idle);
    // From here the simulator gives no answer at all, which is expected to end in
    // EFP_E_ReadTimeOut.
    ASSERT_TRUE(Sim().InjectFaults("silent"));
    monitor.GetStatusButton()->click();
    EXPECT_EQ(monitor.MessagePanel()->text(), "Send status cmd error");
    EXPECT_EQ(Control().LastError(), EFP_E_ReadTimeOut);
    EXPECT_TRUE(HasTone(Cell("LastErrorValue"), TRowTone::Alarm));
    EXPECT_EQ(monitor.IconState(), icsError);
}

// Each notification's text in the message panel, in both languages.
struct TMessageCase {
    // The notification under test.
    TStatusMonitorEvent event;
    const char* english;
    const char* spanish;
};

class StatusMonitorMessage : public DialogsTest, public ::testing::WithParamInterface<TMessageCase> {};

TEST_P(StatusMonitorMessage, PutsItsTextInTheMessagePanel)
{
    // One exchange first, so that the refresh each notification makes leaves the icon at
    // icsNormal.
    GetStatus();
    for (const char* language : {"en", "es"}) {
        TLanguageScope scope(language);
        // Retranslate runs inside the scope, and Notify comes after it, so the panel text is taken
        // in the language just set.
        Control().Retranslate();
        Monitor().Notify(GetParam().event);
        // The language is compared as a std::string because comparing two const char* with ==
        // would only compare pointers.
        EXPECT_EQ(Monitor().MessagePanel()->text(),
                  std::string(language) == "es" ? GetParam().spanish : GetParam().english);
        EXPECT_EQ(Monitor().IconState(), icsNormal) << "and the window is refreshed";
    }
}

// One case for each notification; OperationError has the same text in both languages, so that case
// only shows the text survives the switch.
INSTANTIATE_TEST_SUITE_P(Events, StatusMonitorMessage, ::testing::Values(
    TMessageCase{TStatusMonitorEvent::PortOpened, "Port is open", "Puerto abierto"},
    TMessageCase{TStatusMonitorEvent::PortClosed, "Port closed", "Puerto cerrado"},
    TMessageCase{TStatusMonitorEvent::AnswerReceived, "Answer recieved", "Respuesta recibida"},
    TMessageCase{TStatusMonitorEvent::OperationCanceled, "Canceled operation", "Operación cancelada"},
    TMessageCase{TStatusMonitorEvent::OperationError, "Error", "Error"}),
    kelt::testing::NamedBy([](const TMessageCase& c) { return c.english; }));

// The blink on an intermediate answer, driven step by step on a monitor
// whose control is idle.
class StatusMonitorBlink : public DialogsTest {
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first, since the exchange below needs it.
        DialogsTest::SetUp();
        // Normal is the state every blink in these tests has to return to.
        GetStatus();  // a fiscal printer with nothing to report
        ASSERT_EQ(Monitor().IconState(), icsNormal);
    }
    // The icon states from now until the blink has ended.
    std::vector<int> StatesUntilBlinkEnds(QSignalSpy& spy)
    {
        // EXPECT rather than ASSERT, so the states are still returned if the blink has not ended
        // within 5 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Monitor().Blinking(); }, 5000));
        std::vector<int> states;
        // Each spy entry is one IconStateChanged emission, whose first argument is the new state.
        for (const QList<QVariant>& call : spy)
            states.push_back(call.at(0).toInt());
        return states;
    }
};

TEST_F(StatusMonitorBlink, ShowsInProcessBusyInProcessThenThePreviousState)
{
    // The spy is attached before Notify, so it also catches the first step.
    QSignalSpy spy(&Monitor(), &TStsMonDlg::IconStateChanged);
    Monitor().Notify(TStatusMonitorEvent::IntermediateAnswer);
    EXPECT_TRUE(Monitor().Blinking());
    // The first step is applied inside Notify, so its caption is already shown when Notify
    // returns.
    EXPECT_EQ(Text("IconText"), "In Process");
    // The default blink runs In Process, Busy, In Process and then returns to the state that held
    // before it started, Normal here.
    EXPECT_EQ(StatesUntilBlinkEnds(spy), (std::vector<int>{icsInProcess, icsBusy, icsInProcess, icsNormal}));
    EXPECT_EQ(Text("IconText"), "Normal");
    EXPECT_EQ(Monitor().MessagePanel()->text(), "") << "no text of its own";
}

TEST_F(StatusMonitorBlink, AnotherAnswerMidBlinkStillEndsInThePreviousState)
{
    // Three steps of 200 ms each leave enough time for a second notification to arrive in the
    // middle of the blink.
    Monitor().SetBlinkSteps({{{icsInProcess, 200}, {icsBusy, 200}, {icsInProcess, 200}}});
    QSignalSpy spy(&Monitor(), &TStsMonDlg::IconStateChanged);
    Monitor().Notify(TStatusMonitorEvent::IntermediateAnswer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Monitor().IconState() == icsBusy; }, 5000));
    // The second intermediate answer comes while the icon shows Busy; if the monitor took Busy as
    // the state to return to, the blink would end in Busy rather than Normal.
    Monitor().Notify(TStatusMonitorEvent::IntermediateAnswer);
    const std::vector<int> states = StatesUntilBlinkEnds(spy);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), icsNormal) << "the blink must not come back to one of its own steps";
}

TEST_F(StatusMonitorBlink, ARefreshEndsTheBlink)
{
    // Steps of 10 s mean the blink cannot end by itself while this test runs.
    Monitor().SetBlinkSteps({{{icsInProcess, 10000}, {icsBusy, 10000}, {icsInProcess, 10000}}});
    Monitor().Notify(TStatusMonitorEvent::IntermediateAnswer);
    ASSERT_EQ(Monitor().IconState(), icsInProcess);
    // The refresh that AnswerReceived makes stops the blink and restores the status icon at once.
    Monitor().Notify(TStatusMonitorEvent::AnswerReceived);
    EXPECT_FALSE(Monitor().Blinking());
    EXPECT_EQ(Monitor().IconState(), icsNormal);
    // A short wait shows that no pending blink step comes back afterwards to change the icon.
    QTest::qWait(30);
    EXPECT_EQ(Monitor().IconState(), icsNormal);
}

// Which widget receives the Escape key.
enum class Target { Window, Connect, Config, GetStatus };

class StatusMonitorEscape : public DialogsTest, public ::testing::WithParamInterface<Target> {};

TEST_P(StatusMonitorEscape, ClosesTheWindow)
{
    ASSERT_TRUE(Control().OpenStatusMonDialog());
    TStsMonDlg& monitor = *Dialogs().StatusMonitor();
    // The window itself unless the case names a button.
    QWidget* target = &monitor;
    switch (GetParam()) {
    case Target::Window: break;
    case Target::Connect: target = monitor.ConnectButton(); break;
    case Target::Config: target = monitor.ConfigButton(); break;
    case Target::GetStatus: target = monitor.GetStatusButton(); break;
    }
    ASSERT_TRUE(monitor.isVisible());
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_FALSE(monitor.isVisible());
    // The port was never opened, so it has to still be closed after Escape.
    EXPECT_EQ(Control().State(), EFP_S_Close) << "Escape does nothing else";
    // The same monitor object is shown again: the reference taken before Escape is the one
    // checked.
    ASSERT_TRUE(Control().OpenStatusMonDialog());
    EXPECT_TRUE(monitor.isVisible()) << "and it comes back when asked";
}

INSTANTIATE_TEST_SUITE_P(From, StatusMonitorEscape,
                         ::testing::Values(Target::Window, Target::Connect, Target::Config, Target::GetStatus),
    ([](const auto& info) {
                             // Indexed by the enumerator's value, so this order has to follow
                             // Target's declaration.
                             static const char* const kNames[] = {"Window", "Connect", "Config", "GetStatus"};
                             return std::string(kNames[static_cast<int>(info.param)]);
                         }));

// What Retranslate switches, in both directions.
struct TTextCase {
    const char* what;
    // Reads the text under test from the monitor at the moment of the check.
    std::function<QString(TStsMonDlg&)> read;
    const char* english;
    const char* spanish;
};

TEST_F(StatusMonitor, RetranslateSwitchesEveryText)
{
    Sim().SetPrinterStatus(0x2001);
    Sim().SetFiscalStatus(0xC080);
    // The monitor is created before the exchange, so it receives the answer's notification and its
    // message panel shows it.
    Monitor();
    GetStatus();
    // Reads the text of a label found by its object name.
    auto label = [](const char* name) {
        return [name](TStsMonDlg& m) { return m.findChild<QLabel*>(name)->text(); };
    };
    // Finds whichever label now shows one of the two captions; if none does, the empty text fails
    // the comparison.
    auto caption = [](const char* english, const char* spanish) {
        return [english, spanish](TStsMonDlg& m) {
            for (QLabel* l : m.findChildren<QLabel*>())
                if (l->text() == english || l->text() == spanish)
                    return l->text();
            return QString();
        };
    };
    // The exact strings matter: the Spanish group titles have no space after the colon, and the
    // receipt and icon texts follow from the 0x2001 printer word set above.
    const std::vector<TTextCase> cases = {
        {"title", [](TStsMonDlg& m) { return m.windowTitle(); }, "ORVEX Fiscal Printer - Status monitor",
         "Impresora Fiscal ORVEX - Monitor de estado"},
        {"band", label("TitleLabel"), "ORVEX FISCAL PRINTER", "IMPRESORA FISCAL ORVEX"},
        {"connect", [](TStsMonDlg& m) { return m.ConnectButton()->text(); }, "&Conect", "&Conectar"},
        {"config", [](TStsMonDlg& m) { return m.ConfigButton()->text(); }, "C&onfig", "C&onfigurar"},
        {"status", [](TStsMonDlg& m) { return m.GetStatusButton()->text(); }, "&Get status", "&Pedir estado"},
        {"fiscal group", [](TStsMonDlg& m) { return m.findChild<QGroupBox*>("FiscalGroup")->title(); },
         "FISCAL STATUS : C080", "ESTADO FISCAL :C080"},
        {"printer group", [](TStsMonDlg& m) { return m.findChild<QGroupBox*>("PrinterGroup")->title(); },
         "PRINTER STATUS : 2001", "ESTADO IMPRESORA :2001"},
        {"last error caption", caption("Last error : ", "Ultimo error :"), "Last error : ", "Ultimo error :"},
        {"mode caption", caption("Mode :", "Modo :"), "Mode :", "Modo :"},
        {"mode", label("ModeValue"), "Fiscalized", "Fiscalizado"},
        {"sales period", label("SalesPeriodValue"), "Active", "Activo"},
        {"cover", label("CoverIndicator"), "Cover open", "Tapa abierta"},
        {"receipt", label("ReceiptValue"), "Near end", "Poco papel"},
        {"sensor", label("SlipLoadSensor"), "Start", "Inicio"},
        {"icon", label("IconText"), "Warning", "Atención"},
        {"message", label("MessagePanel"), "Answer recieved", "Respuesta recibida"},
    };
    // Spanish first and English second, so the switch back to English is tested too.
    for (const char* language : {"es", "en"}) {
        TLanguageScope scope(language);
        Control().Retranslate();
        const bool spanish = std::string(language) == "es";
        for (const TTextCase& c : cases)
            EXPECT_EQ(c.read(Monitor()), spanish ? c.spanish : c.english) << c.what << " in " << language;
    }
}

TEST_F(StatusMonitor, CommandMessageIsTranslatedWithTheCommandsName)
{
    TLanguageScope spanish("es");
    Control().Retranslate();
    QString seen;
    // Only the first busy message is kept; the Spanish form has no space after the colon, unlike
    // the English "Command: ".
    QObject::connect(&Monitor(), &TStsMonDlg::IconStateChanged, &Monitor(), [&](int state) {
        if (state == icsBusy && seen.isEmpty())
            seen = Monitor().MessagePanel()->text();
    });
    GetStatus();
    EXPECT_EQ(seen, "Comando:Obtener estado");
}

TEST_F(StatusMonitorBlink, TheControlsIconStateFollowsTheBlink)
{
    Monitor().SetBlinkSteps({{{icsInProcess, 10000}, {icsBusy, 10000}, {icsInProcess, 10000}}});
    Monitor().Notify(TStatusMonitorEvent::IntermediateAnswer);
    // The control reports the blink's current step, not only the state taken from the status
    // words.
    EXPECT_EQ(Control().GetIconState(), icsInProcess);
    Monitor().Notify(TStatusMonitorEvent::AnswerReceived);
    EXPECT_EQ(Control().GetIconState(), icsNormal);
}

} // namespace
} // namespace kelt::testing

namespace kelt::testing {
namespace {

// A command cancelled while the printer works on it: the monitor says so and
// the control comes back idle.
TEST_F(StatusMonitor, CancelledCommandIsReported)
{
    // In asynchronous mode the command runs on while this test goes on, so it can be cancelled
    // midway.
    Control().SetSyncMode(false);
    ASSERT_TRUE(Control().OpenPort());
    Monitor();
    for (int round = 0; round < 3; ++round) {
        // Set again each round, so every round gives the printer a long command to work on.
        Sim().SetCommandWorkTime(0x0001, TWorkTime{3000, 100, TKeepAlive::Dc2});
        bool sent = false;
        // Set when the command frame goes out; the cancel waits for it.
        Control().OnSendCommand = [&](TFPCustomControl&, const std::string&) { sent = true; };
        ASSERT_TRUE(Control().CmdGetStatus());
        // QtPump drives the control's events while waiting, since nothing else runs the loop here.
        ASSERT_TRUE(QTest::qWaitFor([&] { QtPump(Control()); return sent; }, 3000)) << round;
        // Three rounds in a row show the control can be used again after a cancel, and the message
        // is shown each time.
        Control().CancelOperation();
        EXPECT_EQ(Control().State(), EFP_S_Idle) << round;
        EXPECT_EQ(Monitor().MessagePanel()->text(), "Canceled operation") << round;
    }
}

} // namespace
} // namespace kelt::testing
