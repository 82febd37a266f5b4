// "Banco de impresoras" as a technician uses it: opened from "Ver", buttons
// pressed with the mouse, the rows and their colours checked against the
// emulators' states, a batch and its report, "Cancelar", and a double click
// that hands a printer to the main window.

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "app/action_manager.h"
#include "app/bench/printer_bench_form.h"
#include "app/bench/printer_edit_dialog.h"
#include "app/settings.h"
#include "app/status_bar.h"
#include "control/mirra_host_control.h"
#include "link/link_timeouts.h"
#include "platform/user_store.h"
#include "printers/printer_list.h"
#include "shell_fixture.h"
#include "sim/sim_fault.h"
#include "sim/start_state.h"
#include "sim_harness.h"
#include "user_click.h"

namespace kelt {
namespace {

using test::UserClick;

// One emulated printer: its name in the list, start options given as option/value pairs, a
// document open at start, and the emulator's own line speed. The list entry always says 115200, so
// another lineSpeed, as for "Callada" at 9600, makes a printer that never answers.
struct TBenchSim {
    const char* name;
    std::vector<std::pair<const char*, const char*>> start;
    TSimStartDocument document = TSimStartDocument::None;
    int lineSpeed = 115200;
};

class BenchFormTest : public test::ShellTest {
protected:
    // The read timeout drops to 700 ms so that a silent printer fails quickly; the old values are
    // restored in TearDown.
    void SetUp() override
    {
        ShellTest::SetUp();
        saved_ = LinkTimeouts();
        TLinkTimeouts shorter = saved_;
        shorter.readMs = 700;
        SetLinkTimeouts(shorter);
    }
    // The shell is torn down first, then the emulators are destroyed, and the timeouts restored
    // last.
    void TearDown() override
    {
        ShellTest::TearDown();
        sims_.clear();
        SetLinkTimeouts(saved_);
    }

    // The emulators, and the list that reaches them in the user's store.
    void StartBench(const std::vector<TBenchSim>& printers)
    {
        std::vector<TPrinterEntry> list;
        for (const TBenchSim& p : printers) {
            TSimOptions options = AtLineSpeed(p.lineSpeed);
            // ApplyStartStateOption may also name a start document; that one is discarded, and
            // TBenchSim's own document field is used.
            TSimStartDocument ignored = TSimStartDocument::None;
            std::string error;
            for (const auto& [option, value] : p.start)
                ASSERT_TRUE(ApplyStartStateOption(option, value, options, ignored, error)) << error;
            sims_.push_back(std::make_unique<TSimHarness>(options));
            ASSERT_TRUE(sims_.back()->Start());
            ASSERT_TRUE(OpenStartDocument(sims_.back()->Sim(), p.document, error)) << error;
            // The entry points at the harness's slave path, so the bench reaches this emulator.
            list.push_back(TPrinterEntry{p.name, sims_.back()->SlavePath(), br115200, protocol_Extended, {}});
        }
        // The list goes into the user's store, where the bench reads it when it opens.
        TUserStore store;
        ASSERT_TRUE(store.Load() && StorePrinterList(store, list) && store.Save());
    }

    TSimulator& Sim(size_t i) { return sims_.at(i)->Sim(); }

    // Opens the bench through its action in the View menu and waits until the window is exposed
    // before any click.
    TPrinterBenchForm& OpenBench()
    {
        Form().ActionManager1->Action(QStringLiteral("actViewBench"))->trigger();
        TPrinterBenchForm* bench = Form().findChild<TPrinterBenchForm*>();
        EXPECT_NE(bench, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bench));
        return *bench;
    }

    // Presses the button and waits for the work it starts to end.
    static void ClickAndWait(TPrinterBenchForm& bench, QPushButton* button)
    {
        // The spy exists before the click, so a WorkEnded sent during the click itself is counted;
        // otherwise it waits up to 30 s.
        QSignalSpy ended(&bench, &TPrinterBenchForm::WorkEnded);
        UserClick(button);
        EXPECT_TRUE(ended.count() > 0 || ended.wait(30000));
    }

