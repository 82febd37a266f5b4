// The main window and the printer's device: a port pointed at an adapter
// through the configuration dialog, the printer panel's tool tip naming it, an
// emulator that ends while its port is open shown as disconnected, and a
// restarted one offered for reopening.

#include <QComboBox>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "app/action_manager.h"
#include "app/autoconfig_form.h"
#include "app/disconnect_bar.h"
#include "app/status_bar.h"
#include "control/dialogs/config_dlg.h"
#include "control/dialogs/device_monitor.h"
#include "control/dialogs/ports_page.h"
#include "control/mirra_host_control.h"
#include "platform/device_names.h"
#include "platform/serial_devices.h"
#include "platform/user_store.h"
#include "fake_device_tree.h"
#include "scoped_settings.h"
#include "ser2net_server.h"
#include "shell_fixture.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt {
namespace {

using testing::FakeDeviceTree;
using testing::TEnvScope;

constexpr int kWaitMs = 10000;

// A fresh registry holds the component's first settings: Com1 at 1200 bit/s.
TSimOptions Emulator(const std::string& link = {}, int baud = 1200)
{
    TSimOptions options;
    options.baud = baud;
    // The widgets are the point; the line's timing at this speed is tested below them.
    options.pace = false;
    options.linkPath = link;
    return options;
}

class WorkbenchDevices : public test::ShellTest {
protected:
    void SetUp() override
    {
        sim = std::make_unique<TSimHarness>(Emulator(ThroughLink() ? LinkPath() : std::string(), SimBaud()));
        ASSERT_TRUE(sim->Start());
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        sim.reset();
    }

    // The emulator's own link, as scripts/run and a technician use it; else
    // its pseudo-terminal itself.
    virtual bool ThroughLink() const { return true; }
    virtual int SimBaud() const { return 1200; }
    std::string LinkPath() const { return home.Path("printer").toStdString(); }
    QString DevicePath() override
    {
        return QString::fromStdString(ThroughLink() ? LinkPath() : sim->SlavePath());
    }

    QAction* Act(const char* name) { return Form().ActionManager1->Action(QString::fromLatin1(name)); }
    TDisconnectBar& Bar() { return *Form().DisconnectBar; }

    std::unique_ptr<TSimHarness> sim;
};

TEST_F(WorkbenchDevices, AnEndedEmulatorIsDisconnectedAndARestartedOneIsOfferedForReopening)
{
    TMainForm& f = Form();
    Act("actFPGetSts")->trigger();
    ASSERT_EQ(sim->Sim().Record().CommandsHandled(), 1u);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(f.PrinterPresence().Device(), LinkPath());

    // Ended while the port is open: its link goes, and its pseudo-terminal.
    sim->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().isVisible(); }, kWaitMs));
    const QString gone = QStringLiteral("Impresora desconectada: ") + QString::fromStdString(LinkPath());
    EXPECT_EQ(Bar().MessageText(), gone);
    EXPECT_FALSE(Bar().ReopenButton()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.FPOrvex->State() == EFP_S_Close; }, kWaitMs))
        << "the port of a device that went away is closed";
    EXPECT_EQ(f.StatusBar1->PanelText(0), gone);

    // Started again under the same name.
    TSimHarness again(Emulator(LinkPath()));
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().ReopenButton()->isVisible(); }, kWaitMs));
    EXPECT_EQ(Bar().MessageText(),
              QStringLiteral("La impresora volvió a conectarse: ") + QString::fromStdString(LinkPath()));

    Bar().ReopenButton()->click();
    EXPECT_EQ(again->Record().CommandsHandled(), 1u);
    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Idle);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
}

TEST_F(WorkbenchDevices, APortClosedOnPurposeIsNoDisconnection)
{
    TMainForm& f = Form();
    Act("actFPGetSts")->trigger();
    ASSERT_EQ(sim->Sim().Record().CommandsHandled(), 1u);
    Act("actFPClose")->trigger();
    ASSERT_EQ(f.FPOrvex->State(), EFP_S_Close);

    // Connected after the main window: when this hears the link go, so has the window.
    bool heard = false;
    QObject::connect(&f.DeviceMonitor(), &TDeviceMonitor::DevicesChanged, &f,
                     [&](const std::vector<TDeviceEvent>& events) {
                         for (const TDeviceEvent& event : events)
                             heard = heard || (event.change == TDeviceChange::Removed && event.path == LinkPath());
                     });
    sim->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard; }, kWaitMs));
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(f.PrinterPresence().State(), TPrinterPresence::TState::Quiet);
}

