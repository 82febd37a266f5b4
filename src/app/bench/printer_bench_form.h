#pragma once
// "Banco de impresoras": many printers at a glance and the same work on many
// at once. One row a printer with the status monitor's words and colours;
// refresh on demand, or every few seconds only when switched on (a printer
// may be serving a point of sale); a double click makes a printer the main
// window's current one. Below, the procedures safe to repeat, run on the
// printers checked, each on its own worker, with a progress column, a
// "Cancelar" that stops them all and a report at the end.
//
// Nothing here talks to a printer: the workers do, on their own threads, and
// tell this window through queued calls, at most one of them waiting at a time.

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "printers/batch_procedures.h"
#include "printers/batch_report.h"
#include "printers/printer_list.h"
#include "printers/printer_status.h"
#include "printers/speed_search.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kelt {

class TMainForm;
class TPrinterRun;

class TPrinterBenchForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrinterBenchForm(TMainForm& main, QWidget* parent = nullptr);
    ~TPrinterBenchForm() override;

    enum class TWork { None, Refresh, Batch, Speed };
    TWork Work() const { return work_; }

    // The list as the per-user store holds it, read again.
    void LoadList();
    const std::vector<TPrinterEntry>& Printers() const { return printers_; }
    const TPrinterStatus* StatusOf(size_t row) const;
    // The records of the last batch, and its report.
    const std::vector<TBatchRecord>& LastRecords() const { return lastRecords_; }
    const TBatchReportFiles& LastReport() const { return lastReport_; }

    // The table's columns: the status columns, then the progress.
    static constexpr int kProgressColumn = kStatusColumns;

    QTableWidget* tblPrinters;
    QPushButton* btnAdd;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    QPushButton* btnSpeed;
    QPushButton* btnRefresh;
    QCheckBox* chkAll;
    QCheckBox* chkAutoRefresh;
    QSpinBox* edtRefreshSeconds;
    QCheckBox* chkClock;
    QCheckBox* chkLines;
    QComboBox* cmbLinesConfig;
    QCheckBox* chkLogo;
    QComboBox* cmbLogoFile;
    QComboBox* cmbLogoRes;
    QCheckBox* chkFullTest;
    QCheckBox* chkTicket;
    QCheckBox* chkXReport;
    QPushButton* btnRun;
    QPushButton* btnCancel;
    QLabel* lblMessage;
    QLabel* lblReport;

signals:
    // A refresh, a search of speeds or a batch has ended and the table shows it.
    void WorkEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What a worker left for this window, per printer of the run.
    struct TShared {
        bool dirty = false;
        std::optional<TPrinterStatus> status;
        std::optional<TSpeedSearch> speed;
        std::optional<std::vector<TBatchRecord>> records;
        size_t procedure = 0;
        int step = 0;
        int steps = 0;
        bool started = false;
    };

    void BuildControls();
    void FitColumns();
    void FillTable();
    void FillRow(int row);
    void FillProgress(int row);
    void FillInputs();
    void UpdateButtons();
    bool SaveList(const std::vector<TPrinterEntry>& printers);
    std::vector<size_t> CheckedRows() const;
    void Say(const QString& text);

    void AddPrinters();
    void NewPrinter();
    void EditPrinter();
    void RemovePrinters();
    void RowDoubleClicked(int row);

    void StartRefresh();
    void StartSpeedSearch();
    void StartBatch();
    void CancelWork();
    // Starts a run of the work on the rows given.
    void StartRun(TWork work, std::vector<size_t> rows,
                  std::function<void(class TPrinterSession&, size_t)> job);

    // Worker threads: leave a note and wake this window once.
    void Note(size_t index, const std::function<void(TShared&)>& change);
    // This window: takes the notes in.
    void TakeNotes();
    // This window: the run has ended.
    void RunEnded();
    // Lets an ended run's workers go without waiting for them here.
    void Reap(std::unique_ptr<TPrinterRun> run);

    TMainForm& main_;
    std::vector<TPrinterEntry> printers_;
    std::vector<std::optional<TPrinterStatus>> statuses_;
    struct TProgressCell {
        QString text;
        int percent = -1;  // -1: no bar
        TRowTone tone = TRowTone::Plain;
        QString detail = {};  // on the mouse
    };
    std::vector<TProgressCell> progress_;

    TWork work_ = TWork::None;
    std::unique_ptr<TPrinterRun> run_;
    std::thread reaper_;
    std::vector<size_t> runRows_;           // the run's printer index -> row
    std::vector<TBatchProcedure> procedures_;
    TBatchInputs inputs_;
    std::vector<TBatchRecord> lastRecords_;
    TBatchReportFiles lastReport_;
    bool closeWhenDone_ = false;
    QTimer autoRefresh_;

    // Between the workers and this window.
    std::mutex lock_;
    std::vector<TShared> shared_;
    bool notePosted_ = false;
    // Written by the thread that ends the run, read once it has ended.
    TBatchReportFiles report_;
    std::string reportError_;
    TFPDateTime batchStart_;
    std::string reportFolder_;
};

} // namespace kelt
