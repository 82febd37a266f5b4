// The options dialog "Opciones", driven through its widgets.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "app/folder_edit.h"
#include "app/settings.h"
#include "modal_watch.h"
#include "scratch_home.h"

namespace kelt {
namespace {

using test::ScratchHome;

// Fiscal-data block shared by every profile. Its only placeholder, %1, takes the fiscal name, so
// profiles differ here only in FiscName. PVNum 3 and RespIVA 1 are the values the copy test later
// expects on the copied profile.
const char kFisc[] =
    "<FiscData><FiscName>%1</FiscName><RUTNum/><PVNum>3</PVNum><RespIVA>1</RespIVA>"
    "<TFMaxAmount>2500000</TFMaxAmount><AddressStreet/><AddressNumber/><AddressFloor/><AddressApt/>"
    "<AddressCity/><AddressPostalCode/><AddressProv>0</AddressProv></FiscData>";

QString Profile(const QString& name, const QString& attributes, const QString& folders)
{
    return "<Profile" + attributes + "><Name>" + name + "</Name>" + folders +
           "<HTs><Config Name=\"Linea\"><HTLine Index=\"0\">de " + name + "</HTLine></Config></HTs>" +
           QString::fromLatin1(kFisc).arg("Fiscal " + name) + "</Profile>";
}

// Every test starts from the same three-profile file written into a scratch home and loaded into a
// fresh dialog, then works only through the widgets. EditProfiles is what the dialog edits;
// Profiles holds the live values that only OK replaces.
class OptionsDialog : public ::testing::Test {
protected:
    // The dialog under test runs modally.
    test::TModalExpected modal;
    // Declared before settings, so the scratch home is built first and destroyed last, as members
    // are destroyed in reverse order.
    ScratchHome home;
    TKELTSettings settings;
    // B's own folders, kept for comparison. bDiag lies outside bBase, so a check would notice if
    // the diagnostics folder were derived from the base instead of read from the file.
    QString bBase, bDiag, bLogos, bAudits;

    // A (default), B with folders of its own (B's diagnostics folder lies
    // elsewhere) and C; B is current.
    void SetUp() override
    {
        bBase = home.Path("b/");
        bDiag = home.Path("otro/diag/");
        bLogos = home.Path("b/Logos/");
        bAudits = home.Path("b/Informes/");
        // A and C carry empty folder elements; only B names its folders.
        const QString empty = "<BaseDir/><DiagDir/><LogosDir/><AuditsDir/>";
        const QString bFolders = "<BaseDir>" + bBase + "</BaseDir><DiagDir>" + bDiag + "</DiagDir><LogosDir>" +
                                 bLogos + "</LogosDir><AuditsDir>" + bAudits + "</AuditsDir>";
        // Each flag starts at a value some test flips or guards: PrintFiscalCharsDoc is clicked
        // off before OK, PrintLogoInDocs must stay False, and LastProfileAsDefault is toggled in
        // the cancel and modal tests.
        const QString xml =
            "<?xml version=\"1.0\"?>\n<Settings><LastProfileAsDefault>True</LastProfileAsDefault>"
            "<PrintFiscalCharsDoc>True</PrintFiscalCharsDoc><PrintLogoInDocs>False</PrintLogoInDocs>"
            "<AddSerNumToAuditFiles>True</AddSerNumToAuditFiles><AddPOSNumToAuditFiles>True</AddPOSNumToAuditFiles>"
            "<Profiles>" +
            Profile("A", " Default=\"True\"", empty) + Profile("B", "", bFolders) + Profile("C", "", empty) +
            "</Profiles></Settings>";
        // The file must exist before InitSettings reads it.
        ScratchHome::Write(home.SettingsPath(), xml.toUtf8());
        settings.InitSettings(home.SettingsPath());
        // Makes B the current profile, which the "(Sel)" mark and the row chosen on opening
        // reflect.
        settings.SelectProfile(1);
    }

    // BeginOptions fills the dialog before it is shown. The event pass then lets show and layout
    // settle, so the item rectangles and visibility checks that follow see real geometry. OK calls
    // this again to see the dialog rebuilt from saved state.
    void Open()
    {
        settings.BeginOptions();
        settings.show();
        QCoreApplication::processEvents();
    }