class WorkbenchOnThePty : public WorkbenchDevices {
protected:
    bool ThroughLink() const override { return false; }
};

TEST_F(WorkbenchOnThePty, ACommandOnAVanishedDeviceShowsItDisconnected)
{
    TMainForm& f = Form();
    Act("actFPGetSts")->trigger();
    ASSERT_EQ(sim->Sim().Record().CommandsHandled(), 1u);
    const std::string device = sim->SlavePath();

    sim->Stop();
    bool errorShown = false;
    OnNextModal([&](QWidget&) { errorShown = true; });
    Act("actFPGetSts")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return errorShown; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().isVisible(); }, kWaitMs));
    EXPECT_EQ(Bar().MessageText(), QStringLiteral("Impresora desconectada: ") + QString::fromStdString(device));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.FPOrvex->State() == EFP_S_Close; }, kWaitMs));
}

// The printer behind the real ser2net on 127.0.0.1, Com1 naming its address.
class WorkbenchOverTheNetwork : public WorkbenchDevices {
protected:
    bool ThroughLink() const override { return false; }
    QString DevicePath() override
    {
        if (server.Port() == 0) {
            EXPECT_TRUE(server.Start(sim->SlavePath(), testing::TSer2net::TKind::Rfc2217));
        }
        return QString::fromStdString(server.Address());
    }

    TTempDir serverDir;
    testing::TSer2net server{serverDir.Path()};
};

// The connection is the port's presence: a server that dies is a failed
// command, not a device gone from the folders, and no folder is watched.
TEST_F(WorkbenchOverTheNetwork, TheHintNamesTheServerAndALostServerIsALineErrorNotADisconnection)
{
    TMainForm& f = Form();
    Act("actFPGetSts")->trigger();
    ASSERT_EQ(sim->Sim().Record().CommandsHandled(), 1u);
    EXPECT_EQ(f.PortDeviceHint(),
              QStringLiteral("Puerto Com 1: %1 [KELT_DEVICE_COM1]\nServidor serie en red (RFC 2217), sin cifrar")
                  .arg(DevicePath()));
    EXPECT_EQ(f.PrinterPresence().State(), TPrinterPresence::TState::Quiet);

    server.Kill();
    bool errorShown = false;
    OnNextModal([&](QWidget&) { errorShown = true; });
    Act("actFPGetSts")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return errorShown; }, kWaitMs));
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(f.PrinterPresence().State(), TPrinterPresence::TState::Quiet);
}

const FakeDeviceTree::Usb kAdapter{"067b", "2303", "Prolific", "USB-Serial Controller", ""};
constexpr const char* kLink = "usb-Prolific_USB-Serial_Controller-if00-port0";

// The printer behind a USB adapter in a device tree of our own.
class WorkbenchAdapter : public WorkbenchDevices {
protected:
    bool ThroughLink() const override { return false; }
    // Com1 names nothing: the printer is reached through the adapter only.
    QString DevicePath() override { return home.Path("no-printer"); }
    void SetUp() override
    {
        WorkbenchDevices::SetUp();
        tree.AddUart("ttyS0", 4);
        tree.AddUsb("ttyUSB0", kAdapter, kLink, 2, sim->SlavePath());
    }

    FakeDeviceTree tree;
    // No port but COM1 is set by the environment.
    std::vector<std::unique_ptr<TEnvScope>> noOverrides = [] {
        std::vector<std::unique_ptr<TEnvScope>> scopes;
        for (int port = Com2; port < kPortCount; ++port)
            scopes.push_back(std::make_unique<TEnvScope>(PortEnvironmentName(port).c_str(), ""));
        return scopes;
    }();
};

