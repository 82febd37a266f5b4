// The configuration dialog's page of ports on a device tree of our own whose
// adapter is the printer emulator's pseudo-terminal: a port pointed at a
// device with one choice, kept on OK only, and devices coming and going while
// the page is open.

#include <fstream>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "control/dialogs/device_monitor.h"
#include "control/dialogs/ports_page.h"
#include "dialogs_fixture.h"
#include "fake_device_tree.h"
#include "platform/device_names.h"
#include "platform/tls_files.h"
#include "platform/user_store.h"
#include "ser2net_server.h"

namespace kelt::testing {
namespace {

// The fields are vendor id, product id, maker, product and serial number, in the order the device
// description checked in the first test shows them.
const FakeDeviceTree::Usb kAdapter{"0403", "6001", "FTDI", "FT232R USB UART", "A50285BI"};
// The stable by-id name under which the adapter is offered and stored.
constexpr const char* kAdapterLink = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

class PortsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.Path().empty());
        ASSERT_TRUE(sim_.Start());
        tree_.AddUart("ttyS0", 4);
        // The USB node is backed by the emulator's pseudo-terminal, so a port mapped to it reaches
        // the printer.
        tree_.AddUsb("ttyUSB0", kAdapter, kAdapterLink, 2, sim_.SlavePath());
        control_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        control_->SetBaudRate(br9600);
        control_->SetSyncMode(true);
        control_->SetMessagePump([c = control_.get()] { QtPump(*c); });
        dialogs_ = &InstallQtDialogs(*control_);
        // The device monitor watches the fake tree's roots, not the machine's.
        dialogs_->DeviceMonitor().SetRoots({tree_.Dev(), tree_.Sys()});
    }
    void TearDown() override
    {
        control_.reset();
        sim_.Stop();
    }

    TFPMirraHostControl& Control() { return *control_; }
    TQtFPDialogs& Dialogs() { return *dialogs_; }
    // Loads a fresh store from the file on each call, so it returns what was saved, not what the
    // page holds. An empty string means no stored mapping.
    std::string StoredCom3()
    {
        TUserStore store(dir_.File("registry.ini"));
        store.Load();
        return StoredDeviceForPort(store, Com3);
    }

    // Points a port at the choice whose device is path, as the user would.
    static bool Choose(TPortsPage& page, int port, const std::string& path)
    {
        // Matches on the item data, which is the device path, not on the shown text. A path that
        // is not offered gives false and leaves the choice untouched.
        QComboBox* choice = page.DeviceChoice(port);
        const int index = choice->findData(QString::fromStdString(path));
        if (index < 0)
            return false;
        choice->setCurrentIndex(index);
        return true;
    }

    // Members are built in declaration order, so dir_ must come before config_, which reads its
    // path.
    TTempDir dir_;
    TEnvScope config_{"XDG_CONFIG_HOME", dir_.Path()};
    // Both scopes replace any outer value for the fixture's lifetime, so every test starts from
    // the same port settings.
    TEnvScope noCom3_{"KELT_DEVICE_COM3", ""};
    TEnvScope noCom2_{"KELT_DEVICE_COM2", ""};
    TSimHarness sim_;
    FakeDeviceTree tree_;
    std::unique_ptr<TFPMirraHostControl> control_;
    TQtFPDialogs* dialogs_ = nullptr;
};

TEST_F(PortsPage, OneChoiceMapsComThreeAndTheNextCommandGoesThere)
{
    QString tab, com3Before, com3After, describedAs, mappedPorts;
    bool okAfter = false, chosen = false;
    bool shown = false;
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        TPortsPage& page = *dialog.PortsPage();
        tab = dialog.Pages()->tabText(dialog.Pages()->indexOf(&page));
        // Selecting Com3 in the main list makes OK store it as the current port, which the open
        // below then uses.
        dialog.PortList()->setCurrentIndex(Com3);
        com3Before = page.PortState(Com3);
        chosen = Choose(page, Com3, tree_.ById(kAdapterLink));
        okAfter = dialog.OkButton()->isEnabled();
        com3After = page.PortState(Com3);
        // value(0) gives null when no row ends with ttyUSB0, hence the check. Column 1 lists the
        // mapped ports and column 2 the description.
        QTreeWidgetItem* adapter = page.DeviceList()->findItems("ttyUSB0", Qt::MatchEndsWith).value(0);
        if (adapter) {
            mappedPorts = adapter->text(1);
            describedAs = adapter->text(2);
        }
        dialog.OkButton()->click();
    }, &shown));
    ASSERT_TRUE(shown);
    ASSERT_TRUE(chosen) << "the adapter is offered under its stable name";
    EXPECT_EQ(tab, "Ports");
    EXPECT_EQ(com3Before, "Absent") << "Com3's built-in device is not in this tree";
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(com3After, "Present");
    EXPECT_EQ(describedAs, "FTDI FT232R USB UART (0403:6001), serial number A50285BI");
    EXPECT_EQ(mappedPorts, "Com 3");

    // The stored mapping is the by-id link, not the /dev node, which lets it survive the
    // renumbering tried in the plug test.
    EXPECT_EQ(StoredCom3(), tree_.ById(kAdapterLink));
    EXPECT_EQ(Control().CommPort(), Com3);
    ASSERT_TRUE(Control().OpenPort()) << Control().LastErrorMsg();
    EXPECT_EQ(Control().Port().DevicePath(), tree_.ById(kAdapterLink));
    ASSERT_TRUE(Control().CmdGetStatus()) << Control().LastErrorMsg();
    // Exactly one frame, the status command, reached the emulator through the mapped port.
    EXPECT_EQ(sim_->Record().Frames().size(), 1u);
}