    // Processes events first so the list is laid out, then clicks the item's visual centre through
    // the viewport, as a user would, instead of setting the current row directly.
    void ClickRow(int row)
    {
        QListWidget* list = settings.lstProfiles;
        QCoreApplication::processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // selectAll followed by key clicks replaces the whole text one keystroke at a time. Each
    // intermediate text therefore reaches the edit's change handlers. Typing "Taller" over "B"
    // ends as "Taller", not "BTaller".
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    static void Click(QAbstractButton* button)
    {
        // Clicks 6 pixels in from the left at mid-height, a point inside the button whatever its
        // width.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // The list texts with their marks: "(Def)" for the default and "(Sel)" for the current
    // profile. They appear in that order when both apply, as in "Taller (Def) (Sel)".
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < settings.lstProfiles->count(); ++i)
            captions << settings.lstProfiles->item(i)->text();
        return captions;
    }

    // Same order as Folders(), so the two lists compare directly. The audits edit is read even
    // though it is hidden on this page.
    QStringList FolderEdits() const
    {
        return {settings.edtProfileDir->text(), settings.edtProfileDiagDir->text(),
                settings.edtProfileLogosDir->text(), settings.edtProfileAuditsDir->text()};
    }

    static QStringList Folders(const TKELTProfile& p) { return {p.BaseDir, p.DiagDir, p.LogosDir, p.AuditsDir}; }

    // The layout expected for a profile named name, each entry ending in a slash. For example,
    // Standard("Taller")[1] is Documents + "ORVEX/KELT/Taller/Diagnosticos/".
    static QStringList Standard(const QString& name)
    {
        const QString base = ScratchHome::Documents() + "ORVEX/KELT/" + name + "/";
        return {base, base + "Diagnosticos/", base + "Logos/", base + "Informes/"};
    }
};

TEST_F(OptionsDialog, OpensOnTheProfilesPageShowingTheProfileInUse)
{
    Open();
    EXPECT_EQ(settings.windowTitle(), "Opciones");
    // Index 1 is the profiles page; index 0 is the general page, as the modal test shows.
    EXPECT_EQ(settings.Pages->currentIndex(), 1);
    EXPECT_EQ(Captions(), (QStringList{"A (Def)", "B (Sel)", "C"}));
    EXPECT_EQ(settings.SelectedProfileIndex(), 1);
    EXPECT_EQ(settings.edtProfileName->text(), "B");
    EXPECT_EQ(FolderEdits(), (QStringList{bBase, bDiag, bLogos, bAudits}));
    // Showing it changed nothing.
    EXPECT_EQ(settings.EditProfiles[1].Name, "B");
    EXPECT_EQ(Folders(settings.EditProfiles[1]), (QStringList{bBase, bDiag, bLogos, bAudits}));
    EXPECT_TRUE(settings.chkLastProfileDefault->isChecked());
    EXPECT_FALSE(settings.chkPrintLogoInDocs->isChecked());
    EXPECT_FALSE(settings.edtProfileAuditsDir->isVisibleTo(&settings));
}

TEST_F(OptionsDialog, ClickingAProfileShowsItsOwnFoldersAndChangesNothing)
{
    Open();
    ClickRow(1);
    EXPECT_EQ(settings.SelectedProfileIndex(), 1);
    EXPECT_EQ(settings.edtProfileName->text(), "B");
    EXPECT_EQ(FolderEdits(), (QStringList{bBase, bDiag, bLogos, bAudits}));
    EXPECT_EQ(Folders(settings.EditProfiles[1]), (QStringList{bBase, bDiag, bLogos, bAudits}));
    EXPECT_EQ(Captions(), (QStringList{"A (Def)", "B (Sel)", "C"}));
}

// Gestures that leave a single-choice list box's entry chosen: the edits on the
// right keep acting on the profile they show.
struct TKeepChoiceCase {
    const char* name;
    // Acts on the list after row 1 is chosen. The test then requires that B is still the selected
    // profile.
    std::function<void(QListWidget*)> gesture;
};

// Lets gtest print a case by its name in test names and failure messages.
void PrintTo(const TKeepChoiceCase& c, std::ostream* os) { *os << c.name; }

class OptionsDialogKeepsTheChoice : public OptionsDialog, public ::testing::WithParamInterface<TKeepChoiceCase> {};

TEST_P(OptionsDialogKeepsTheChoice, SoEditsStillReachTheShownProfile)
{
    Open();
    ClickRow(1);
    GetParam().gesture(settings.lstProfiles);
    EXPECT_EQ(settings.SelectedProfileIndex(), 1);
    EXPECT_EQ(settings.edtProfileName->text(), "B");
    Type(settings.edtProfileName, "Taller");
    EXPECT_EQ(settings.EditProfiles[1].Name, "Taller");
    EXPECT_EQ(Captions(), (QStringList{"A (Def)", "Taller (Sel)", "C"}));
    Click(settings.btnProfileDefault);
    EXPECT_EQ(Captions(), (QStringList{"A", "Taller (Def) (Sel)", "C"}));
}

INSTANTIATE_TEST_SUITE_P(Gestures, OptionsDialogKeepsTheChoice, ::testing::Values(
    TKeepChoiceCase{"ClickBelowTheLastEntry", [](QListWidget* list) {
        // Clicks 5 pixels above the viewport's bottom, below the third and last entry when the
        // list is taller than its rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
    }},
    TKeepChoiceCase{"CtrlClickOnTheChosenEntry", [](QListWidget* list) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(1)).center());
    }},
    TKeepChoiceCase{"CtrlSpace", [](QListWidget* list) {
        // In Qt item views, Ctrl+Space toggles the selection of the current item.
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    }}),
    [](const ::testing::TestParamInfo<TKeepChoiceCase>& info) { return std::string(info.param.name); });

