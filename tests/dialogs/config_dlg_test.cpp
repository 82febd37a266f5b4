// The configuration dialog driven through the host control: the lists, the OK
// button's enabling, OK and Cancel, and refusal while the port is open.

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "dialogs_fixture.h"
#include "platform/user_store.h"

namespace kelt::testing {
namespace {

using ConfigDialog = DialogsTest;

// Collects the item texts in index order, so a whole list can be compared at once.
QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

TEST_F(ConfigDialog, ShowsTheCurrentSettingsInFixedLists)
{
    Control().SetCommPort(Com3);
    Control().SetBaudRate(br19200);
    Control().SetProtocolType(protocol_Compatible);
    TLinkSettings shownSettings;
    // Each flag starts at the opposite of the expected value, so a callback that never ran cannot
    // pass the checks.
    bool okEnabled = true, editable = true;
    QStringList ports, bauds, protocols;
    QString title, page;
    bool shown = false;
    // OpenConfigDialog gives false when the dialog is cancelled, and RunConfig passes that on.
    EXPECT_FALSE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        shownSettings = dialog.Settings();
        okEnabled = dialog.OkButton()->isEnabled();
        editable = dialog.PortList()->isEditable() || dialog.BaudList()->isEditable() ||
                   dialog.ProtocolList()->isEditable();
        ports = Items(dialog.PortList());
        bauds = Items(dialog.BaudList());
        protocols = Items(dialog.ProtocolList());
        title = dialog.windowTitle();
        page = dialog.Pages()->tabText(0);
        dialog.CancelButton()->click();
    }, &shown));
    // Without this check, the captured values would still be the defaults set above.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shownSettings.commPort, Com3);
    EXPECT_EQ(shownSettings.baudRate, br19200);
    EXPECT_EQ(shownSettings.protocol, protocol_Compatible);
    EXPECT_FALSE(okEnabled) << "setting the lists is not a change by the user";
    EXPECT_FALSE(editable);
    // Com 1 to Com 16 fill indexes 0 to 15, and USB closes the list at index 16.
    ASSERT_EQ(ports.size(), 17);
    EXPECT_EQ(ports.front(), "Com 1");
    EXPECT_EQ(ports[15], "Com 16");
    EXPECT_EQ(ports.back(), "USB");
    EXPECT_EQ(bauds, QStringList({"1200 bps", "2400 bps", "4800 bps", "9600 bps", "19200 bps",
                                  "38400 bps", "57600 bps", "115200 bps"}));
    EXPECT_EQ(protocols, QStringList({"Compatible", "Extended"}));
    EXPECT_EQ(title, "Config ORVEX Fiscal Printer.");
    EXPECT_EQ(page, "Serial Protocol");
}

enum class List { Port, Baud, Protocol };

class ConfigDialogChange : public DialogsTest, public ::testing::WithParamInterface<List> {};

// Maps the test parameter to its list. The nullptr after the switch is reached only for a value
// outside the three enumerators.
QComboBox* ListOf(TConfigDlg& dialog, List list)
{
    switch (list) {
    case List::Port: return dialog.PortList();
    case List::Baud: return dialog.BaudList();
    case List::Protocol: return dialog.ProtocolList();
    }
    return nullptr;
}

// A change by keyboard in any list enables OK; it stays enabled on the
// dialog's next opening.
TEST_P(ConfigDialogChange, EnablesOkForTheDialogsLifetime)
{
    // Both flags start opposite to the expected values, so a callback that never ran fails.
    bool before = true, after = false;
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        before = dialog.OkButton()->isEnabled();
        QComboBox* list = ListOf(dialog, GetParam());
        list->setFocus();
        // Down from index 0 and Up from any other index always land on an existing neighbour, so
        // the current item always changes: index 0 goes to 1, and index 4 goes to 3.
        QTest::keyClick(list, list->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        after = dialog.OkButton()->isEnabled();
        // Clicking OK makes RunConfig return true.
        dialog.OkButton()->click();
    }));
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);

    bool later = false;
    // The second opening is cancelled and gives false. An enabled OK there shows that the same
    // dialog object remembers the earlier change.
    EXPECT_FALSE(RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        later = dialog.OkButton()->isEnabled();
        dialog.CancelButton()->click();
    }));
    EXPECT_TRUE(later);
}

INSTANTIATE_TEST_SUITE_P(Lists, ConfigDialogChange,
                         ::testing::Values(List::Port, List::Baud, List::Protocol),
    ([](const auto& info) {
                             // Indexed by the enumerator's value, so the names must stay in the
                             // order of List.
                             static const char* const kNames[] = {"Port", "Baud", "Protocol"};
                             return std::string(kNames[static_cast<int>(info.param)]);
                         }));

