// The traffic view in the workbench: rows from the component's events, the
// filter, copy and CSV export, and the 10,000 rows it keeps.

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTableView>

#include "app/action_manager.h"
#include "app/status_bar.h"
#include "app/traffic_view.h"
#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "scoped_settings.h"
#include "shell_fixture.h"
#include "sim_harness.h"
#include "user_click.h"

namespace kelt {
namespace {

QString Cell(const QAbstractItemModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

TSimOptions AtBaud(int baud)
{
    TSimOptions options;
    options.baud = baud;
    // The widgets are the point; the line's timing at this speed is tested below them.
    options.pace = false;
    return options;
}

class TrafficViewTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start());
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        sim.Stop();
    }
    QString DevicePath() override { return QString::fromStdString(sim.SlavePath()); }

    TTrafficDock& Dock() { return *Form().findChild<TTrafficDock*>(QStringLiteral("TrafficDock")); }

    // Waits for the batch that carries the rows (the view adds them on a timer).
    bool WaitForRows(int count)
    {
        QElapsedTimer clock;
        clock.start();
        while (Dock().Model()->rowCount() < count && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return Dock().Model()->rowCount() >= count;
    }

    // A fresh registry holds the component's first settings: Com1 at 1200 bit/s.
    TSimHarness sim{AtBaud(1200)};
};

TEST_F(TrafficViewTest, ASampleTicketGivesItsRowsAndARefusalStandsOut)
{
    TMainForm& f = Form();
    QAction* show = f.findChild<QAction*>(QStringLiteral("actViewTraffic"));
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(f.findChild<QMenu*>(QStringLiteral("mnuView"))->actions().contains(show));
    EXPECT_FALSE(Dock().isVisible());
    show->trigger();
    EXPECT_TRUE(Dock().isVisible());

    // The Documentos tab's sample ticket, then a refused cancel.
    f.ActionManager1->Action(QStringLiteral("actDocsSmpTck"))->trigger();
    TPrinterSteps& steps = f.Steps();
    TFPMirraHostControl& fp = *f.FPOrvex;
    sim->ForceReturnCode(0x0101);
    EXPECT_FALSE(steps.RunQuiet([&] { return fp.CmdTckCancel(); }));

    ASSERT_TRUE(WaitForRows(6));
    const TTrafficModel& model = *Dock().Model();
    QStringList names, results;
    for (int r = 0; r < model.rowCount(); ++r) {
        names << Cell(model, r, TTrafficModel::colName);
        results << Cell(model, r, TTrafficModel::colResult);
    }
    EXPECT_EQ(names, (QStringList{"Abrir puerto", "Obtener estado", "Abrir tique", "Item tique", "Cerrar tique",
                                  "Cancelar tique"}));
    EXPECT_EQ(results.mid(1, 4), QStringList(4, "0000 Resultado exitoso"));
    EXPECT_EQ(results.last(), "0101 Comando inválido para el estado actual");
    EXPECT_EQ(Cell(model, 3, TTrafficModel::colFields), " |  |  |  | descripcion | 10000 | 100 | 0 |  | ");
    EXPECT_EQ(Cell(model, 2, TTrafficModel::colCode), "0A01/0180");
    EXPECT_TRUE(Cell(model, 2, TTrafficModel::colFlags).contains("Doc. en progreso: Tique"));
    EXPECT_FALSE(Cell(model, 2, TTrafficModel::colDuration).isEmpty());
    EXPECT_FALSE(model.index(4, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(model.index(5, 0).data(Qt::BackgroundRole).isValid());

    // The filter looks at every column.
    Dock().FilterEdit()->setText(QStringLiteral("item"));
    ASSERT_EQ(Dock().Shown()->rowCount(), 1);
    EXPECT_EQ(Cell(*Dock().Shown(), 0, TTrafficModel::colName), "Item tique");
    Dock().FilterEdit()->setText(QStringLiteral("0101"));
    EXPECT_EQ(Dock().Shown()->rowCount(), 1);
    Dock().FilterEdit()->clear();
    EXPECT_EQ(Dock().Shown()->rowCount(), 6);

    // Copy: the selected rows, tab-separated; CSV: every shown row.
    Dock().Table()->selectRow(3);
    EXPECT_EQ(Dock().SelectedText().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(Dock().SelectedText().startsWith(Cell(model, 3, 0) + "\tItem tique\t0A02/0000\t"));
    const QString csv = home.Path("trafico.csv");
    QString error;
    ASSERT_TRUE(Dock().ExportCsv(csv, &error)) << error.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 8);  // header, six rows, the empty end
    EXPECT_TRUE(lines[0].startsWith("time,kind,code"));
    EXPECT_TRUE(lines[4].contains(",exchange,0A02,0000,Item tique,"));
    EXPECT_FALSE(Dock().ExportCsv(home.Path("no/such/folder/t.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TrafficViewTest, NaksTimeOutsAndIntermediateAnswersHaveRowsOfTheirOwn)
{
    testing::TTimeoutScope shortRead(400);
    TMainForm& f = Form();
    TPrinterSteps& steps = f.Steps();
    TFPMirraHostControl& fp = *f.FPOrvex;
    steps.SyncFP();
    sim->SetCommandWorkTime(0x0801, TWorkTime{250, 100, TKeepAlive::Intermediate});
    steps.Run([&] { return fp.CmdZReport(); });
    sim->InjectFault({TFaultKind::Nak, 1});
    EXPECT_THROW(steps.Run([&] { return fp.CmdGetStatus(); }), std::exception);

    ASSERT_TRUE(WaitForRows(8));
    const TTrafficModel& model = *Dock().Model();
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << Cell(model, r, TTrafficModel::colName) + "|" + Cell(model, r, TTrafficModel::colResult);
    EXPECT_EQ(rows.mid(2), (QStringList{"Reporte Z|0000 Resultado exitoso", "Respuesta intermedia|",
                                        "Respuesta intermedia|", "Respuesta intermedia|",
                                        "Obtener estado|NACK recibido", "NACK recibido|"}));
    EXPECT_TRUE(model.index(model.rowCount() - 2, 0).data(Qt::BackgroundRole).isValid());
}

// A printer that vanishes: the failed command keeps its name on its row.
TEST_F(TrafficViewTest, ALostPrinterLeavesTheFailedCommandNamed)
{
    TMainForm& f = Form();
    TPrinterSteps& steps = f.Steps();
    TFPMirraHostControl& fp = *f.FPOrvex;
    steps.Run([&] { return fp.CmdGetStatus(); });
    sim.Stop();
    EXPECT_THROW(steps.Run([&] { return fp.CmdGetDateTime(); }), std::exception);

    // The command either failed on the line or found the port already closed;
    // its row names it either way and stands out.
    ASSERT_TRUE(WaitForRows(3));
    const TTrafficModel& model = *Dock().Model();
    bool named = false;
    QString rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        rows += Cell(model, r, TTrafficModel::colName) + "|" + Cell(model, r, TTrafficModel::colResult) + "\n";
        if (r >= 2 && model.Record(r).Highlighted() &&
            Cell(model, r, TTrafficModel::colName).contains("Obtener Fecha y Hora"))
            named = true;
    }
    EXPECT_TRUE(named) << rows.toStdString();
}

TEST(TrafficModel, KeepsTheLast10000Rows)
{
    TTrafficModel model;
    int64_t time = 0;
    auto batch = [&](int count) {
        std::vector<TTrafficRecord> rows(static_cast<size_t>(count));
        for (TTrafficRecord& row : rows) {
            row.kind = TTrafficRowKind::Intermediate;
            row.timeMs = time++;
            row.exactTime = true;
        }
        model.Append(std::move(rows));
    };
    batch(9990);
    EXPECT_EQ(model.rowCount(), 9990);
    batch(60);
    ASSERT_EQ(model.rowCount(), TTrafficModel::kMaxRows);
    EXPECT_EQ(model.Record(0).timeMs, 50);
    EXPECT_EQ(model.Record(TTrafficModel::kMaxRows - 1).timeMs, 10049);
    batch(25000);  // one batch larger than the view
    ASSERT_EQ(model.rowCount(), TTrafficModel::kMaxRows);
    EXPECT_EQ(model.Record(0).timeMs, 10050 + 15000);
}

} // namespace
} // namespace kelt

namespace kelt {
namespace {

class TrafficDockPlace : public test::ShellTest {
protected:
    // "Ver", then "Tráfico", clicked as a technician does.
    void OpenFromTheMenu(TMainForm& f)
    {
        auto* view = f.findChild<QMenu*>(QStringLiteral("mnuView"));
        ASSERT_NE(view, nullptr);
        test::UserClick(f.menuBar(), f.menuBar()->actionGeometry(view->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 2000));
        QAction* traffic = f.findChild<QAction*>(QStringLiteral("actViewTraffic"));
        QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(traffic).center());
    }
};

// The pages keep their room: the rows open in a window of their own.
TEST_F(TrafficDockPlace, TheRowsOpenBesideThePagesNotOverThem)
{
    TMainForm& f = Form();
    auto& dock = *f.findChild<TTrafficDock*>(QStringLiteral("TrafficDock"));
    const QSize before = f.size();
    const int pages = f.centralWidget()->height();
    f.findChild<QAction*>(QStringLiteral("actViewTraffic"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dock.isVisible());
    EXPECT_TRUE(dock.isFloating());
    EXPECT_EQ(f.size(), before);
    EXPECT_EQ(f.centralWidget()->height(), pages);
    EXPECT_GE(dock.height(), 200);
}

// Wherever the screen lets it, the rows hide nothing of the main window: a
// click on the status bar or on "TESTEO COMPLETO" at the foot of the pages
// reaches them, not the rows. Run on screens of several sizes and on a
// desktop with a window manager, which frames and places windows itself.
TEST_F(TrafficDockPlace, TheRowsHideNeitherTheStatusBarNorTheButtons)
{
    TMainForm& f = Form();
    ASSERT_TRUE(test::ActivateWindowOf(&f));
    // As on a desktop where the workbench has been up a while: framed by the
    // window manager, where there is one.
    auto framed = [](QWidget& w) { return w.frameGeometry().height() > w.height(); };
    (void)QTest::qWaitFor([&] { return framed(f); }, 3000);
    auto& dock = *f.findChild<TTrafficDock*>(QStringLiteral("TrafficDock"));
    OpenFromTheMenu(f);
    ASSERT_TRUE(QTest::qWaitFor([&dock] { return dock.isVisible(); }, 2000));
    // Past the placements after the window manager's own, then as long as a
    // busy window manager takes to carry out the last of them.
    QTest::qWait(700);
    const QRect screen = f.screen()->availableGeometry();
    (void)QTest::qWaitFor([&] {
        return screen.contains(f.frameGeometry()) &&
               (!dock.isFloating() ||
                (screen.contains(dock.frameGeometry()) && !dock.frameGeometry().intersects(f.frameGeometry())));
    }, 3000);
    auto text = [](const QRect& r) {
        return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
    };
    EXPECT_TRUE(screen.contains(f.frameGeometry()))
        << "the main window whole on the screen: " << text(f.frameGeometry()) << " on " << text(screen)
        << ", the rows at " << text(dock.frameGeometry());
    if (dock.isFloating()) {
        EXPECT_TRUE(screen.contains(dock.frameGeometry())) << "the rows whole on the screen";
        EXPECT_FALSE(dock.frameGeometry().intersects(f.frameGeometry())) << "over none of the main window";
        EXPECT_GE(dock.Table()->height(), 4 * dock.Table()->verticalHeader()->defaultSectionSize());
    }
    auto* fullTest = f.findChild<QPushButton*>(QStringLiteral("btnDiagFullTest"));
    ASSERT_NE(fullTest, nullptr);
    for (QWidget* target : {static_cast<QWidget*>(f.StatusBar1), static_cast<QWidget*>(fullTest)}) {
        const QPoint at = target->mapToGlobal(target->rect().center());
        QWidget* hit = QApplication::widgetAt(at);
        EXPECT_TRUE(hit && (hit == target || target->isAncestorOf(hit)))
            << target->objectName().toStdString() << " is covered by "
            << (hit ? hit->objectName().toStdString() : std::string("nothing"));
    }
}

} // namespace
} // namespace kelt