    static QTableWidgetItem* Cell(TPrinterBenchForm& bench, int row, TStatusColumn column)
    {
        // The column's enum value is its index in the table.
        return bench.tblPrinters->item(row, static_cast<int>(column));
    }

private:
    TLinkTimeouts saved_;
    std::vector<std::unique_ptr<TSimHarness>> sims_;
};

TEST_F(BenchFormTest, RefreshShowsEachPrinterInTheMonitorsWordsAndColours)
{
    // A normal printer, one with its cover open and a ticket open, one with its memory almost full
    // and no receipt paper, and a silent one.
    StartBench({{"Caja 1", {}},
                {"Caja 2", {{"--cover", "open"}}, TSimStartDocument::Ticket},
                {"Caja 3", {{"--memory", "almost-full"}, {"--receipt", "out"}}},
                {"Callada", {}, TSimStartDocument::None, 9600}});
    TPrinterBenchForm& bench = OpenBench();
    ASSERT_EQ(bench.tblPrinters->rowCount(), 4);
    // Nothing is asked of a printer until the technician asks.
    EXPECT_EQ(Cell(bench, 0, TStatusColumn::State)->text(), "sin leer");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Sim(i).Record().CommandsHandled(), 0u);
    EXPECT_FALSE(bench.chkAutoRefresh->isChecked());

    ClickAndWait(bench, bench.btnRefresh);
    // Yellow marks a warning and red an error; an invalid QColor stands for a cell expected to
    // have no background brush at all.
    const QColor yellow(255, 255, 0);
    const QColor red(255, 0, 0);
    struct Expected {
        int row;
        TStatusColumn column;
        const char* text;
        QColor background;
    };
    const Expected expected[] = {
        {0, TStatusColumn::State, "Normal", QColor()},
        {0, TStatusColumn::Cover, "cerrada", QColor()},
        {1, TStatusColumn::Cover, "Tapa abierta", yellow},
        {1, TStatusColumn::Document, "Tique", QColor()},
        {1, TStatusColumn::State, "Atención", yellow},
        {2, TStatusColumn::FiscalMemory, "Casi llena", yellow},
        {2, TStatusColumn::Receipt, "SIN PAPEL", red},
        {2, TStatusColumn::State, "Sin papel", red},
        {3, TStatusColumn::State, "Error", red},
    };
    for (const Expected& e : expected) {
        QTableWidgetItem* cell = Cell(bench, e.row, e.column);
        EXPECT_EQ(cell->text(), QString::fromUtf8(e.text)) << e.row << " " << StatusColumnTitle(e.column);
        if (e.background.isValid()) {
            EXPECT_EQ(cell->background().color(), e.background) << e.row << " " << StatusColumnTitle(e.column);
        } else {
            EXPECT_EQ(cell->background().style(), Qt::NoBrush) << e.row << " " << StatusColumnTitle(e.column);
        }
    }
    // The silent printer's return code reports a read timeout; the normal one's clock is in time
    // with the PC.
    EXPECT_TRUE(Cell(bench, 3, TStatusColumn::ReturnCode)->text().startsWith("Time Out de lectura"));
    EXPECT_TRUE(Cell(bench, 0, TStatusColumn::Clock)->text().endsWith("(en hora)"));
}