// With nothing selected, the name edit still takes text, but no profile and no folder edit may
// change.
TEST_F(OptionsDialog, EditsWithoutASelectedProfileChangeNothing)
{
    Open();
    settings.lstProfiles->clearSelection();
    const QString shownBase = settings.edtProfileDir->text();
    Type(settings.edtProfileName, "Huerfano");
    EXPECT_EQ(settings.edtProfileDir->text(), shownBase);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(settings.EditProfiles[i].Name, "Huerfano");
}

// Renaming re-derives all four folders from the new name. This replaces even bDiag, which lay
// outside B's base folder.
TEST_F(OptionsDialog, RenamingResetsTheFoldersToTheStandardLayout)
{
    Open();
    ClickRow(1);
    Type(settings.edtProfileName, "Taller");
    EXPECT_EQ(FolderEdits(), Standard("Taller"));
    EXPECT_EQ(settings.EditProfiles[1].Name, "Taller");
    EXPECT_EQ(Folders(settings.EditProfiles[1]), Standard("Taller"));
    EXPECT_EQ(Captions(), (QStringList{"A (Def)", "Taller (Sel)", "C"}));
    // The live profiles wait for OK.
    EXPECT_EQ(settings.Profiles[1].Name, "B");
    EXPECT_EQ(settings.Profiles[1].DiagDir, bDiag);
}

// Folders set by the program, shown or derived, are seen from their start.
TEST_F(OptionsDialog, FoldersShowFromTheirStart)
{
    Open();
    ClickRow(1);
    // A cursor at position 0 means the edit shows its text from the start. The hidden audits edit
    // is left out.
    const auto starts = [this] {
        QList<int> positions;
        for (TFolderEdit* edit : {settings.edtProfileDir, settings.edtProfileDiagDir, settings.edtProfileLogosDir})
            positions << edit->Edit->cursorPosition();
        return positions;
    };
    EXPECT_EQ(starts(), (QList<int>{0, 0, 0}));
    Type(settings.edtProfileName, "Taller");
    EXPECT_EQ(starts(), (QList<int>{0, 0, 0}));
    // "/otra/base" is 10 characters, so the cursor stays where typing left it, at its end.
    Type(settings.edtProfileDir->Edit, "/otra/base");
    EXPECT_EQ(settings.edtProfileDir->Edit->cursorPosition(), 10) << "typing is left alone";
    EXPECT_EQ(settings.edtProfileDiagDir->Edit->cursorPosition(), 0);
}

