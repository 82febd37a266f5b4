// "Fiscalización": the taxpayer's data sent and read back, the fiscalization
// with its confirmation, and blocking behind the password, against the
// printer emulator over a pty.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "app/block_pass_form.h"
#include "app/block_password.h"
#include "app/block_password_dialog.h"
#include "app/tabs/fisc_tab.h"
#include "tabs_sim_fixture.h"

namespace kelt {
namespace {

// Fixture for the "Fiscalización" tab. Each test runs with the default QLocale set to Spanish
// (Argentina), the locale the expected confirmation text is written for, with its comma decimals
// such as "% 21,00".
class FiscTab : public test::TabsSimTest {
protected:
    void SetUp() override
    {
        TabsSimTest::SetUp();
        // Saved before setDefault so TearDown can put it back; without this the Argentine locale
        // would stay in force for every later test in the same process.
        oldLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    }
    void TearDown() override
    {
        // Restored before the base TearDown, mirroring the order of SetUp.
        QLocale::setDefault(oldLocale);
        TabsSimTest::TearDown();
    }

    // Reaches the tab through the form, so it assumes Form().tabFisc has been built.
    TFiscTab& Tab() { return *Form().tabFisc; }

    // A printer fresh from the factory, not yet fiscalized.
    void FactoryPrinter()
    {
        // An emulator that is in Manufacture mode with no fiscalization and an empty fiscalizedOn.
        // Fiscalizing needs that state, and it lets the report test see a printer without a
        // fiscalization date. The serial is the one actGetFPData must read back.
        Sim().Printer().With([](auto& d) {
            d.mode = TSimMode::Manufacture;
            d.counters.fiscalizations = 0;
            d.fiscalizedOn.clear();
            d.serial = "MIR0001234";
        });
    }

    // The data a technician types in, through the controls.
    void TypeData()
    {
        TFiscTab& t = Tab();
        t.edtFiscDataFiscName->setText(QString::fromUtf8("Panadería La Espiga"));
        t.edtFiscDataRUTNum->setText("20-12345678-6");
        t.edtFiscDataPVNum->setText("7");
        // Index 4 is the entry the first two tests follow through: the profile stores RespIVA 4,
        // the printer receives 'T' and the confirmation shows "Monotributista Social".
        t.cmbFiscRespIva->setCurrentIndex(4);
        t.edtFiscTFMaxAmount->setText("1500000");
        // The ^e/^E codes are sent as ESC 0x01 / ESC 0x00 and come back as typed.
        t.edtFiscAdrStreet->setText("^eAv.^E Corrientes");
        t.edtFiscAdrNumber->setText("1234");
        t.edtFiscAdrFloor->setText("3");
        // Non-ASCII text, checked to survive the round trip through the printer unchanged.
        t.edtFiscAdrApt->setText(QString::fromUtf8("ÑB"));
        t.edtFiscAdrCity->setText(QString::fromUtf8("Córdoba"));
        t.edtFiscAdrPostalCode->setText("X5000ABC");
        // Combo index 15 is province code 16 ("16 - Chaco"): the code is the index plus one.
        t.cmbFiscAdrProvince->setCurrentIndex(15);
    }