TEST_F(PortsPage, CancelKeepsTheStoredMapping)
{
    bool chosen = false;
    EXPECT_FALSE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        chosen = Choose(*dialog.PortsPage(), Com3, tree_.ById(kAdapterLink));
        dialog.CancelButton()->click();
    }));
    EXPECT_TRUE(chosen);
    // Cancel saved nothing, even though the choice was made on the page.
    EXPECT_EQ(StoredCom3(), "");

    // Put back to its built-in device with the first choice.
    {
        // Writes a mapping to a device missing from the tree straight into the store, as a saved
        // setting would be.
        TUserStore store(dir_.File("registry.ini"));
        ASSERT_TRUE(store.Load());
        ASSERT_TRUE(SetStoredDeviceForPort(store, Com3, "/dev/ttyUSB7"));
        ASSERT_TRUE(store.Save());
    }
    QString shownAs;
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        QComboBox* choice = dialog.PortsPage()->DeviceChoice(Com3);
        shownAs = choice->currentText();
        // Index 0 is the choice for the built-in device; keeping it on OK removes the stored
        // mapping instead of storing a new one.
        choice->setCurrentIndex(0);
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(shownAs, "/dev/ttyUSB7 (absent)");
    EXPECT_EQ(StoredCom3(), "");
}

TEST_F(PortsPage, DevicesPluggedInAndOutShowAtOnce)
{
    const std::string link = tree_.ById(kAdapterLink);
    bool offered = false, absent = false, backAgain = false, modemListed = false;
    QString whileAway;
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        TPortsPage& page = *dialog.PortsPage();
        EXPECT_TRUE(Choose(page, Com3, link));

        // Adds a third device with no by-id link, so it is offered under its node path. The list
        // then holds ttyS0, ttyUSB0 and ttyACM0.
        tree_.AddUsb("ttyACM0", {"1d6b", "0104", "Mirra", "Impresora fiscal", ""}, "", 3);
        // qWaitFor keeps processing events for up to 10 seconds, which lets the device monitor's
        // notice reach the page.
        modemListed = QTest::qWaitFor([&] { return page.DeviceList()->topLevelItemCount() == 3; }, 10000);
        offered = page.DeviceChoice(Com1)->findData(QString::fromStdString(tree_.Node("ttyACM0"))) >= 0;

        // Removing both the node and the link makes Com3's device absent while its mapping stays.
        tree_.Remove("ttyUSB0", kAdapterLink);
        absent = QTest::qWaitFor([&] { return page.PortState(Com3) == "Absent"; }, 10000);
        whileAway = page.DeviceChoice(Com3)->currentText();

        tree_.AddUsb("ttyUSB1", kAdapter, "", 2, sim_.SlavePath());
        // The adapter returns under a new node with the same by-id link repointed to it, so the
        // link mapping finds it present again.
        tree_.LinkById(kAdapterLink, "../../ttyUSB1");
        backAgain = QTest::qWaitFor([&] { return page.PortState(Com3) == "Present"; }, 10000);
        dialog.OkButton()->click();
    }));
    EXPECT_TRUE(modemListed);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(absent);
    EXPECT_EQ(whileAway, QString::fromStdString(link) + " (absent)") << "the mapping stays while its device is away";
    EXPECT_TRUE(backAgain);
    EXPECT_EQ(StoredCom3(), link);
}