// A new base moves the other three folders under it and adds trailing slashes: "/srv/c" becomes
// "/srv/c/", "/srv/c/Diagnosticos/" and so on. Editing diag or logos afterwards changes only that
// folder, and the name stays "C".
TEST_F(OptionsDialog, ANewBaseFolderMovesTheOthersButTheyMoveAlone)
{
    Open();
    ClickRow(2);
    Type(settings.edtProfileDir->Edit, "/srv/c");
    EXPECT_EQ(Folders(settings.EditProfiles[2]),
              (QStringList{"/srv/c/", "/srv/c/Diagnosticos/", "/srv/c/Logos/", "/srv/c/Informes/"}));

    Type(settings.edtProfileDiagDir->Edit, "/otra/diag");
    Type(settings.edtProfileLogosDir->Edit, "/otros/logos");
    EXPECT_EQ(Folders(settings.EditProfiles[2]),
              (QStringList{"/srv/c/", "/otra/diag/", "/otros/logos/", "/srv/c/Informes/"}));
    EXPECT_EQ(settings.EditProfiles[2].Name, "C");
}

// Add appends "Perfil nuevo" with the standard layout and three HTs, the third named "Fantasia".
// Its base folder is not created on disk.
TEST_F(OptionsDialog, AddCreatesAStandardProfileWithoutItsFolders)
{
    Open();
    Click(settings.btnProfileAdd);
    ASSERT_EQ(settings.EditProfiles.Count(), 4);
    EXPECT_EQ(Captions().last(), "Perfil nuevo");
    EXPECT_EQ(settings.SelectedProfileIndex(), 3);
    EXPECT_EQ(settings.edtProfileName->text(), "Perfil nuevo");
    const TKELTProfile& added = settings.EditProfiles[3];
    EXPECT_EQ(Folders(added), Standard("Perfil nuevo"));
    EXPECT_EQ(FolderEdits(), Standard("Perfil nuevo"));
    ASSERT_EQ(added.HTs.size(), 3u);
    EXPECT_EQ(added.HTs[2]->Name, "Fantasia");
    EXPECT_FALSE(QFileInfo::exists(Standard("Perfil nuevo")[0]));
}

// After "+" or "Copiar" the user types the new profile's name straight away.
struct TNewProfileCase {
    const char* name;
    int chosenRow;   // -1: none
    // A pointer to member, so each case picks its button on the fixture's own dialog when the test
    // runs.
    QPushButton* TKELTSettings::*button;
};

void PrintTo(const TNewProfileCase& c, std::ostream* os) { *os << c.name; }

class OptionsDialogNewProfile : public OptionsDialog, public ::testing::WithParamInterface<TNewProfileCase> {};

TEST_P(OptionsDialogNewProfile, TakesTheTypedNameInPlaceOfTheGivenOne)
{
    Open();
    if (GetParam().chosenRow >= 0)
        ClickRow(GetParam().chosenRow);
    Click(settings.*GetParam().button);
    ASSERT_EQ(settings.EditProfiles.Count(), 4);
    // keyClicks goes to the focus widget, so typing into anything but the name edit would make
    // later checks misleading.
    ASSERT_EQ(settings.focusWidget(), settings.edtProfileName);
    QTest::keyClicks(settings.focusWidget(), "Taller");
    // "Taller" replaces the given name whole instead of being appended to it. The new row carries
    // no mark.
    EXPECT_EQ(settings.EditProfiles[3].Name, "Taller");
    EXPECT_EQ(Captions().last(), "Taller");
}

INSTANTIATE_TEST_SUITE_P(Buttons, OptionsDialogNewProfile, ::testing::Values(
    TNewProfileCase{"Add", -1, &TKELTSettings::btnProfileAdd},
    TNewProfileCase{"Copy", 0, &TKELTSettings::btnProfileCopy}),
    [](const ::testing::TestParamInfo<TNewProfileCase>& info) { return std::string(info.param.name); });

// Copy does nothing without a selection. From B, it keeps B's folders without re-deriving them and
// keeps B's fiscal data, under the name "Copia de B".
TEST_F(OptionsDialog, CopyKeepsFoldersAndDataUnderANewName)
{
    Open();
    settings.lstProfiles->clearSelection();
    Click(settings.btnProfileCopy);
    EXPECT_EQ(settings.EditProfiles.Count(), 3) << "nothing selected, nothing copied";

    ClickRow(1);
    Click(settings.btnProfileCopy);
    ASSERT_EQ(settings.EditProfiles.Count(), 4);
    const TKELTProfile& copy = settings.EditProfiles[3];
    EXPECT_EQ(copy.Name, "Copia de B");
    EXPECT_EQ(Folders(copy), (QStringList{bBase, bDiag, bLogos, bAudits}));
    EXPECT_EQ(copy.FiscName, "Fiscal B");
    EXPECT_EQ(copy.PVNum, 3);
    EXPECT_EQ(copy.RespIVA, 1);
    ASSERT_EQ(copy.HTs.size(), 1u);
    EXPECT_EQ(copy.HTs[0]->GetLine(0), "de B");
    // The header objects are distinct, so editing the copy's lines cannot alter B's.
    EXPECT_NE(copy.HTs[0].get(), settings.EditProfiles[1].HTs[0].get());
    EXPECT_EQ(settings.SelectedProfileIndex(), 3);
    EXPECT_EQ(settings.edtProfileName->text(), "Copia de B");
    EXPECT_EQ(FolderEdits(), (QStringList{bBase, bDiag, bLogos, bAudits}));
}