    QLocale oldLocale;
};

// The typed values reach the profile as soon as they are typed, before anything is sent.
TEST_F(FiscTab, SentDataReachThePrinterAndComeBackIntoTheTab)
{
    Show(Form().tabFisc);
    TypeData();
    EXPECT_EQ(Profile().AddressProv, 16);
    EXPECT_EQ(Profile().PVNum, 7);
    EXPECT_EQ(Profile().RespIVA, 4);
    EXPECT_EQ(Profile().RUTNum, "20-12345678-6");

    // With every group checked, sending takes five commands. The next test shows that unchecking
    // two groups leaves three.
    Act("actFiscSendData")->trigger();
    EXPECT_EQ(Commands(), 5u);
    Sim().Printer().With([](const auto& d) {
        // The CUIT reaches the printer with its dashes removed: "20-12345678-6" becomes
        // "20123456786".
        EXPECT_EQ(d.cuit, "20123456786");
        EXPECT_EQ(d.pointOfSale, 7);
        EXPECT_EQ(d.vatResp, 'T');
        EXPECT_EQ(d.tckInvMax, 1500000);
        // Not typed by TypeData. The rate is held in hundredths, so 2100 comes back into the tab
        // as "21" and appears in the confirmation as "% 21,00".
        EXPECT_EQ(d.standardVatRate, 2100);
        // The length 18 is needed because the literal holds an embedded \x00 that would otherwise
        // end the string. The literal is split so that "\x01" cannot swallow the following "A" as
        // a hex digit.
        EXPECT_EQ(d.address.street, std::string("\x1B\x01" "Av.\x1B\x00" " Corrientes", 18));
        EXPECT_EQ(d.address.province, 16);
    });

    // Another profile's values in the tab, then the printer's back.
    Profile().AddressProv = 3;
    // The tab is refilled from a changed profile, with the apartment cleared, so that every value
    // checked below can only have come from the printer.
    Profile().RUTNum = "1";
    Profile().AddressApt.clear();
    Tab().FillFromProfile();
    Act("actFiscGetData")->trigger();
    EXPECT_EQ(Tab().edtFiscDataRUTNum->text(), "20123456786");
    EXPECT_EQ(Tab().cmbFiscAdrProvince->currentIndex(), 15);
    EXPECT_EQ(Tab().cmbFiscAdrProvince->currentText(), "16 - Chaco");
    EXPECT_EQ(Tab().edtFiscAdrApt->text(), QString::fromUtf8("ÑB"));
    EXPECT_EQ(Tab().edtFiscAdrStreet->text(), "^eAv.^E Corrientes");
    EXPECT_EQ(Tab().edtFiscDataFiscName->text(), QString::fromUtf8("Panadería La Espiga"));
    EXPECT_EQ(Tab().cmbFiscRespIva->currentIndex(), 4);
    EXPECT_EQ(Tab().edtFiscDataMaxDisc->text(), "21");
    // Reading also writes the printer's values back into the profile: province 3 becomes 16 again.
    EXPECT_EQ(Profile().AddressProv, 16);
    const std::string on = Sim().Printer().With([](const auto& d) { return d.fiscalizedOn; });
    // fiscalizedOn is a string of digits that the label splits into pairs, for example "123456" is
    // shown as "12/34/56".
    EXPECT_EQ(Tab().lblFiscDate->text().toStdString(), on.substr(0, 2) + "/" + on.substr(2, 2) + "/" + on.substr(4));
}

TEST_F(FiscTab, UncheckedGroupsAreGreyedAndNotSent)
{
    Show(Form().tabFisc);
    TypeData();
    TFiscTab& t = Tab();
    // A click unchecks the address group and greys its controls.
    t.chkFiscAddress->click();
    for (QWidget* control : {static_cast<QWidget*>(t.edtFiscAdrStreet), static_cast<QWidget*>(t.edtFiscAdrCity),
                             static_cast<QWidget*>(t.cmbFiscAdrProvince)})
        EXPECT_FALSE(control->isEnabled());
    // The checkbox itself stays enabled so the group can be checked again.
    EXPECT_TRUE(t.chkFiscAddress->isEnabled());
    t.chkFiscTFMax->click();
    EXPECT_FALSE(t.lblFiscTFMax->isEnabled());
    // For the ticket-invoice maximum only the label is greyed; the amount edit stays enabled.
    EXPECT_TRUE(t.edtFiscTFMaxAmount->isEnabled());

    Act("actFiscSendData")->trigger();
    // Two fewer commands than with every group checked, and the printer keeps its previous address
    // and maximum.
    EXPECT_EQ(Commands(), 3u);
    Sim().Printer().With([](const auto& d) {
        EXPECT_NE(d.address.province, 16);
        EXPECT_NE(d.tckInvMax, 1500000);
    });
}

TEST_F(FiscTab, FiscalizingShowsThePrintersDataAndSendsOnlyOnOk)
{
    FactoryPrinter();
    Show(Form().tabFisc);
    TypeData();
    // Sending first loads the typed data into the printer; the count taken here is the baseline
    // for the fiscalization's own commands.
    Act("actFiscSendData")->trigger();
    const size_t sent = Commands();

    QString text;
    // The handler is armed before the trigger because the box is modal and blocks the trigger
    // until it closes. The handler copies the text and cancels.
    WhenModal("FiscalizeConfirmBox", [&](QWidget& box) {
        text = box.findChild<QLabel*>("lblConfirmText")->text();
        Press(box, QDialogButtonBox::Cancel);
    });
    Act("actFiscFiscalize")->trigger();
    // Cancel still costs one command, the read of the printer's data, after which the tab holds
    // the printer's values.
    EXPECT_EQ(Commands(), sent + 1);
    EXPECT_EQ(Sim().Printer().Mode(), TSimMode::Manufacture);
    // Amounts are printed with two decimals from hundredths: a maximum of 1500000 is shown as "$
    // 15000,00" and a rate of 2100 as "% 21,00".
    EXPECT_EQ(text, QString::fromUtf8("Verifique que los datos con los que se va a fiscalizar sean correctos\n\n"
                                      "Razon Social : \t\t\tPanadería La Espiga\n"
                                      "Num. CUIT : \t\t\t20-12345678-6\n"
                                      "Num. Caja : \t\t\t7\n"
                                      "Resp. ante el IVA : \t\t\tMonotributista Social\n"
                                      "Calle : \t\t\t\t^eAv.^E Corrientes\n"
                                      "Número : \t\t\t\t1234\n"
                                      "Piso : \t\t\t\t3\n"
                                      "Departamento/Local/Oficina : \tÑB\n"
                                      "Localidad : \t\t\tCórdoba\n"
                                      "Código Postal : \t\t\tX5000ABC\n"
                                      "Código de provincia : \t\t16\n"
                                      "Tasa de IVA estándard : \t\t% 21,00\n"
                                      "Monto máximo de tique-factura : \t$ 15000,00\n"
                                      "\n¿Está seguro que desea continuar?"));
    // The tab holds what the printer holds.
    EXPECT_EQ(Tab().edtFiscDataRUTNum->text(), "20123456786");

    WhenModal("FiscalizeConfirmBox", [&](QWidget& box) { Press(box, QDialogButtonBox::Ok); });
    Act("actFiscFiscalize")->trigger();
    // With Ok, two commands follow the read and the emulator leaves Manufacture for Fiscal.
    EXPECT_EQ(Commands(), sent + 3);
    EXPECT_EQ(Sim().Printer().Mode(), TSimMode::Fiscal);
}

TEST_F(FiscTab, AMaximumThatIsNoWholeNumberEndsTheFiscalizationBeforeTheConfirmation)
{
    FactoryPrinter();
    // A printer that answers its ticket-invoice maximum empty.
    Sim().Commands().Register(0x0507, [](const TSimCommand&) {
        TSimAnswer answer;
        answer.data = {"NOMBRE", "20123456786", "7", "I", "Calle", "1", "", "", "Ciudad", "C1000AAA",
                       "0", "2100", "", ""};
        return answer;
    });
    Show(Form().tabFisc);
    bool confirmation = false;
    // The flag must stay false: the failure comes before the box is shown.
    WhenModal("FiscalizeConfirmBox", [&](QWidget& box) {
        confirmation = true;
        Press(box, QDialogButtonBox::Cancel);
    });
    QString error;
    ExpectErrorBox(&error);
    Act("actFiscFiscalize")->trigger();
    EXPECT_FALSE(confirmation);
    EXPECT_TRUE(error.contains(QString::fromUtf8("no es un número entero"))) << error.toStdString();
    // Only the read is sent. The profile's maximum stays empty, yet the fields read before the
    // failure already fill the tab ("NOMBRE").
    EXPECT_EQ(Commands(), 1u);
    EXPECT_EQ(Profile().TFMaxAmount, "");
    EXPECT_EQ(Tab().edtFiscDataFiscName->text(), "NOMBRE");
}

TEST_F(FiscTab, BlockingNeedsTheRightPasswordAndAConfirmation)
{
    TMainForm& f = Form();
    // The stored hash is for "clave-de-prueba". The wrong attempt below differs only in the case
    // of one letter, so the comparison must be case-sensitive.
    f.Settings->BlockPasswordHash = QString::fromStdString(HashBlockPassword("clave-de-prueba"));
    Show(f.tabFisc);

    // A wrong password is said and asked again; Cancel sends nothing.
    bool wrongSaid = false;
    // The wrong-password box handler is armed inside the password form's handler, so it waits for
    // the box that the form's own click raises.
    WhenModal("BlockPassForm", [&](QWidget& dialog) {
        auto& form = static_cast<TBlockPassForm&>(dialog);
        WhenModal("WrongPasswordBox", [&](QWidget& box) {
            wrongSaid = static_cast<QMessageBox&>(box).text() == QString::fromUtf8("Contraseña incorrecta.\nIntente nuevamente.");
            static_cast<QMessageBox&>(box).accept();
        });
        form.PwdEdt->setText("clave-de-Prueba");
        // Clicking BitBtn1 with a wrong password leaves the form open with its edit emptied;
        // BitBtn2 then closes it without a command.
        form.BitBtn1->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.PwdEdt->text(), "");
        form.BitBtn2->click();
    });
    Act("actFiscBlock")->trigger();
    EXPECT_TRUE(wrongSaid);
    EXPECT_EQ(Commands(), 0u);

