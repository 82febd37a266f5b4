// The page control's tab rows and the main window's size: every shown tab in
// sight, every page whole where the screen allows and scrolling where not.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "app/main_form.h"
#include "app/page_control.h"
#include "app/tab_rows.h"
#include "shell_fixture.h"

namespace kelt {
namespace {

using test::ShellTest;

// A page control of four pages, the third hidden.
struct FourPages {
    FourPages()
    {
        for (const char* caption : {"Uno", "Dos con un nombre largo", "Tres", "Cuatro"})
            pages.addTab(new QLabel(QString::fromLatin1(caption)), QString::fromLatin1(caption));
        pages.setTabVisible(2, false);
        pages.resize(1000, 300);
        pages.show();
    }
    TKELTPageControl pages;
};

TEST(PageControl, KeepsTheTabWidgetsSelectionRules)
{
    FourPages f;
    QSignalSpy changed(&f.pages, &TKELTPageControl::currentChanged);
    EXPECT_EQ(f.pages.currentIndex(), 0);

    f.pages.setCurrentWidget(f.pages.widget(1));
    EXPECT_EQ(f.pages.currentIndex(), 1);
    EXPECT_EQ(f.pages.currentWidget()->isVisible(), true);
    EXPECT_FALSE(f.pages.widget(0)->isVisible());
    f.pages.setCurrentIndex(1);
    f.pages.setCurrentIndex(-1);
    f.pages.setCurrentIndex(7);
    EXPECT_EQ(changed.count(), 1);

    // Hiding the current tab passes the selection to the next shown one.
    f.pages.setTabVisible(1, false);
    EXPECT_EQ(f.pages.currentIndex(), 3);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).toInt(), 3);
    EXPECT_TRUE(f.pages.tabBar()->tabRect(1).isEmpty());

    // A click on a tab selects it; keys step over hidden tabs.
    QTest::mouseClick(f.pages.tabBar(), Qt::LeftButton, {}, f.pages.tabBar()->tabRect(0).center());
    EXPECT_EQ(f.pages.currentIndex(), 0);
    QTest::keyClick(f.pages.tabBar(), Qt::Key_Right);
    EXPECT_EQ(f.pages.currentIndex(), 3);
    QTest::keyClick(f.pages.currentWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.pages.currentIndex(), 0);
}

TEST(PageControl, WrapsIntoRowsWithTheCurrentRowNextToThePage)
{
    FourPages f;
    TKELTTabRows& bar = *f.pages.tabBar();
    EXPECT_EQ(bar.rowCount(), 1);

    f.pages.resize(bar.tabRect(1).width() + 10, 300);
    QApplication::processEvents();
    EXPECT_GT(bar.rowCount(), 1);
    for (int current : {0, 1, 3}) {
        f.pages.setCurrentIndex(current);
        const QRect tab = bar.tabRect(current);
        EXPECT_EQ(tab.bottom(), bar.rect().bottom()) << current;
        for (int other : {0, 1, 3}) {
            if (other != current) {
                EXPECT_FALSE(bar.tabRect(other).intersects(tab)) << current << " " << other;
            }
        }
    }
}

// What a screen reader is told: one page tab per tab, by caption and hint,
// the hidden one invisible, the current one selected, and pressing selects.
TEST(PageControl, TellsScreenReadersItsTabs)
{
    FourPages f;
    f.pages.setTabText(3, QStringLiteral("C&uatro"));
    f.pages.setTabToolTip(0, QStringLiteral("La primera"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(f.pages.tabBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_EQ(bar->childCount(), 4);

    QAccessibleInterface* first = bar->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::PageTab);
    EXPECT_EQ(first->text(QAccessible::Name), "Uno");
    EXPECT_EQ(first->text(QAccessible::Description), "La primera");
    EXPECT_TRUE(first->state().selected);
    EXPECT_EQ(first->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(first), 0);
    EXPECT_EQ(bar->child(3)->text(QAccessible::Name), "Cuatro") << "no accelerator mark read aloud";
    EXPECT_TRUE(bar->child(2)->state().invisible);
    EXPECT_FALSE(bar->child(1)->state().invisible);
    const QRect second = bar->child(1)->rect();
    EXPECT_EQ(bar->childAt(second.center().x(), second.center().y()), bar->child(1));

    QAccessibleActionInterface* press = bar->child(1)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.pages.currentIndex(), 1);
    EXPECT_TRUE(bar->child(1)->state().selected);
    EXPECT_FALSE(first->state().selected);
    bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.pages.currentIndex(), 1) << "a hidden tab cannot be chosen";
}

