#pragma once
// The traffic view: one row per exchange with the printer (time, command,
// fields, return code and text, status flags, duration), NAKs, time-outs and
// intermediate answers on rows of their own, refusals and errors highlighted.
// Rows come from the component's events, queued and added in batches, so the
// link never waits for the view; the last 10,000 are kept.

#include <deque>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QDate>
#include <QDockWidget>
#include <QTimer>

#include "traffic/traffic_columns.h"
#include "traffic/traffic_pairer.h"

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace kelt {

class TFPCustomControl;
class TMainForm;

class TTrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colTime, colName, colCode, colFields, colResult, colFlags, colDuration, colCount };
    static constexpr int kMaxRows = 10000;

    explicit TTrafficModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // One batch; the oldest rows go when more than kMaxRows would be kept.
    void Append(std::vector<TTrafficRecord> records);
    void Clear();
    const TTrafficRecord& Record(int row) const { return rows_[static_cast<size_t>(row)].record; }

private:
    struct TRow {
        TTrafficRecord record;
        QString columns[colCount];
    };
    std::deque<TRow> rows_;
};

// Hears the component's events and turns them into rows of the model.
class TTrafficFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchMs = 100;

    TTrafficFeed(TTrafficModel& model, QObject* parent = nullptr);

    // Chains its handlers after the ones the control already has.
    void Attach(TFPCustomControl& control);
    // Adds what is queued now (the timer does it every kBatchMs).
    void Flush();

private:
    void Queue(TTrafficEvent event);
    int64_t NowMs() const;

    TTrafficModel& model_;
    TTrafficPairer pairer_;
    std::vector<TTrafficEvent> queued_;
    QTimer batch_;
    QDate firstDay_;
};

class TTrafficDock : public QDockWidget {
    Q_OBJECT
public:
    explicit TTrafficDock(QWidget* parent = nullptr);

    TTrafficModel* Model() const { return model_; }
    TTrafficFeed* Feed() const { return feed_; }
    QSortFilterProxyModel* Shown() const { return filter_; }
    QTableView* Table() const { return table_; }
    QLineEdit* FilterEdit() const { return edtFilter_; }

    // The selected rows (all shown rows when none is selected) as tab-separated lines.
    QString SelectedText() const;
    void CopySelection() const;
    // The shown rows as CSV; false and the reason when the file cannot be written.
    bool ExportCsv(const QString& path, QString* error) const;
    void ExportCsvAsked();
    // After the file asked for was written.
    std::function<void(const QString& path)> OnExported;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Beside the main window, hiding none of it (see window_placement.h).
    void PlaceBesideMainWindow();

    static constexpr int kWantedWidth = 1130;
    static constexpr int kWantedHeight = 280;
    // Room for the filter, the header and a few rows, and the first columns.
    static constexpr int kSmallestWidth = 480;
    static constexpr int kSmallestHeight = 200;

    TTrafficModel* model_;
    TTrafficFeed* feed_;
    QSortFilterProxyModel* filter_;
    QTableView* table_;
    QLineEdit* edtFilter_;
    bool following_ = true;
    bool placed_ = false;
};

// The dock on the main window, its feed on the component, "Ver → Tráfico".
TTrafficDock* InstallTrafficView(TMainForm& form, TFPCustomControl& control);

} // namespace kelt
