// The profile-selection popup of the status bar.
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/select_profile_form.h"
#include "app/settings.h"
#include "modal_watch.h"
#include "scratch_home.h"

namespace kelt {
namespace {

using test::ScratchHome;

// One row of the height table: how many profiles are listed, and the popup height expected in
// pixels.
struct HeightCase {
    int profiles;
    int height;
};

class PopupHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(PopupHeight, GrowsFifteenPixelsPerProfileBetweenBounds)
{
    EXPECT_EQ(TSelProfileForm::PopupHeight(GetParam().profiles), GetParam().height);
}

// Heights grow by 15 per profile within bounds: 1 and 3 profiles give the 50 minimum (3×15=45), 4
// gives 60, 5 gives 75, and 10 and 11 both stop at 150.
INSTANTIATE_TEST_SUITE_P(Counts, PopupHeight, ::testing::Values(
    HeightCase{1, 50}, HeightCase{3, 50}, HeightCase{4, 60}, HeightCase{5, 75},
    HeightCase{10, 150}, HeightCase{11, 150}),
    [](const auto& info) { return std::to_string(info.param.profiles) + "Profiles"; });

TEST(SelectProfilePopup, SitsJustAboveTheStatusBarOverTheProfilePanel)
{
    const QRect main(100, 200, 800, 600);
    // Fixed numbers pin the placement, so any change in how the corner is computed shows up here.
    EXPECT_EQ(TSelProfileForm::PopupTopLeft(main, 20, 500, 50), QPoint(606, 729));
}

class SelectProfile : public ::testing::Test {
protected:
    // The popup under test runs modally.
    test::TModalExpected modal;
    // The home is declared before settings and form, so the redirected environment exists when
    // they are built and is restored only after they are destroyed.
    ScratchHome home;
    TKELTSettings settings;
    TSelProfileForm form;
    const QRect mainWindow{50, 60, 900, 700};

    void SetUp() override
    {
        settings.InitSettings(home.SettingsPath());
        for (const char* name : {"Segundo", "Tercero"}) {
            auto profile = std::make_unique<TKELTProfile>(name);
            profile->DiagDir = home.Path(QString(name) + "/diag/");
            settings.Profiles.Add(std::move(profile));
        }
        // Segundo (index 1) is the default while Tercero (index 2) is current, so a test can tell
        // a real choice from a fall back.
        settings.DefaultIndex = 1;
        settings.SelectProfile(2);
    }

    // Runs the popup; `act` plays the user once it is shown.
    int Run(std::function<void()> act)
    {
        // The step is posted with a zero timer, so it runs inside the modal loop that Execute
        // starts below.
        QTimer::singleShot(0, &form, [this, act] {
            act();
            // A popup the user left open would hang the test run.
            if (form.isVisible())
                QTimer::singleShot(0, &form, [this] { form.done(-1); });
        });
        return form.Execute(settings, mainWindow, 20, 600);
    }

    // The centre of a row in viewport coordinates, used as the point to click.
    QPoint RowCenter(int row) const { return form.ListBox1->visualItemRect(form.ListBox1->item(row)).center(); }
};

TEST_F(SelectProfile, ListsThePlainNamesWithNoneSelected)
{
    QStringList names;
    int selected = 0;
    QSize size;
    QPoint place;
    Run([&] {
        for (int i = 0; i < form.ListBox1->count(); ++i)
            names << form.ListBox1->item(i)->text();
        selected = form.SelectedIndex();
        size = form.size();
        place = form.pos();
        QTest::keyClick(form.ListBox1, Qt::Key_Escape);
    });
    EXPECT_EQ(names, (QStringList{"Default", "Segundo", "Tercero"}));
    // A fresh popup has no selection, so Enter alone must not pick a profile.
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(size.height(), 50);
    // With three profiles the height is the 50-pixel minimum from the table above.
    EXPECT_EQ(place, TSelProfileForm::PopupTopLeft(mainWindow, 20, 600, 50));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(SelectProfile, EnterSelectsTheChosenProfileAndCreatesItsFolders)
{
    const int result = Run([&] {
        // Clicking Segundo and pressing Enter accepts, and selecting it creates the diag folder
        // set for it in SetUp.
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, RowCenter(1));
        QTest::keyClick(form.ListBox1, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(settings.CurrentIndex, 1);
    EXPECT_TRUE(QFileInfo(home.Path("Segundo/diag")).isDir());
}

TEST_F(SelectProfile, EnterWithoutASelectionDoesNothingAndEscCancels)
{
    bool openAfterEnter = false;
    const int result = Run([&] {
        QTest::keyClick(form.ListBox1, Qt::Key_Return);
        // Enter with nothing selected must leave the popup open and not accepted.
        openAfterEnter = form.isVisible() && form.result() != QDialog::Accepted;
        QTest::keyClick(form.ListBox1, Qt::Key_Escape);
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(result, QDialog::Rejected);
    // Escape rejects, and the current profile stays Tercero.
    EXPECT_EQ(settings.CurrentIndex, 2);
}

TEST_F(SelectProfile, DoubleClickSelectsTheEntryUnderTheMouse)
{
    const int result = Run([&] {
        // A double click alone both picks the row and accepts, with no Enter needed.
        QTest::mouseDClick(form.ListBox1->viewport(), Qt::LeftButton, {}, RowCenter(0));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(settings.CurrentIndex, 0);
}

// A click below the last entry keeps the chosen one, so Enter still takes it.
TEST_F(SelectProfile, AClickBelowTheEntriesKeepsTheChoice)
{
    const int result = Run([&] {
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, RowCenter(0));
        // This click is 3 pixels above the bottom of the viewport, below the three rows.
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                          QPoint(10, form.ListBox1->viewport()->height() - 3));
        QTest::keyClick(form.ListBox1, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(settings.CurrentIndex, 0);
}

} // namespace
} // namespace kelt