    // Esc leaves as Cancel does.
    WhenModal("BlockPassForm", [](QWidget& dialog) {
        QTest::keyClick(static_cast<TBlockPassForm&>(dialog).PwdEdt, Qt::Key_Escape);
    });
    Act("actFiscBlock")->trigger();
    EXPECT_EQ(Commands(), 0u);

    // The right password, then Cancel in the confirmation: nothing either.
    QString question;
    // Reused for the last two attempts. Return in the edit submits the form like its button.
    const auto rightPassword = [this](QWidget& dialog) {
        auto& form = static_cast<TBlockPassForm&>(dialog);
        form.PwdEdt->setText("clave-de-prueba");
        QTest::keyClick(form.PwdEdt, Qt::Key_Return);
    };
    WhenModal("BlockPassForm", rightPassword);
    // Armed after the password form because the confirmation only appears once that form accepts.
    WhenModal("BlockConfirmBox", [&](QWidget& box) {
        question = static_cast<QMessageBox&>(box).text();
        Press(box, QDialogButtonBox::Cancel);
    });
    Act("actFiscBlock")->trigger();
    EXPECT_EQ(question, QString::fromUtf8("¿Está seguro que desea bloquear la impresora fiscal?"));
    EXPECT_EQ(Commands(), 0u);