TEST_F(PortsPage, APortSetByTheEnvironmentIsShownAndNotOffered)
{
    // A port fixed by the environment is shown with that device, but its choice is disabled and
    // its state follows the device.
    TEnvScope fixed("KELT_DEVICE_COM2", sim_.SlavePath());
    bool enabled = true;
    QString shownAs, state;
    ASSERT_FALSE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        QComboBox* choice = dialog.PortsPage()->DeviceChoice(Com2);
        enabled = choice->isEnabled();
        shownAs = choice->currentText();
        state = dialog.PortsPage()->PortState(Com2);
        dialog.CancelButton()->click();
    }));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(shownAs, QString::fromStdString(sim_.SlavePath()));
    EXPECT_EQ(state, "Present");
}

// Typing into the page as the technician does, on the shown, active dialog.
void TypeAddress(TConfigDlg& dialog, const QString& address, const QString& ca)
{
    // Shows the page and picks Com3 as the network port before typing. Each field is cleared
    // before the key clicks, so an empty string leaves that field empty.
    TPortsPage& page = *dialog.PortsPage();
    dialog.Pages()->setCurrentWidget(&page);
    page.NetworkPort()->setCurrentIndex(Com3);
    page.NetworkAddress()->clear();
    QTest::keyClicks(page.NetworkAddress(), address);
    page.TlsCa()->clear();
    QTest::keyClicks(page.TlsCa(), ca);
    QTest::mouseClick(page.UseAddress(), Qt::LeftButton);
}

// An address typed on the page goes on the port as typed, with its TLS files,
// and the next command reaches the printer through the real ser2net.
TEST_F(PortsPage, ATypedAddressReachesThePrinterThroughTheServer)
{
    // A real ser2net speaking RFC 2217 sits in front of the emulator's pseudo-terminal.
    TSer2net server(dir_.Path());
    ASSERT_TRUE(server.Start(sim_.SlavePath(), TSer2net::TKind::Rfc2217));
    const QString address = QString::fromStdString(server.Address());
    QString refused, accepted, unusedFiles, state, shownAs;
    bool active = false;
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        dialog.activateWindow();
        // Recorded now and checked after the dialog closes, since the typing below needs an active
        // window.
        active = QTest::qWaitForWindowActive(&dialog);
        dialog.PortList()->setCurrentIndex(Com3);
        // This address is refused with a notice, and Com3's mapping stays empty, as the check on
        // before shows.
        TypeAddress(dialog, "rfc2217://127.0.0.1", "");
        refused = dialog.PortsPage()->NetworkNotice();
        const std::string before = dialog.PortsPage()->DeviceMap()[Com3];
        // The server's own address is accepted with no notice because it is on the loopback.
        TypeAddress(dialog, address, "");
        accepted = dialog.PortsPage()->NetworkNotice();
        // Kept, but said to go unused on this plain address.
        TypeAddress(dialog, address, "/home/tecnico/ca.pem");
        unusedFiles = dialog.PortsPage()->NetworkNotice();
        // The port now shows as Network, with the typed address as its shown choice.
        state = dialog.PortsPage()->PortState(Com3);
        shownAs = dialog.PortsPage()->DeviceChoice(Com3)->currentText();
        EXPECT_EQ(before, "") << "a malformed address changes nothing";
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(active);
    EXPECT_NE(refused.indexOf("Not a network address"), -1) << refused.toStdString();
    EXPECT_EQ(accepted, "") << "127.0.0.1 is no foreign network";
    EXPECT_NE(unusedFiles.indexOf("TLS files are used only with"), -1) << unusedFiles.toStdString();
    EXPECT_EQ(state, "Network");
    EXPECT_EQ(shownAs, address);

    TUserStore store(dir_.File("registry.ini"));
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(StoredDeviceForPort(store, Com3), server.Address());
    // The CA file is kept with the address, although this address does not use it.
    EXPECT_EQ(StoredTlsFilesForPort(store, Com3).caFile, "/home/tecnico/ca.pem");
    ASSERT_TRUE(Control().OpenPort()) << Control().LastErrorMsg();
    ASSERT_TRUE(Control().CmdGetStatus()) << Control().LastErrorMsg();
    // One frame reached the emulator, through ser2net.
    EXPECT_EQ(sim_->Record().Frames().size(), 1u);
}

