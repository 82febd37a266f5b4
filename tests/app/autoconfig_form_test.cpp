// "Autoconfigurar IF" against the emulator: the dialog finds it where the test
// maps it, says when there is none, and a cancel puts the former port and
// speed back. The emulator keeps quiet at any speed but its own.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/autoconfig_form.h"
#include "app/main_form.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/qt_fp_dialogs.h"
#include "control/dialogs/sts_mon_dlg.h"
#include "link/link_timeouts.h"
#include "printer_tabs_fixture.h"
#include "scoped_settings.h"

namespace kelt {
namespace {

using test::PrinterTabsTest;

struct TDetectCase {
    const char* name;
    int simBaud;
    int simPort;
    TCommPort port;
    TBaudRate baud;
    const char* portLabel;
    const char* baudLabel;
};

std::ostream& operator<<(std::ostream& os, const TDetectCase& c)
{
    return os << c.name;
}

class AutoconfigTest : public PrinterTabsTest {
protected:
    void SetUp() override
    {
        PrinterTabsTest::SetUp();
        // Nothing on COM1 unless a test puts it there.
        Devices().Map(Com1, home.Path("absent/com1").toStdString());
    }
    TAutoconfigForm& Dialog() { return *Form().AutoconfigDialog(); }
    // The dialog under test runs modally.
    test::TModalExpected modal;
    // The component's pair before the search.
    void SetPair(TCommPort port, TBaudRate baud)
    {
        Form().FPOrvex->SetCommPort(port);
        Form().FPOrvex->SetBaudRate(baud);
    }
    // Presses a button of the dialog once done says so.
    void PressWhen(std::function<bool(TAutoconfigForm&)> done, bool ok)
    {
        WhileModal([done, ok](QWidget& modal) {
            auto* dialog = qobject_cast<TAutoconfigForm*>(&modal);
            if (!dialog || !done(*dialog))
                return false;
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
            return true;
        });
    }
    testing::TTimeoutScope shortSilence_{300};
};

class AutoconfigFinds : public AutoconfigTest, public ::testing::WithParamInterface<TDetectCase> {
protected:
    int SimBaud() const override { return GetParam().simBaud; }
};

TEST_P(AutoconfigFinds, ThePrinterAndOKOpensThePortThere)
{
    const TDetectCase& c = GetParam();
    Devices().Map(c.simPort, SimPath());
    SetPair(Com3, br1200);
    QString portShown, baudShown, actionShown;
    bool okEnabled = false;
    PressWhen(
        [&](TAutoconfigForm& d) {
            if (!d.btnOK->isEnabled())
                return false;
            okEnabled = true;
            portShown = d.lblComPort->text();
            baudShown = d.lblBaudRate->text();
            actionShown = d.lblActionNow->text();
            return true;
        },
        true);
    Trigger("actFPAutoconfig");

    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(portShown, c.portLabel);
    EXPECT_EQ(baudShown, c.baudLabel);
    EXPECT_EQ(actionShown, "IF detectada");
    TFPMirraHostControl& fp = *Form().FPOrvex;
    EXPECT_EQ(fp.CommPort(), c.port);
    EXPECT_EQ(fp.BaudRate(), c.baud);
    EXPECT_EQ(fp.State(), EFP_S_Idle);
    EXPECT_TRUE(fp.SyncMode());
    // The workbench goes on talking to it there.
    Trigger("actFPGetSts");
    EXPECT_EQ(Sim().Record().CommandsHandled(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, AutoconfigFinds,
    ::testing::Values(TDetectCase{"ComPortAtAnotherSpeed", 38400, Com2, Com2, br38400, "COM 2", "38400 bps"},
                      TDetectCase{"Usb", 9600, USB, USB, br9600, "USB", "9600 bps"}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the printer is found, Enter takes it, as OK does; the port opens
// there and the status bar and the status monitor show the state the search
// read, without asking the printer again.
TEST_F(AutoconfigTest, EnterKeepsThePrinterFoundWhoseStateShowsAtOnce)
{
    Devices().Map(Com2, SimPath());
    SetPair(Com3, br1200);
    Sim().SetPrinterStatus(0x0001);   // the receipt roll near its end: "Atencion"
    QWidget* focused = nullptr;
    bool active = false;
    WhileModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<TAutoconfigForm*>(&modal);
        if (!dialog || !dialog->btnOK->isEnabled())
            return false;
        dialog->activateWindow();
        active = QTest::qWaitForWindowActive(dialog);
        focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : dialog, Qt::Key_Return);
        return true;
    });
    Trigger("actFPAutoconfig");

    EXPECT_TRUE(active);
    EXPECT_EQ(focused, Dialog().btnOK) << "the button that keeps the printer found has the focus";
    EXPECT_EQ(Dialog().result(), QDialog::Accepted);
    TFPMirraHostControl& fp = *Form().FPOrvex;
    EXPECT_EQ(fp.CommPort(), Com2);
    EXPECT_EQ(fp.State(), EFP_S_Idle);
    EXPECT_EQ(TMainForm::IconStateText(fp.GetIconState()), "Atencion");
    Trigger("actViewFPForm");
    auto* dialogs = dynamic_cast<TQtFPDialogs*>(fp.Dialogs());
    ASSERT_TRUE(dialogs && dialogs->StatusMonitor());
    auto* mode = dialogs->StatusMonitor()->findChild<QLabel*>(QStringLiteral("ModeValue"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->text(), "Fiscalizado");
    auto* receipt = dialogs->StatusMonitor()->findChild<QLabel*>(QStringLiteral("ReceiptValue"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->text(), "Poco papel");
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u) << "only the search's own question";
}

// Reopened on another device, the words of the former one are no answer.
TEST_F(AutoconfigTest, AReopenOnAnotherLinkForgetsTheStatusRead)
{
    Devices().Map(Com2, SimPath());
    SetPair(Com2, br115200);
    Trigger("actFPGetSts");
    TFPMirraHostControl& fp = *Form().FPOrvex;
    ASSERT_TRUE(fp.StatusAnswered());
    ASSERT_TRUE(Enabled("actFPClose"));
    Trigger("actFPClose");
    ASSERT_TRUE(fp.OpenPort()) << fp.GetLastErrorMsg();
    EXPECT_TRUE(fp.StatusAnswered()) << "the same link";
    ASSERT_TRUE(Enabled("actFPClose"));
    Trigger("actFPClose");
    SetPair(Com2, br9600);
    ASSERT_TRUE(fp.OpenPort()) << fp.GetLastErrorMsg();
    EXPECT_FALSE(fp.StatusAnswered()) << "another speed";
}

TEST_F(AutoconfigTest, NoPrinterAnywhereSaysSoAndCancelKeepsThePair)
{
    SetPair(Com3, br4800);
    QString actionShown;
    bool okEnabled = true;
    PressWhen(
        [&](TAutoconfigForm& d) {
            if (d.Searching() || d.lblActionNow->text().isEmpty())
                return false;
            actionShown = d.lblActionNow->text();
            okEnabled = d.btnOK->isEnabled();
            return true;
        },
        false);
    Trigger("actFPAutoconfig");

    EXPECT_EQ(actionShown, "No se detectó ninguna IF");
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(Dialog().Cancelled);
    TFPMirraHostControl& fp = *Form().FPOrvex;
    EXPECT_EQ(fp.CommPort(), Com3);
    EXPECT_EQ(fp.BaudRate(), br4800);
    EXPECT_EQ(fp.State(), EFP_S_Close);
    EXPECT_TRUE(fp.SyncMode());
}

TEST_F(AutoconfigTest, CancelDuringAWaitClosesThePortAndPutsThePairBack)
{
    // The emulator on the current port, at another speed, and a long silence:
    // only the cancel can end this wait early.
    testing::TTimeoutScope longSilence(60000);
    Devices().Map(Com1, SimPath());
    SetPair(Com1, br9600);
    bool sawDots = false;
    PressWhen(
        [&](TAutoconfigForm& d) {
            // The running description grows a dot every half second while it waits.
            sawDots = d.lblActionNow->text().startsWith("Esperando respuesta de la IF.");
            return sawDots;
        },
        false);
    Trigger("actFPAutoconfig");

    EXPECT_TRUE(sawDots);
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
    EXPECT_EQ(Dialog().lblActionNow->text(), "Busqueda cancelada");
    EXPECT_FALSE(Dialog().isVisible());
    TFPMirraHostControl& fp = *Form().FPOrvex;
    EXPECT_EQ(fp.CommPort(), Com1);
    EXPECT_EQ(fp.BaudRate(), br9600);
    EXPECT_EQ(fp.State(), EFP_S_Close);
    EXPECT_TRUE(fp.SyncMode());
    EXPECT_EQ(Sim().Record().CommandsHandled(), 0u);
    EXPECT_FALSE(Sim().Record().ReceivedBytes().empty());
}

TEST_F(AutoconfigTest, TheWordThatDecidesTheSearchGrowsNoDots)
{
    // A dot every millisecond: any wait after the printer answered would show one.
    const TLinkTimeouts saved = LinkTimeouts();
    TLinkTimeouts quick = saved;
    quick.autodetectWaitMs = 1;
    SetLinkTimeouts(quick);
    Dialog();
    SetLinkTimeouts(saved);
    Devices().Map(Com1, SimPath());
    SetPair(Com1, br1200);
    QString actionShown;
    PressWhen(
        [&](TAutoconfigForm& d) {
            if (!d.btnOK->isEnabled())
                return false;
            actionShown = d.lblActionNow->text();
            return true;
        },
        true);
    Trigger("actFPAutoconfig");
    EXPECT_EQ(actionShown, "IF detectada");
}

TEST_F(AutoconfigTest, ADialogClosedBeforeItsSearchBeganSearchesNothing)
{
    SetPair(Com3, br4800);
    // Queued ahead of the dialog's own start: the dialog is closed first.
    QTimer::singleShot(0, &Dialog(), [this] { Dialog().btnCancel->click(); });
    Trigger("actFPAutoconfig");
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
    QApplication::processEvents();
    QApplication::processEvents();

    EXPECT_FALSE(Dialog().Searching());
    EXPECT_FALSE(Dialog().SearchOver());
    EXPECT_EQ(Dialog().lblActionNow->text(), "Busqueda cancelada");
    TFPMirraHostControl& fp = *Form().FPOrvex;
    EXPECT_EQ(fp.CommPort(), Com3);
    EXPECT_EQ(fp.BaudRate(), br4800);
    EXPECT_EQ(fp.State(), EFP_S_Close);
    EXPECT_TRUE(fp.SyncMode());
}

TEST_F(AutoconfigTest, DialogShowsItsCaptionAndLabels)
{
    TAutoconfigForm& d = Dialog();
    EXPECT_EQ(d.windowTitle(), "Autodetectar puerto serie y velocidad de transmisión");
    EXPECT_FALSE(d.btnOK->isEnabled());
    EXPECT_EQ(d.btnCancel->text(), "Cancelar");
    QStringList labels;
    for (QLabel* label : d.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Puerto : "));
    EXPECT_TRUE(labels.contains("Velocidad : "));
    EXPECT_TRUE(d.lblActionNow->font().italic());
}

} // namespace
} // namespace kelt