    WhenModal("BlockPassForm", rightPassword);
    WhenModal("BlockConfirmBox", [](QWidget& box) { Press(box, QDialogButtonBox::Ok); });
    Act("actFiscBlock")->trigger();
    // One command blocks the printer, and the emulator reports Blockade.
    EXPECT_EQ(Commands(), 1u);
    EXPECT_EQ(Sim().Printer().Mode(), TSimMode::Blockade);
}

TEST_F(FiscTab, ReceivingWithoutAFiscalizationDateKeepsTheLabelAndPrintingAlsoFillsTheTab)
{
    FactoryPrinter();
    Show(Form().tabFisc);
    // A label preset by hand. The factory printer has no fiscalization date, so reading must leave
    // the label as it is.
    Tab().lblFiscDate->setText("05/05/05");
    const size_t printed = Sim().Printer().Printed().size();
    // The report prints one item and also fills the tab with the printer's business name.
    Act("actFiscPrtReport")->trigger();
    EXPECT_EQ(Tab().lblFiscDate->text(), "05/05/05");
    EXPECT_EQ(Sim().Printer().Printed().size(), printed + 1);
    EXPECT_EQ(Tab().edtFiscDataFiscName->text(),
              QString::fromStdString(Sim().Printer().With([](const auto& d) { return d.businessName; })));
}

TEST_F(FiscTab, GetFPDataReadsTheSerialNumberAndLeavesTheProfile)
{
    FactoryPrinter();
    Profile().FiscName = "propio";
    // Run by name through the action manager. It uses two commands and sets FPSerialNumber but
    // leaves the profile's FiscName alone.
    Form().ActionManager1->Execute(QStringLiteral("actGetFPData"));
    EXPECT_EQ(Form().FPSerialNumber, "MIR0001234");
    EXPECT_EQ(Commands(), 2u);
    EXPECT_EQ(Profile().FiscName, "propio");
}

TEST_F(FiscTab, TheOptionsChangeTheBlockPasswordOnlyWithTheOldOne)
{
    TKELTSettings& settings = *Form().Settings;
    settings.BlockPasswordHash = QString::fromStdString(HashBlockPassword("vieja"));
    // Changes made between BeginOptions and EndOptions(Accepted) are committed only at EndOptions.
    settings.BeginOptions();
    WhenModal("BlockPasswordDialog", [](QWidget& widget) {
        auto& dialog = static_cast<TBlockPasswordDialog&>(widget);
        // The wrong old password and the mismatched repeat are each refused with the dialog kept
        // open; only the third click, with both right, closes it.
        dialog.edtOldPassword->setText("otra");
        dialog.edtNewPassword->setText("nueva");
        dialog.edtRepeatPassword->setText("nueva");
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.lblProblem->text(), QString::fromUtf8("La contraseña actual no es correcta."));
        dialog.edtOldPassword->setText("vieja");
        dialog.edtRepeatPassword->setText("nueba");
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.lblProblem->text(), QString::fromUtf8("Las dos contraseñas nuevas no coinciden."));
        dialog.edtRepeatPassword->setText("nueva");
        dialog.btnOK->click();
    });
    settings.btnBlockPassword->click();
    // Nothing changes until the options are accepted.
    EXPECT_TRUE(VerifyBlockPassword(settings.BlockPasswordHash.toStdString(), "vieja"));
    settings.EndOptions(QDialog::Accepted);
    EXPECT_TRUE(VerifyBlockPassword(settings.BlockPasswordHash.toStdString(), "nueva"));
    EXPECT_FALSE(VerifyBlockPassword(settings.BlockPasswordHash.toStdString(), "vieja"));

    // The file keeps the hash, never the password, and reads it back.
    const QByteArray file = test::ScratchHome::Read(home.SettingsPath());
    // The settings file stores an argon2id hash and never the plain new password. A fresh settings
    // object reads the same hash back.
    EXPECT_TRUE(file.contains("<BlockPasswordHash>$argon2id$"));
    EXPECT_FALSE(file.contains("nueva"));
    TKELTSettings reread;
    reread.InitSettings(home.SettingsPath());
    EXPECT_EQ(reread.BlockPasswordHash, settings.BlockPasswordHash);
}