TEST_F(WorkbenchAdapter, ThePortsPageMapsComThreeAndTheNextCommandGoesThere)
{
    TMainForm& f = Form();
    f.DeviceMonitor().SetRoots({tree.Dev(), tree.Sys()});
    EXPECT_EQ(f.PortDeviceHint(), QStringLiteral("Puerto Com 1: %1 [KELT_DEVICE_COM1] - ausente").arg(DevicePath()));

    bool chosen = false;
    OnNextModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<TConfigDlg*>(&modal);
        if (!dialog)
            return;
        dialog->PortList()->setCurrentIndex(Com3);
        QComboBox* choice = dialog->PortsPage()->DeviceChoice(Com3);
        const int index = choice->findData(QString::fromStdString(tree.ById(kLink)));
        chosen = index >= 0;
        choice->setCurrentIndex(index);
        dialog->OkButton()->click();
    });
    Act("actFPConfig")->trigger();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(f.FPOrvex->CommPort(), Com3);
    EXPECT_EQ(f.PortDeviceHint(), QStringLiteral("Puerto Com 3: %1\n%2 - Prolific USB-Serial Controller (067b:2303)")
                                      .arg(QString::fromStdString(tree.ById(kLink)),
                                           QString::fromStdString(tree.Node("ttyUSB0"))));

    Act("actFPGetSts")->trigger();
    EXPECT_EQ(sim->Sim().Record().CommandsHandled(), 1u);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
    EXPECT_EQ(f.FPOrvex->Port().DevicePath(), tree.ById(kLink));

    // Pulled out: the hint says so.
    Act("actFPClose")->trigger();
    tree.Remove("ttyUSB0", kLink);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.PortDeviceHint().endsWith(" - ausente"); }, kWaitMs))
        << f.PortDeviceHint().toStdString();
}

// The emulator behind the adapter at a speed the search tries, and no port
// reaching it: only the search over the devices present finds it.
class WorkbenchAutodetect : public WorkbenchAdapter {
protected:
    int SimBaud() const override { return 19200; }
    testing::TTimeoutScope shortSilence{300};
};

TEST_F(WorkbenchAutodetect, FindsTheEmulatorOnADeviceNoPortReachesAndPointsAFreePortAtIt)
{
    TMainForm& f = Form();
    f.DeviceMonitor().SetRoots({tree.Dev(), tree.Sys()});
    QString portShown, actionShown;
    bool pressed = false;
    const test::TModalExpected autodetect;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TAutoconfigForm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The search starts after the dialog shows: wait for its end, not
        // for a moment before it began.
        if (!dialog->SearchOver())
            return;
        portShown = dialog->lblComPort->text();
        actionShown = dialog->lblActionNow->text();
        pressed = dialog->btnOK->isEnabled();
        (pressed ? dialog->btnOK : dialog->btnCancel)->click();
        watcher.stop();
    });
    watcher.start(10);
    Act("actFPAutoconfig")->trigger();

    ASSERT_TRUE(pressed) << actionShown.toStdString();
    // COM1 is the environment's; COM2's own device is not in this tree: COM2 is free.
    const QString pty = QString::fromStdString(std::filesystem::canonical(sim->SlavePath()).string());
    EXPECT_EQ(portShown, QStringLiteral("COM 2 (%1)").arg(pty));
    EXPECT_EQ(actionShown, QStringLiteral("IF detectada en %1; se le asigna COM 2").arg(pty));
    EXPECT_EQ(f.FPOrvex->CommPort(), Com2);
    EXPECT_EQ(f.FPOrvex->BaudRate(), br19200);
    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Idle);
    EXPECT_EQ(f.StatusBar1->PanelText(0), QStringLiteral("COM 2 asignado a %1 - Prolific USB-Serial Controller (067b:2303)")
                                              .arg(QString::fromStdString(tree.Node("ttyUSB0"))));
    TUserStore store(f.FPOrvex->StorePath());
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(StoredDeviceForPort(store, Com2), tree.ById(kLink));

    Act("actFPGetSts")->trigger();
    EXPECT_EQ(sim->Sim().Record().CommandsHandled(), 2u);
}

} // namespace
} // namespace kelt