TEST_F(BenchFormTest, ABatchSetsClockAndLinesOnEveryPrinterAndWritesTheReport)
{
    StartBench({{"Caja 1", {}}, {"Caja 2", {}}, {"Rechaza", {}}});
    // The third printer answers with a forced return code until cleared, so it refuses the batch's
    // commands.
    Sim(2).ForceReturnCode(0x0101, kUntilCleared);
    auto config = std::make_unique<TKELTHTConfig>(QStringLiteral("Sucursales"));
    // A profile named "Sucursales" with a header line and a shop line, picked later in the bench's
    // combo box.
    config->SetLine(0, QStringLiteral("^eCASA CENTRAL"));
    config->SetLine(20, QStringLiteral("Av. Siempreviva 742"));
    Form().Settings->CurrentProfile().HTs.push_back(std::move(config));

    TPrinterBenchForm& bench = OpenBench();
    UserClick(bench.chkAll);
    UserClick(bench.chkClock);
    UserClick(bench.chkLines);
    bench.cmbLinesConfig->setCurrentText(QStringLiteral("Sucursales"));
    ClickAndWait(bench, bench.btnRun);

    for (size_t i : {0u, 1u}) {
        Sim(i).Printer().With([](TPrinterData& d) {
            EXPECT_EQ(d.header[0], "\x1b\x01" "CASA CENTRAL");
            EXPECT_EQ(d.shopInfo[0], "Av. Siempreviva 742");
        });
        // Clock and lines are two tasks, both accepted.
        EXPECT_EQ(bench.tblPrinters->item(static_cast<int>(i), TPrinterBenchForm::kProgressColumn)->text(),
                  "2 correctos");
    }
    QTableWidgetItem* refused = bench.tblPrinters->item(2, TPrinterBenchForm::kProgressColumn);
    // Both tasks refused; the label names the clock task, and its tool tip says which command was
    // refused.
    EXPECT_EQ(refused->text(), "2 rechazados — Fecha y hora de la PC");
    EXPECT_TRUE(refused->toolTip().startsWith("Fecha y hora de la PC: la impresora rechazó «Config. Fecha y Hora»"))
        << refused->toolTip().toStdString();
    EXPECT_EQ(refused->background().color(), QColor(255, 255, 0));

    // Six records: three printers, two tasks each.
    ASSERT_EQ(bench.LastRecords().size(), 6u);
    const QString csv = QString::fromStdString(bench.LastReport().csv);
    // The CSV report is written in the profile's audit folder, and its path shows in the bench and
    // in the status bar.
    EXPECT_TRUE(csv.startsWith(Form().Settings->CurrentProfile().AuditsDir)) << csv.toStdString();
    EXPECT_TRUE(QFile::exists(csv));
    EXPECT_TRUE(bench.lblReport->text().contains(csv));
    EXPECT_TRUE(Form().StatusBar1->PanelText(0).contains(csv));
    EXPECT_EQ(bench.lblMessage->text(), "Lote terminado: alguna impresora rechazó un comando; vea el informe.");
}

TEST_F(BenchFormTest, CancelarStopsThemAllAndCancelsTheTicketsLeftOpen)
{
    StartBench({{"Caja 1", {}}, {"Caja 2", {}}});
    // The emulators are made slow for one command, so that the batch is still working when
    // cancelled.
    for (size_t i : {0u, 1u})
        Sim(i).SetCommandWorkTime(0x0A02, TWorkTime{1200, 200, TKeepAlive::Dc2});
    TPrinterBenchForm& bench = OpenBench();
    UserClick(bench.chkAll);
    UserClick(bench.chkTicket);
    UserClick(bench.chkXReport);
    QSignalSpy ended(&bench, &TPrinterBenchForm::WorkEnded);
    UserClick(bench.btnRun);
    // Run stays disabled while the batch works.
    EXPECT_FALSE(bench.btnRun->isEnabled());
    // Waits up to 5 s per printer, 500 times 10 ms, for its ticket to open.
    for (size_t i : {0u, 1u})
        for (int wait = 0; wait < 500 && Sim(i).Printer().Document() != TSimDocKind::Ticket; ++wait)
            QTest::qWait(10);
    // The window answers while every printer works.
    UserClick(bench.btnCancel);
    ASSERT_TRUE(ended.wait(30000));
    for (size_t i : {0u, 1u}) {
        // After the cancel no document is left open. left(12) is exactly the length of "2
        // cancelados", so whatever follows is not compared.
        EXPECT_EQ(Sim(i).Printer().Document(), TSimDocKind::None);
        EXPECT_EQ(bench.tblPrinters->item(static_cast<int>(i), TPrinterBenchForm::kProgressColumn)
                      ->text()
                      .left(12),
                  "2 cancelados");
    }
    // Run is enabled again once the work ends.
    EXPECT_TRUE(bench.btnRun->isEnabled());
}

