// The "Logos del usuario" tab: the profile's bitmap files, the preview of
// what prints, and the upload to the printer emulator with its progress.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>

#include "app/progress_window.h"
#include "app/settings.h"
#include "app/tabs/logos_tab.h"
#include "control/logo.h"
#include "printer_work_fixture.h"
#include "user_click.h"

namespace kelt::test {
namespace {

// Joins the fixture folder set by the KELT_BMP_FIXTURES build definition and a file name into the
// path of a test bitmap; the tests copy these files into the profile, and read one in place when
// they need reference pixels.
QString Fixture(const char* name)
{
    return QStringLiteral(KELT_BMP_FIXTURES "/") + QString::fromLatin1(name);
}

// Helpers that put fixture bitmaps into the current profile's logo folder and drive the logo tab
// through its list, keys and actions, on top of the printer-work fixture and its emulator.
class LogosTab : public PrinterWorkTest {
protected:
    // Read from the current profile on every call, so it names the folder of whichever profile is
    // current at that moment.
    QString LogosDir() { return Form().Settings->CurrentProfile().LogosDir; }
    void Put(const char* fixture, const QString& as)
    {
        // The folder may be missing, as in the test that removes it, and the copy would fail
        // without it.
        QDir().mkpath(LogosDir());
        // QFile::copy does not overwrite an existing file, so an earlier copy under the same name
        // is removed first.
        QFile::remove(QDir(LogosDir()).filePath(as));
        // A failed copy ends only this helper, not the calling test, though the failure is still
        // recorded.
        ASSERT_TRUE(QFile::copy(Fixture(fixture), QDir(LogosDir()).filePath(as)));
    }
    TLogosTab& Show()
    {
        TMainForm& f = Form();
        // Switching only when needed, then pumping events once, gives the page its layout before
        // any entry's rectangle is asked for.
        if (f.PageControl1->currentWidget() != f.tabLogos) {
            f.PageControl1->setCurrentWidget(f.tabLogos);
            QApplication::processEvents();  // lays the page out
        }
        return *f.tabLogos;
    }
    QStringList Listed()
    {
        QStringList names;
        for (int i = 0; i < Show().lstLogosDisk->count(); ++i)
            names << Show().lstLogosDisk->item(i)->text();
        // Sorted so the comparison does not depend on the list's order; the default sort compares
        // code units, so "DOS.BMP" comes before "tres.Bmp" and "uno.bmp".
        names.sort();
        return names;
    }
    // A mouse click on the entry, and what it set off.
    void Pick(const QString& name)
    {
        QListWidget* list = Show().lstLogosDisk;
        // The name must match exactly one entry, or the click could land on another file.
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // An entry scrolled out of view has no rectangle worth clicking.
        list->scrollToItem(found[0]);
        // The click goes to the viewport, in its coordinates, at the centre of the entry, as a
        // real mouse press would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
        // Lets the tab handle the click and update its labels and picture before the caller checks
        // them.
        QApplication::processEvents();
    }
    void Press(Qt::Key key)
    {
        QListWidget* list = Show().lstLogosDisk;
        list->setFocus();
        QTest::keyClick(list, key);
        QApplication::processEvents();
    }
    bool ProbarEnabled()
    {
        // Enabled states are recomputed first, so the answer reflects the present state rather
        // than the last update run.
        Form().ActionManager1->RunUpdates();
        return Act("actLogosTestSel")->isEnabled();
    }
    bool PrinterLoadingLogo()
    {
        // True while the emulated printer is in the logo configuration sub-state, where an
        // unfinished upload leaves it.
        return Sim().Printer().With([](const TPrinterData& d) { return d.subState == TSimSubState::LogoConfig; });
    }
};

TEST_F(LogosTab, ListsTheBitmapsOfTheProfileWhateverTheCaseOfTheirExtension)
{
    Put("shapes_1bit.bmp", QStringLiteral("uno.bmp"));
    Put("shapes_1bit.bmp", QStringLiteral("DOS.BMP"));
    Put("shapes_1bit.bmp", QStringLiteral("tres.Bmp"));
    Put("shapes_1bit.bmp", QStringLiteral("cuatro.bmp.txt"));
    Put("shapes_1bit.bmp", QStringLiteral("cinco.png"));
    // A folder whose name ends in .bmp is not listed; only files count.
    QDir(LogosDir()).mkpath(QStringLiteral("carpeta.bmp"));
    EXPECT_EQ(Listed(), (QStringList{"DOS.BMP", "tres.Bmp", "uno.bmp"}));
}

TEST_F(LogosTab, AMissingFolderGivesAnEmptyListAndEnviarDoesNothing)
{
    QDir(LogosDir()).removeRecursively();
    EXPECT_TRUE(Listed().isEmpty());
    Forget();
    Act("actLogosSendLogos")->trigger();
    EXPECT_TRUE(Received().empty());
}

TEST_F(LogosTab, TheColourBitmapIsShownAsTheOneBitRasterThePrinterGets)
{
    Put("shapes_24bit.bmp", QStringLiteral("color.bmp"));
    Pick(QStringLiteral("color.bmp"));
    TLogosTab& t = Show();
    EXPECT_EQ(t.lblLogoFileName->text(), "color.bmp");
    // The file is 100 dots high, while the picture checked below has 96 rows.
    EXPECT_EQ(t.lblLogoFileSize->text(), "13 x 100 dots");
    EXPECT_EQ(t.lblLogoColorDepth->text(), "1 bit - mono");

    // Rows 96 to 99 never reach the printer; every dot shown is the logo's.
    TLogo logo;
    // The reference raster comes from TLogo reading the same fixture, so each shown dot is checked
    // against the logo's own conversion.
    logo.LoadFromFile(Fixture("shapes_24bit.bmp").toStdString());
    const QImage shown = t.Logo->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(13, 96));
    // A shown pixel counts as dark when its grey value is below 128, and must agree with IsDark at
    // the same dot.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(qGray(shown.pixel(x, y)) < 128, logo.IsDark(x, y)) << x << "," << y;
}

TEST_F(LogosTab, TheArrowKeysShowTheEntryTheyMoveTo)
{
    Put("shapes_1bit.bmp", QStringLiteral("formas.bmp"));
    Put("narrow_5x16_1bit.bmp", QStringLiteral("angosto.bmp"));
    QListWidget* list = Show().lstLogosDisk;
    ASSERT_EQ(list->count(), 2);
    // What each file must show: the size label, and the picture size, 96 rows for the 100-row file
    // and all 16 rows for the narrow one.
    struct Shown {
        QString size;
        QSize picture;
    };
    const std::map<QString, Shown> expected = {{"formas.bmp", {"13 x 100 dots", QSize(13, 96)}},
                                               {"angosto.bmp", {"5 x 16 dots", QSize(5, 16)}}};
    auto expectShown = [&](const QString& name) {
        TLogosTab& t = Show();
        EXPECT_EQ(t.lblLogoFileName->text().toStdString(), name.toStdString());
        EXPECT_EQ(t.lblLogoFileSize->text().toStdString(), expected.at(name).size.toStdString());
        EXPECT_EQ(t.Logo->pixmap().size(), expected.at(name).picture) << name.toStdString();
    };
    // The order is read from the list itself, so the test holds however the two names sort.
    const QString first = list->item(0)->text();
    const QString second = list->item(1)->text();
    Pick(first);
    expectShown(first);
    Press(Qt::Key_Down);
    expectShown(second);
    Press(Qt::Key_Up);
    expectShown(first);
    Press(Qt::Key_End);
    expectShown(second);
}

TEST_F(LogosTab, AFileThatIsNotABitmapIsReportedAndThePictureStays)
{
    Put("shapes_1bit.bmp", QStringLiteral("bueno.bmp"));
    Put("corrupt_not_bitmap.bmp", QStringLiteral("malo.bmp"));
    Pick(QStringLiteral("bueno.bmp"));
    const QImage before = Show().Logo->pixmap().toImage();
    QString error;
    // The handler is set before the click that opens the box, and stores the box text in error.
    ExpectErrorBox(error);
    Pick(QStringLiteral("malo.bmp"));
    EXPECT_TRUE(error.contains(QStringLiteral("not a bitmap"))) << error.toStdString();
    EXPECT_EQ(Show().Logo->pixmap().toImage(), before);
    EXPECT_EQ(Show().lblLogoFileName->text(), "bueno.bmp");
}

TEST_F(LogosTab, AFileGoneSinceTheListIsDroppedFromIt)
{
    Put("shapes_1bit.bmp", QStringLiteral("a.bmp"));
    Put("shapes_1bit.bmp", QStringLiteral("b.bmp"));
    ASSERT_EQ(Listed().size(), 2);
    // The file goes after the list was filled, so its entry is still there to click.
    QFile::remove(QDir(LogosDir()).filePath(QStringLiteral("a.bmp")));
    Pick(QStringLiteral("a.bmp"));
    EXPECT_EQ(Listed(), QStringList{"b.bmp"});
}

TEST_F(LogosTab, TheResolutionListNamesEachQualityAtItsIndex)
{
    QComboBox* list = Show().cmbLogoRes;
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    // The index of each entry is the value the upload sends, so the order matters.
    EXPECT_EQ(items, (QStringList{"180 x 180 dpi", "180 x 90 dpi", "90 x 180 dpi", "90 x 90 dpi", "72 x 160 dpi",
                                  "72 x 80 dpi"}));
    EXPECT_EQ(list->currentIndex(), 0);
    bool labelled = false;
    // Any label of the tab counts, if its buddy is the combo box and its text is exactly this
    // caption.
    for (const QLabel* label : Show().findChildren<QLabel*>())
        labelled = labelled || (label->buddy() == list && label->text() == QString::fromUtf8("Resolución :"));
    EXPECT_TRUE(labelled);
}

TEST_F(LogosTab, AnUploadShowsEveryBlockAndEnablesProbar)
{
    Put("logo_576x120_1bit.bmp", QStringLiteral("ancho.bmp"));
    EXPECT_FALSE(ProbarEnabled());
    Pick(QStringLiteral("ancho.bmp"));
    Show().cmbLogoRes->setCurrentIndex(5);  // "72 x 80 dpi"
    std::vector<std::pair<int, int>> progress;
    // Acts when the window named "LogoProgress" is shown, and records each step and total it
    // reports.
    TShowWatcher watch(QStringLiteral("LogoProgress"), [&progress](QWidget& w) {
        QObject::connect(static_cast<TProgressWindow*>(&w), &TProgressWindow::ProgressChanged, &w,
                         [&progress](int step, int steps) { progress.emplace_back(step, steps); });
    });
    Forget();
    // "Enviar" takes the entry selected in the list: pressed with the mouse,
    // as the focus leaves the list for the button.
    test::UserClick(Show().findChild<QPushButton*>(QStringLiteral("btnLogosSendLogos")));

    // The 576 x 120 fixture goes up in 12 blocks, each reported as a block of 12.
    std::vector<std::pair<int, int>> expected;
    for (int block = 1; block <= 12; ++block)
        expected.emplace_back(block, 12);
    EXPECT_EQ(progress, expected);
    const auto received = Received();
    // 14 frames: one 0x0530 to start, twelve blocks and one 0x0532 to end.
    ASSERT_EQ(received.size(), 14u);
    EXPECT_EQ(received.front().code, 0x0530);
    // The start frame's last field is "5", the resolution index chosen above.
    EXPECT_EQ(received.front().data.back(), "5");
    EXPECT_EQ(received.back().code, 0x0532);
    EXPECT_TRUE(Sim().Printer().With([](const TPrinterData& d) { return d.userLogo; }));
    EXPECT_TRUE(Form().LogoSent);
    EXPECT_TRUE(ProbarEnabled());

    // "Probar" prints the non-fiscal sample; "Eliminar" deletes the logo and "Probar" stays.
    Forget();
    Act("actLogosTestSel")->trigger();
    EXPECT_EQ(ReceivedCodes(), (std::vector<uint16_t>{0x0001, 0x0E01, 0x0E02, 0x0E06}));
    Forget();
    Act("actLogosTestAll")->trigger();
    // "Eliminar" sends only 0x0534 and clears the printer's user logo flag.
    EXPECT_EQ(ReceivedCodes(), std::vector<uint16_t>{0x0534});
    EXPECT_FALSE(Sim().Printer().With([](const TPrinterData& d) { return d.userLogo; }));
    EXPECT_TRUE(ProbarEnabled());
}

TEST_F(LogosTab, CancellingAnUploadTakesThePrinterOutOfTheLogoState)
{
    Put("logo_576x120_1bit.bmp", QStringLiteral("ancho.bmp"));
    Pick(QStringLiteral("ancho.bmp"));
    TShowWatcher watch(QStringLiteral("LogoProgress"), [](QWidget& w) {
        auto* window = static_cast<TProgressWindow*>(&w);
        // Only the step is taken from the signal; Qt lets a slot take fewer arguments than the
        // signal.
        QObject::connect(window, &TProgressWindow::ProgressChanged, window, [window](int step) {
            // The zero-delay timer makes the cancel click come from the event loop after this
            // handler returns, once three blocks are reported.
            if (step == 3)
                QTimer::singleShot(0, window->btnCancel, [window] { window->btnCancel->click(); });
        });
    });
    Forget();
    Act("actLogosSendLogos")->trigger();

    const auto codes = ReceivedCodes();
    // At least the start frame, three blocks and the 0x0533 cancel frame.
    ASSERT_GE(codes.size(), 5u);
    EXPECT_EQ(codes.front(), 0x0530);
    EXPECT_EQ(codes.back(), 0x0533);
    const auto pieces = std::count(codes.begin(), codes.end(), 0x0531);
    EXPECT_GE(pieces, 3);
    // Fewer than 12 blocks and no 0x0532 end frame show the upload stopped early.
    EXPECT_LT(pieces, 12);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0532), 0);
    EXPECT_FALSE(PrinterLoadingLogo());
    EXPECT_FALSE(Form().LogoSent);
    EXPECT_FALSE(ProbarEnabled());
    EXPECT_FALSE(Form().ActionManager1->ActionBusy());
}

TEST_F(LogosTab, ARefusedUploadIsReportedAndLeavesProbarOff)
{
    Put("logo_576x120_1bit.bmp", QStringLiteral("ancho.bmp"));
    Pick(QStringLiteral("ancho.bmp"));
    // The emulator answers the start frame with return code 0x0001, a refusal, instead of taking
    // the upload.
    Sim().Commands().Register(0x0530, [](const TSimCommand&) {
        TSimAnswer answer;
        answer.returnCode = 0x0001;
        return answer;
    });
    QString error;
    ExpectErrorBox(error);
    Act("actLogosSendLogos")->trigger();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Form().LogoSent);
    EXPECT_FALSE(ProbarEnabled());
}

} // namespace
} // namespace kelt::test