// Every shown tab of the main window in sight and apart from the others.
void ExpectTabsInSight(TMainForm& f)
{
    TKELTTabRows& bar = *f.PageControl1->tabBar();
    const QRect window = f.rect();
    QList<QRect> seen;
    for (int i = 0; i < f.PageControl1->count(); ++i) {
        if (!f.PageControl1->isTabVisible(i))
            continue;
        const QRect tab(bar.mapTo(&f, bar.tabRect(i).topLeft()), bar.tabRect(i).size());
        EXPECT_FALSE(tab.isEmpty()) << f.PageControl1->tabText(i).toStdString();
        EXPECT_TRUE(window.contains(tab)) << f.PageControl1->tabText(i).toStdString();
        for (const QRect& other : seen)
            EXPECT_FALSE(other.intersects(tab)) << f.PageControl1->tabText(i).toStdString();
        seen.append(tab);
    }
    EXPECT_EQ(seen.size(), 9);
}

// The scroller a page sits in.
QScrollArea& ScrollerOf(QWidget* page)
{
    return *qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
}

TEST_F(ShellTest, OnALargeScreenEveryPageShowsWhole)
{
    TMainForm& f = Form();
    f.FitInto(QSize(1920, 1040));
    QApplication::processEvents();
    ExpectTabsInSight(f);
    EXPECT_GE(f.width(), 632);
    // The pages shown only on demand too.
    for (int i = 0; i < f.PageControl1->count(); ++i) {
        f.PageControl1->setTabVisible(i, true);
        f.PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget* page = f.PageControl1->widget(i);
        const QSize room = ScrollerOf(page).viewport()->size();
        EXPECT_LE(page->minimumSizeHint().width(), room.width()) << page->objectName().toStdString();
        EXPECT_LE(page->minimumSizeHint().height(), room.height()) << page->objectName().toStdString();
    }
}

// A small laptop screen: the window stays on it and a page that does not
// fit scrolls to its last control.
TEST_F(ShellTest, OnASmallScreenTheWindowFitsAndPagesScroll)
{
    TMainForm& f = Form();
    const QSize room(1008, 552);
    f.FitInto(room);
    QApplication::processEvents();
    EXPECT_LE(f.width(), room.width());
    EXPECT_LE(f.height(), room.height());
    ExpectTabsInSight(f);

    // The pages shown only on demand too: the document in progress is the tallest.
    int scrolled = 0;
    for (int i = 0; i < f.PageControl1->count(); ++i) {
        f.PageControl1->setTabVisible(i, true);
        f.PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget* page = f.PageControl1->widget(i);
        QScrollArea& scroller = ScrollerOf(page);
        if (page->minimumSizeHint().height() <= scroller.viewport()->height())
            continue;
        ++scrolled;
        EXPECT_TRUE(scroller.verticalScrollBar()->isVisible()) << page->objectName().toStdString();
        // The control lowest on the page can be brought into view.
        QWidget* lowest = nullptr;
        for (QWidget* child : page->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(page))
                continue;
            const int bottom = child->mapTo(page, QPoint(0, child->height())).y();
            if (!lowest || bottom > lowest->mapTo(page, QPoint(0, lowest->height())).y())
                lowest = child;
        }
        ASSERT_NE(lowest, nullptr);
        scroller.ensureWidgetVisible(lowest, 0, 0);
        QApplication::processEvents();
        const QRect shown(lowest->mapTo(scroller.viewport(), QPoint(0, 0)), lowest->size());
        EXPECT_TRUE(scroller.viewport()->rect().contains(shown)) << lowest->objectName().toStdString();
    }
    EXPECT_GT(scrolled, 0) << "no page was taller than the small screen";
}

} // namespace
} // namespace kelt