TEST_F(ConfigDialog, OkStoresTheChoiceAndSavesIt)
{
    // Read before the dialog, to show that OK changes the control's setting but not the open
    // port's own value.
    const TProtocolType portProtocol = Control().Port().Protocol();
    ASSERT_TRUE(RunConfig(Control(), Dialogs(), [](TConfigDlg& dialog) {
        // The enumerators serve as list indexes, and the saved integers checked below are those
        // indexes: USB at 16, 115200 bps at 7 and Compatible at 0.
        dialog.PortList()->setCurrentIndex(USB);
        dialog.BaudList()->setCurrentIndex(br115200);
        dialog.ProtocolList()->setCurrentIndex(protocol_Compatible);
        dialog.OkButton()->click();
    }));
    EXPECT_EQ(Control().CommPort(), USB);
    EXPECT_EQ(Control().BaudRate(), br115200);
    EXPECT_EQ(Control().ProtocolType(), protocol_Compatible);
    EXPECT_EQ(Control().Port().Protocol(), portProtocol) << "the port takes it at the next open";

    // A new store loaded from the file proves the choice was saved, not only held by the control.
    TUserStore store(RegistryPath());
    ASSERT_TRUE(store.Load());
    // Starting at -1 makes a missing entry fail the checks, since the results of ReadInteger are
    // not checked.
    int com = -1, baud = -1, protocol = -1;
    store.ReadInteger(TFPCustomControl::DefaultRegistryKey, "Com", com);
    store.ReadInteger(TFPCustomControl::DefaultRegistryKey, "BaudRate", baud);
    store.ReadInteger(TFPCustomControl::DefaultRegistryKey, "Protocol", protocol);
    EXPECT_EQ(com, 16);
    EXPECT_EQ(baud, 7);
    EXPECT_EQ(protocol, 0);
}

TEST_F(ConfigDialog, CancelChangesNothingAlsoInTheRegistry)
{
    // A non-empty file keeps the later comparison from passing between two missing files.
    const std::string before = ReadFileText(RegistryPath());
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(RunConfig(Control(), Dialogs(), [](TConfigDlg& dialog) {
        dialog.PortList()->setCurrentIndex(Com7);
        dialog.BaudList()->setCurrentIndex(br1200);
        dialog.CancelButton()->click();
    }));
    // Com1 and br9600 are the settings in place before the dialog, so cancelling kept them.
    EXPECT_EQ(Control().CommPort(), Com1);
    EXPECT_EQ(Control().BaudRate(), br9600);
    EXPECT_EQ(ReadFileText(RegistryPath()), before);
}

TEST_F(ConfigDialog, EscapeCancels)
{
    EXPECT_FALSE(RunConfig(Control(), Dialogs(), [](TConfigDlg& dialog) {
        dialog.PortList()->setCurrentIndex(Com9);
        // Escape rejects the dialog as Cancel does, so the port chosen in the list is not kept.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(Control().CommPort(), Com1);
}

TEST_F(ConfigDialog, RefusedWhileThePortIsOpen)
{
    ASSERT_TRUE(Control().OpenPort());
    const std::string before = ReadFileText(RegistryPath());
    // Starts true, so only a dialog that never appeared makes the check pass.
    bool shown = true;
    EXPECT_FALSE(RunConfig(Control(), Dialogs(), [](TConfigDlg& dialog) { dialog.OkButton()->click(); },
                           &shown));
    EXPECT_FALSE(shown);
    // The refusal saves nothing.
    EXPECT_EQ(ReadFileText(RegistryPath()), before);
}

TEST_F(ConfigDialog, SpeaksTheSelectedLanguage)
{
    TLanguageScope spanish("es");
    // Retranslates after the scope has switched the language, so the control's texts follow
    // Spanish.
    Control().Retranslate();
    QString title, ok, cancel, page;
    QStringList protocols;
    RunConfig(Control(), Dialogs(), [&](TConfigDlg& dialog) {
        title = dialog.windowTitle();
        ok = dialog.OkButton()->text();
        cancel = dialog.CancelButton()->text();
        page = dialog.Pages()->tabText(0);
        protocols = Items(dialog.ProtocolList());
        dialog.CancelButton()->click();
    });
    EXPECT_EQ(title, "Configurar Impresora Fiscal ORVEX.");
    // The ampersand marks the keyboard mnemonic in Qt button text.
    EXPECT_EQ(ok, "&Aceptar");
    EXPECT_EQ(cancel, "&Cancelar");
    EXPECT_EQ(page, "Protocolo serie");
    EXPECT_EQ(protocols, QStringList({"Compatible", "Extendido"}));

    // Switching back and retranslating renews the texts of the dialog already created, without
    // opening it again; the dialog object outlives RunConfig.
    SelectLanguage("en");
    Control().Retranslate();
    EXPECT_EQ(Dialogs().ConfigDialog()->windowTitle(), "Config ORVEX Fiscal Printer.");
    EXPECT_EQ(Dialogs().ConfigDialog()->ProtocolList()->itemText(1), "Extended");
}

} // namespace
} // namespace kelt::testing
