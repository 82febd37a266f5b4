// The workbench's way in: a Mirra host control with default settings that
// finds the emulator as Com1 through the device override, and the status
// monitor following one real command with intermediate answers.

#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "control/icon_state.h"
#include "dialogs_fixture.h"

namespace kelt::testing {
namespace {

// No fixture here: the control is built with its default constructor, as the workbench builds it.
TEST(MonitorFollowsCommand, ThroughTheDeviceOverride)
{
    TTempDir config;
    TSimHarness sim;
    ASSERT_TRUE(sim.Start());
    sim->SetFiscalStatus(0xC080);
    sim->SetPrinterStatus(0x0001);  // receipt paper near its end
    // Three intermediate answers while the printer works on the status command.
    sim->SetCommandWorkTime(0x0001, TWorkTime{450, 150, TKeepAlive::Intermediate});

    // XDG_CONFIG_HOME points the control's default settings at the temporary folder, and those
    // defaults give Com1 as the port.
    TEnvScope home("XDG_CONFIG_HOME", config.Path());
    // Com1 then resolves to the emulator's pseudo-terminal through the environment.
    TEnvScope device("KELT_DEVICE_COM1", sim.SlavePath());
    TFPMirraHostControl control;
    ASSERT_EQ(control.CommPort(), Com1);
    control.SetBaudRate(br9600);
    control.SetSyncMode(true);
    control.SetMessagePump([&] { QtPump(control); });
    TQtFPDialogs& dialogs = InstallQtDialogs(control);
    dialogs.Retranslate();
    ASSERT_TRUE(control.OpenStatusMonDialog());
    TStsMonDlg& monitor = *dialogs.StatusMonitor();
    // This is the blink sequence that the test later searches for among the recorded icon states.
    monitor.SetBlinkSteps({{{icsInProcess, 10}, {icsBusy, 7}, {icsInProcess, 10}}});
    EXPECT_EQ(monitor.IconState(), icsOffline);

    monitor.ConnectButton()->click();
    ASSERT_EQ(control.State(), EFP_S_Idle) << control.LastErrorMsg();
    EXPECT_EQ(monitor.MessagePanel()->text(), "Port is open");

    // Connected after the port is open, so only the changes caused by the status command are
    // recorded.
    QSignalSpy spy(&monitor, &TStsMonDlg::IconStateChanged);
    std::vector<QString> messages;
    // Captures the message panel at each icon change, so a message shown only while the command
    // runs can still be checked afterwards.
    QObject::connect(&monitor, &TStsMonDlg::IconStateChanged, &monitor,
                     [&](int) { messages.push_back(monitor.MessagePanel()->text()); });
    monitor.GetStatusButton()->click();
    ASSERT_EQ(control.State(), EFP_S_Idle);
    EXPECT_EQ(control.LastError(), EFP_Success);

    std::vector<int> states;
    for (const QList<QVariant>& call : spy)
        states.push_back(call.at(0).toInt());
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), icsWarning) << "a fiscal printer low on paper";
    const std::array<int, 3> steps{icsInProcess, icsBusy, icsInProcess};
    // std::search finds the three steps only as a consecutive run.
    const auto blink = std::search(states.begin(), states.end(), steps.begin(), steps.end());
    EXPECT_NE(blink, states.end()) << "the intermediate answers blink the icon";
    EXPECT_NE(std::find(messages.begin(), messages.end(), QString("Command: Obtener estado")), messages.end());
    EXPECT_EQ(monitor.MessagePanel()->text(), "Answer recieved");
    EXPECT_EQ(monitor.findChild<QLabel*>("LastCommandValue")->text(), "0001 - Obtener estado");
    EXPECT_EQ(monitor.findChild<QLabel*>("ReceiptValue")->text(), "Near end");
    EXPECT_EQ(monitor.findChild<QLabel*>("IconText")->text(), "Warning");
    EXPECT_EQ(control.GetIconState(), icsWarning);
    EXPECT_EQ(monitor.findChild<QLabel*>("PortPanel")->text(), "COM 1");

    // Closing the port returns the panel and the icon to their offline state.
    ASSERT_TRUE(control.ClosePort());
    EXPECT_EQ(monitor.MessagePanel()->text(), "Port closed");
    EXPECT_EQ(monitor.IconState(), icsOffline);
}

} // namespace
} // namespace kelt::testing