TEST_F(PortsPage, PlainRfc2217AcrossForeignNetworksIsKeptAsTypedButSaidToTravelInTheClear)
{
    // A scheme and host in capitals are stored exactly as typed.
    const QString typed = "RFC2217://Caja1.Example.com:2001";
    const QString ca = QString::fromStdString(dir_.File("ca.pem"));
    QString plain, missingFile, encrypted;
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog);
        TypeAddress(dialog, typed, "");
        plain = dialog.PortsPage()->NetworkNotice();
        // The CA path does not exist yet, so the notice names it as unreadable.
        TypeAddress(dialog, "rfc2217+tls://caja1.example.com:3001", ca);
        missingFile = dialog.PortsPage()->NetworkNotice();
        // Creating the file makes the same TLS address pass with no notice.
        std::ofstream(ca.toStdString()) << "-----BEGIN CERTIFICATE-----\n";
        TypeAddress(dialog, "rfc2217+tls://caja1.example.com:3001", ca);
        encrypted = dialog.PortsPage()->NetworkNotice();
        // Typed again last, so the plain address is what OK stores.
        TypeAddress(dialog, typed, "");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    }));
    EXPECT_NE(plain.indexOf("in the clear"), -1) << plain.toStdString();
    EXPECT_EQ(missingFile, "This file cannot be read; the port will not open until it can: " + ca);
    EXPECT_EQ(encrypted, "");
    EXPECT_EQ(StoredCom3(), typed.toStdString());
}

// An address emptied on the page gives the port back to its own device: the
// network mapping goes, on the page and in the store.
TEST_F(PortsPage, AnEmptiedAddressGivesThePortBackToItsDevice)
{
    {
        TUserStore store(dir_.File("registry.ini"));
        store.Load();
        // Save runs only after the mapping was set.
        ASSERT_TRUE(SetStoredDeviceForPort(store, Com3, "rfc2217://127.0.0.1:2001") && store.Save());
    }
    QString before, after, shownAs, notice;
    // "?" differs from every expected value, so a map that was never read shows up as a failure.
    std::string mapped = "?";
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog);
        before = dialog.PortsPage()->PortState(Com3);
        // Emptying both the address and the CA field removes the network mapping.
        TypeAddress(dialog, "", "");
        mapped = dialog.PortsPage()->DeviceMap()[Com3];
        after = dialog.PortsPage()->PortState(Com3);
        shownAs = dialog.PortsPage()->DeviceChoice(Com3)->currentText();
        notice = dialog.PortsPage()->NetworkNotice();
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(before, "Network");
    EXPECT_EQ(mapped, "");
    EXPECT_EQ(after, "Absent") << "Com3's built-in device is not in this tree";
    // The choice goes back to the one for the built-in device.
    EXPECT_TRUE(shownAs.startsWith("Default")) << shownAs.toStdString();
    EXPECT_EQ(notice, "");
    EXPECT_EQ(StoredCom3(), "");
}

// TLS files beside an address that is no TLS one would go unused: the page
// says so, whichever way the port is reached, and keeps them for the day the
// address becomes one.
TEST_F(PortsPage, TlsFilesOnAPortThatIsNoTlsOneAreSaidToGoUnused)
{
    const QString ca = QString::fromStdString(dir_.File("ca.pem"));
    // The CA file exists, so no notice is about an unreadable file.
    std::ofstream(ca.toStdString()) << "-----BEGIN CERTIFICATE-----\n";
    QString plain, serial, tls;
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog);
        // With a plain network address, the files go unused and the traffic is unencrypted.
        TypeAddress(dialog, "rfc2217://127.0.0.1:2001", ca);
        plain = dialog.PortsPage()->NetworkNotice();
        // With no address, the serial device is used and the files go unused.
        TypeAddress(dialog, "", ca);
        serial = dialog.PortsPage()->NetworkNotice();
        // A TLS address uses the files, so there is no notice.
        TypeAddress(dialog, "rfc2217+tls://127.0.0.1:3001", ca);
        tls = dialog.PortsPage()->NetworkNotice();
        // Typed last with the CA still set, so OK stores a tcp address together with the file.
        TypeAddress(dialog, "tcp://127.0.0.1:2001", ca);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(plain, "TLS files are used only with rfc2217+tls:// or tls:// addresses: this one does not use them, "
                     "and its traffic travels in the clear.");
    EXPECT_EQ(serial, "TLS files are used only with rfc2217+tls:// or tls:// addresses: this port has none and "
                      "does not use them.");
    EXPECT_EQ(tls, "");
    TUserStore store(dir_.File("registry.ini"));
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(StoredDeviceForPort(store, Com3), "tcp://127.0.0.1:2001");
    EXPECT_EQ(StoredTlsFilesForPort(store, Com3).caFile, ca.toStdString());
}

} // namespace
} // namespace kelt::testing