// A stored hash that is no hash matches no password: the technician is told
// the setting is damaged instead of being asked again and again.
TEST_F(FiscTab, ADamagedPasswordSettingIsSaidSoAndBlocksNothing)
{
    const QString damaged = QString::fromUtf8(kDamagedBlockPasswordText);
    EXPECT_TRUE(damaged.contains(QString::fromUtf8("dañada")));
    TKELTSettings& settings = *Form().Settings;
    // It has the argon2id prefix and parameters, but IsBlockPasswordHash does not accept it as a
    // hash.
    settings.BlockPasswordHash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$roto");
    Show(Form().tabFisc);

    QString boxName, boxText;
    WhenModal("BlockPassForm", [&](QWidget& dialog) {
        auto& form = static_cast<TBlockPassForm&>(dialog);
        // Catches whichever modal comes next, whatever its name, so its object name can be checked
        // below.
        OnNextModal([&](QWidget& box) {
            boxName = box.objectName();
            boxText = static_cast<QMessageBox&>(box).text();
        });
        form.PwdEdt->setText("cualquiera");
        // The damaged setting is reported and the form stays open; nothing is sent.
        form.BitBtn1->click();
        EXPECT_TRUE(form.isVisible());
        form.BitBtn2->click();
    });
    Act("actFiscBlock")->trigger();
    EXPECT_EQ(boxName, "DamagedPasswordBox");
    EXPECT_EQ(boxText, damaged);
    EXPECT_EQ(Commands(), 0u);

    settings.BeginOptions();
    QString problem;
    WhenModal("BlockPasswordDialog", [&](QWidget& widget) {
        auto& dialog = static_cast<TBlockPasswordDialog&>(widget);
        dialog.edtOldPassword->setText("cualquiera");
        dialog.edtNewPassword->setText("nueva");
        dialog.edtRepeatPassword->setText("nueva");
        // The options dialog reports the same damaged-setting text instead of a wrong old
        // password. It is cancelled and the options rejected.
        dialog.btnOK->click();
        problem = dialog.lblProblem->text();
        dialog.btnCancel->click();
    });
    settings.btnBlockPassword->click();
    settings.EndOptions(QDialog::Rejected);
    EXPECT_EQ(problem, damaged);

    // Accepted: the factory default and a freshly made hash. Rejected: an empty string, "roto",
    // and a string with the hash's layout.
    for (const std::string& sound : {std::string(kDefaultBlockPasswordHash), HashBlockPassword("otra")})
        EXPECT_TRUE(IsBlockPasswordHash(sound)) << sound;
    for (const char* broken : {"", "roto", "$argon2id$v=19$m=65536,t=2,p=1$OzEfDWk7wdjzY7xYnc2s9w$ppygxTfBYW"})
        EXPECT_FALSE(IsBlockPasswordHash(broken)) << broken;
}

TEST_F(FiscTab, TheFactoryHashIsNotWrittenAndAcceptsNoGuess)
{
    TKELTSettings& settings = *Form().Settings;
    EXPECT_EQ(settings.BlockPasswordHash, QLatin1String(kDefaultBlockPasswordHash));
    // Asserted, since reading the file only means something once saving succeeded. The factory
    // hash is left out of the file.
    ASSERT_TRUE(settings.SaveSettings());
    EXPECT_FALSE(test::ScratchHome::Read(home.SettingsPath()).contains("BlockPasswordHash"));
    // The factory hash matches none of these guesses, and a string that is no hash matches
    // nothing.
    for (const char* guess : {"", "1234", "bloquear"})
        EXPECT_FALSE(VerifyBlockPassword(kDefaultBlockPasswordHash, guess)) << guess;
    EXPECT_FALSE(VerifyBlockPassword("no es un hash", "1234"));
}

} // namespace
} // namespace kelt