TEST_F(BenchFormTest, ADoubleClickHandsThePrinterToTheMainWindow)
{
    StartBench({{"Caja 1", {}}, {"Caja 2", {}}});
    TPrinterBenchForm& bench = OpenBench();
    QTableWidget* table = bench.tblPrinters;
    // The centre of the second row's port cell is where both clicks land.
    const QRect row = table->visualItemRect(table->item(1, static_cast<int>(TStatusColumn::Port)));
    ASSERT_TRUE(test::ActivateWindowOf(table));
    // A double click reaches an item view as a click and then its second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(bench.lblMessage->text(), "«Caja 2» es la impresora actual de la ventana principal.");

    TMainForm& f = Form();
    // The main window takes the entry's speed and protocol, and its status query reaches only the
    // second emulator.
    EXPECT_EQ(f.FPOrvex->BaudRate(), br115200);
    EXPECT_EQ(f.FPOrvex->ProtocolType(), protocol_Extended);
    f.ActionManager1->Action(QStringLiteral("actFPGetSts"))->trigger();
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Ultimo comando - Obtener estado");
    EXPECT_EQ(Sim(1).Record().CommandsHandled(), 1u);
    EXPECT_EQ(Sim(0).Record().CommandsHandled(), 0u);

    // The bench's own work then finds the port free.
    ClickAndWait(bench, bench.btnRefresh);
    // The second printer reads as Normal in the bench's refresh after the main window has used it.
    EXPECT_EQ(Cell(bench, 1, TStatusColumn::State)->text(), "Normal");
}

TEST_F(BenchFormTest, APrinterTypedByHandIsCheckedKeptAndEdited)
{
    StartBench({{"Caja 1", {}}});
    TPrinterBenchForm& bench = OpenBench();
    bool refusedFirst = false;
    // The first OK must be refused: "caja 1" clashes with "Caja 1" though only the case differs.
    // The name is then replaced and OK pressed again.
    OnNextModal([&](QWidget& modal) {
        auto& dialog = dynamic_cast<TPrinterEditDialog&>(modal);
        QTest::keyClicks(dialog.edtName, "caja 1");
        // A TLS port enables the field for the CA file.
        QTest::keyClicks(dialog.edtPort, "rfc2217+tls://caja7.local:3001");
        EXPECT_TRUE(dialog.edtCa->isEnabled());
        QTest::keyClicks(dialog.edtCa, "/home/t/ca.pem");
        UserClick(dialog.btnOk);
        refusedFirst = dialog.isVisible() &&
                       dialog.lblProblem->text() == QStringLiteral("ya hay una impresora llamada «Caja 1»");
        dialog.edtName->clear();
        QTest::keyClicks(dialog.edtName, "Caja 7");
        UserClick(dialog.btnOk);
    });
    UserClick(bench.btnNew);
    EXPECT_TRUE(refusedFirst);
    ASSERT_EQ(bench.Printers().size(), 2u);
    EXPECT_EQ(bench.Printers()[1].name, "Caja 7");
    // The speed was never chosen in the dialog, so the new entry has 9600.
    EXPECT_EQ(bench.Printers()[1].baud, br9600);
    EXPECT_EQ(bench.Printers()[1].tls.caFile, "/home/t/ca.pem");
    // Kept where kelt-cli finds it too.
    TUserStore store;
    ASSERT_TRUE(store.Load());
    // The list saved in the user's store equals the bench's own.
    EXPECT_EQ(LoadPrinterList(store), bench.Printers());

    // Another speed for it, through "Editar…".
    bench.tblPrinters->setCurrentCell(1, 0);
    OnNextModal([&](QWidget& modal) {
        auto& dialog = dynamic_cast<TPrinterEditDialog&>(modal);
        EXPECT_EQ(dialog.edtPort->text(), "rfc2217+tls://caja7.local:3001");
        dialog.cmbSpeed->setCurrentIndex(br19200);
        UserClick(dialog.btnOk);
    });
    UserClick(bench.btnEdit);
    EXPECT_EQ(bench.Printers()[1].baud, br19200);
    // The port column shows the port and the speed together.
    EXPECT_EQ(Cell(bench, 1, TStatusColumn::Port)->text(), "rfc2217+tls://caja7.local:3001, 19200 bit/s");
}

} // namespace
} // namespace kelt