TEST_F(OptionsDialog, DefaultMarksTheSelectedProfile)
{
    Open();
    ClickRow(2);
    Click(settings.btnProfileDefault);
    // Only the working default moves: A loses "(Def)" while DefaultIndex keeps 0 until OK.
    EXPECT_EQ(settings.EditDefaultIndex, 2);
    EXPECT_EQ(Captions(), (QStringList{"A", "B (Sel)", "C (Def)"}));
    EXPECT_EQ(settings.SelectedProfileIndex(), 2);
    EXPECT_EQ(settings.DefaultIndex, 0);
}

// defaultIndex and currentIndex are set before opening, deleted is the row clicked, and captions
// and selected are expected afterwards.
struct DeleteCase {
    const char* name;
    int defaultIndex;
    int currentIndex;
    int deleted;
    QStringList captions;
    int selected;
};

class DeleteProfile : public OptionsDialog, public ::testing::WithParamInterface<DeleteCase> {};

// Take "CurrentGoesToTheDefault": C is default, B is current, and B is deleted. C moves to index 1
// and takes both marks, and the selection lands on 1. Profiles keeps 3 entries, since deletion
// waits for OK.
TEST_P(DeleteProfile, MovesTheMarksAndTheSelection)
{
    const DeleteCase& c = GetParam();
    settings.DefaultIndex = c.defaultIndex;
    settings.SelectProfile(c.currentIndex);
    Open();
    ClickRow(c.deleted);
    Click(settings.btnProfileDel);
    EXPECT_EQ(Captions(), c.captions);
    EXPECT_EQ(settings.SelectedProfileIndex(), c.selected);
    EXPECT_EQ(settings.edtProfileName->text(), settings.EditProfiles[c.selected].Name);
    EXPECT_EQ(settings.Profiles.Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteProfile, ::testing::Values(
    DeleteCase{"Default", 0, 1, 0, {"B (Def) (Sel)", "C"}, 0},
    DeleteCase{"CurrentGoesToTheDefault", 2, 1, 1, {"A", "C (Def) (Sel)"}, 1},
    DeleteCase{"LaterMarksShift", 2, 2, 0, {"B", "C (Def) (Sel)"}, 0},
    DeleteCase{"LastEntry", 0, 1, 2, {"A (Def)", "B (Sel)"}, 1},
    DeleteCase{"DefaultWhileAnotherIsCurrent", 1, 0, 1, {"A (Def) (Sel)", "C"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Deleting the last profile leaves a "Default" profile with the standard layout. Unlike Add, its
// Diagnosticos and Informes/XML folders are created on disk at once.
TEST_F(OptionsDialog, DeletingEveryProfileLeavesAFreshDefault)
{
    Open();
    for (int i = 0; i < 3; ++i) {
        ClickRow(0);
        Click(settings.btnProfileDel);
    }
    ASSERT_EQ(settings.EditProfiles.Count(), 1);
    EXPECT_EQ(Captions(), (QStringList{"Default (Def) (Sel)"}));
    EXPECT_EQ(settings.SelectedProfileIndex(), 0);
    EXPECT_EQ(Folders(settings.EditProfiles[0]), Standard("Default"));
    EXPECT_TRUE(QFileInfo(Standard("Default")[1]).isDir());
    EXPECT_TRUE(QFileInfo(Standard("Default")[3] + "XML").isDir());
}

TEST_F(OptionsDialog, OkAppliesAndSavesEverything)
{
    Open();
    Click(settings.chkPrintFiscalCharsDoc);
    ClickRow(1);
    Type(settings.edtProfileName, "Taller");
    Click(settings.btnProfileDefault);
    Click(settings.btnOK);
    ASSERT_EQ(settings.result(), QDialog::Accepted);
    // Starts as a failure, so the check passes only if EndOptions wrote a result.
    SettingsResult saved = SettingsResult::Failure("no se llamó");
    EXPECT_EQ(settings.EndOptions(settings.result(), &saved), QDialog::Accepted);
    EXPECT_TRUE(saved) << saved.ErrorText.toStdString();

    EXPECT_FALSE(settings.PrintFiscalCharsDoc);
    EXPECT_FALSE(settings.PrintLogoInDocs) << "the flags without a control keep their value";
    EXPECT_EQ(settings.DefaultIndex, 1);
    EXPECT_EQ(settings.CurrentIndex, 1);
    EXPECT_EQ(settings.CurrentProfile().Name, "Taller");
    EXPECT_TRUE(QFileInfo(Standard("Taller")[1]).isDir()) << "the current profile's folders exist";

    // A second instance read from the file proves the changes were written, not just applied.
    TKELTSettings reread;
    reread.InitSettings(home.SettingsPath());
    EXPECT_EQ(reread.DefaultIndex, 1);
    EXPECT_EQ(reread.Profiles[1].Name, "Taller");
    EXPECT_EQ(Folders(reread.Profiles[1]), Standard("Taller"));
    EXPECT_FALSE(reread.PrintFiscalCharsDoc);

    // Reopening rebuilds the captions from the applied state.
    Open();
    EXPECT_EQ(Captions(), (QStringList{"A", "Taller (Def) (Sel)", "C"}));
}

TEST_F(OptionsDialog, CancelChangesNothing)
{
    // Byte-for-byte copy of the file, so Cancel must not even rewrite it.
    const QByteArray before = ScratchHome::Read(home.SettingsPath());
    Open();
    Click(settings.chkLastProfileDefault);
    ClickRow(0);
    Click(settings.btnProfileDel);
    Click(settings.btnProfileAdd);
    Click(settings.btnCancel);
    ASSERT_EQ(settings.result(), QDialog::Rejected);
    EXPECT_EQ(settings.EndOptions(settings.result()), QDialog::Rejected);
    EXPECT_TRUE(settings.LastProfileAsDefault);
    EXPECT_EQ(settings.ProfileNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(settings.CurrentIndex, 1);
    EXPECT_EQ(ScratchHome::Read(home.SettingsPath()), before);
}

TEST_F(OptionsDialog, AFailedSaveAfterOkIsReportedAndTheChangesStay)
{
    // blocker is a file, so Settings.xml cannot be created beneath it and the save fails.
    ScratchHome::Write(home.Path("blocker"), "archivo");
    settings.SettingsFile = home.Path("blocker/Settings.xml");
    Open();
    ClickRow(2);
    Click(settings.btnProfileDefault);
    Click(settings.btnOK);
    SettingsResult saved;
    EXPECT_EQ(settings.EndOptions(settings.result(), &saved), QDialog::Accepted);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.ErrorText.isEmpty());
    // The changes were still applied in memory despite the failed save.
    EXPECT_EQ(settings.DefaultIndex, 2);
}

TEST_F(OptionsDialog, RunsModallyAndRemembersThePageLastShown)
{
    SettingsResult saved = SettingsResult::Failure("no se llamó");
    // ExecuteOptions runs a modal loop. A zero-delay timer fires inside that loop, so the clicks
    // reach the dialog while it is modal.
    QTimer::singleShot(0, &settings, [this] {
        Click(settings.btnPageGeneral);
        Click(settings.chkLastProfileDefault);
        Click(settings.btnOK);
    });
    EXPECT_EQ(settings.ExecuteOptions(&saved), QDialog::Accepted);
    EXPECT_TRUE(saved);
    EXPECT_FALSE(settings.LastProfileAsDefault);

    int pageAtOpening = -1;
    QTimer::singleShot(0, &settings, [this, &pageAtOpening] {
        pageAtOpening = settings.Pages->currentIndex();
        Click(settings.btnCancel);
    });
    EXPECT_EQ(settings.ExecuteOptions(), QDialog::Rejected);
    // The second run opens on the general page shown last, not on the profiles page that Open
    // started with.
    EXPECT_EQ(pageAtOpening, 0);
}

} // namespace
} // namespace kelt
