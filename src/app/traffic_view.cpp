/*
 * Keeps a table of the traffic between the program and the printer and shows it in a dock window.
 * TTrafficFeed is attached to a control's events: each event is stamped with the time and queued,
 * and a short single-shot timer then feeds the queue to pairer_. TTrafficModel appends the records
 * that come out, keeping only its newest kMaxRows rows, with their column texts worked out once.
 * TTrafficDock shows the model through a case-insensitive filter on all columns, copies or exports
 * the rows in view, follows new rows while the view is at its end, and places itself beside the
 * main window. InstallTrafficView creates the dock on a form, attaches the feed and puts the
 * dock's toggle action in the View menu.
 */
#include "app/traffic_view.h"
#include "app/window_placement.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

#include "app/main_form.h"
#include "control/custom_control.h"
#include "link/frame_format.h"

namespace kelt {

namespace {

// Milliseconds in a day, 86,400,000, used by NowMs.
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

// Header texts indexed by column; headerData reads them by section, seven in all.
const char* const kHeaders[] = {"Hora", "Comando", "Código", "Campos", "Respuesta", "Estado", "Duración"};

// Takes the length from the string, so an embedded zero byte does not cut the text short.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

} // namespace

// ---- Model ---------------------------------------------------------------------

TTrafficModel::TTrafficModel(QObject* parent) : QAbstractTableModel(parent) {}

// A flat table: no index has children.
int TTrafficModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TTrafficModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TTrafficModel::data(const QModelIndex& index, int role) const
{
    // Cells out of range give an empty value instead of reading past rows_.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= colCount)
        return {};
    const TRow& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.columns[index.column()];
    // Only the fields, result and flags columns get tool tips, repeating their text, which a
    // narrow column can cut off.
    case Qt::ToolTipRole:
        return index.column() == colFields || index.column() == colResult || index.column() == colFlags
                   ? QVariant(row.columns[index.column()])
                   : QVariant();
    case Qt::BackgroundRole:
        // Highlighted records get a light red background across the whole row.
        if (row.record.Highlighted())
            return QColor(255, 214, 214);
        return {};
    case Qt::ForegroundRole:
        // Intermediate answers and events are shown in grey.
        if (row.record.kind == TTrafficRowKind::Intermediate || row.record.kind == TTrafficRowKind::Event)
            return QColor(110, 110, 110);
        return {};
    default:
        return {};
    }
}

QVariant TTrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= colCount)
        return {};
    return QString::fromUtf8(kHeaders[section]);
}

void TTrafficModel::Append(std::vector<TTrafficRecord> records)
{
    if (records.empty())
        return;
    // A batch larger than the model keeps only its newest kMaxRows records.
    if (records.size() > static_cast<size_t>(kMaxRows))
        records.erase(records.begin(), records.end() - kMaxRows);
    // The oldest rows go first to make room. For example, with rows_ holding kMaxRows - 2 rows and
    // 5 new records, overflow is 3 and rows 0 to 2 are removed.
    const size_t overflow = rows_.size() + records.size() > static_cast<size_t>(kMaxRows)
                                ? rows_.size() + records.size() - kMaxRows
                                : 0;
    if (overflow > 0) {
        // The removal is signalled and done before the insert, so the inserted rows' numbers are
        // right for the views and the filter.
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(overflow));
        endRemoveRows();
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    for (TTrafficRecord& record : records) {
        // The texts are worked out before the record is moved into the row, once per row, so
        // data() only returns stored strings.
        const TTrafficColumns c = RecordColumns(record);
        TRow row{std::move(record), {}};
        row.columns[colTime] = Text(c.time);
        row.columns[colName] = Text(c.name);
        row.columns[colCode] = Text(c.code);
        row.columns[colFields] = Text(c.fields);
        row.columns[colResult] = Text(c.result);
        row.columns[colFlags] = Text(c.flags);
        row.columns[colDuration] = Text(c.duration);
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

void TTrafficModel::Clear()
{
    // A model reset, since every row goes.
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// ---- Feed ------------------------------------------------------------------------

TTrafficFeed::TTrafficFeed(TTrafficModel& model, QObject* parent)
    : QObject(parent), model_(model), firstDay_(QDate::currentDate())
{
    // Single shot: one timeout per batch, started again by the next Queue.
    batch_.setSingleShot(true);
    batch_.setInterval(kBatchMs);
    connect(&batch_, &QTimer::timeout, this, [this] { Flush(); });
}

int64_t TTrafficFeed::NowMs() const
{
    // Counts from midnight of the day the feed was made and adds whole days, so times keep rising
    // past midnight. For example, 00:00:01 the next day gives 86,400,000 + 1,000 = 86,401,000.
    return firstDay_.daysTo(QDate::currentDate()) * kDayMs + QTime::currentTime().msecsSinceStartOfDay();
}

void TTrafficFeed::Queue(TTrafficEvent event)
{
    // Stamped when queued, not when flushed, so the batching delay does not show in the times.
    event.timeMs = NowMs();
    event.exactTime = true;
    queued_.push_back(std::move(event));
    // The timer is not restarted while it runs, so even a steady stream of events is flushed at
    // most kBatchMs after the first event of a batch.
    if (!batch_.isActive())
        batch_.start();
}

void TTrafficFeed::Flush()
{
    // Stopped so that a direct call leaves no timeout pending for the queue this call empties.
    batch_.stop();
    std::vector<TTrafficRecord> rows;
    // Events go to the pairer in arrival order, and it appends any rows they produce to rows.
    for (const TTrafficEvent& event : queued_)
        pairer_.Feed(event, rows);
    queued_.clear();
    // An empty result changes nothing, since Append returns at once.
    model_.Append(std::move(rows));
}

namespace {

// Runs the handler the control had, then ours.
template <class Event, class Ours>
void Chain(Event& event, Ours ours)
{
    // The earlier handler is copied into the lambda, so it keeps running. A handler assigned to
    // the control after Attach replaces this chain instead.
    event = [before = event, ours](auto&... args) {
        // Skipped where the control had no handler.
        if (before)
            before(args...);
        ours(args...);
    };
}

} // namespace

void TTrafficFeed::Attach(TFPCustomControl& control)
{
    // Bytes and text default to empty. Frames and write errors carry bytes, and error rows carry
    // the control's message in text.
    auto queue = [this](TTrafficEventKind kind, std::string bytes = {}, std::string text = {}) {
        TTrafficEvent event;
        event.kind = kind;
        event.bytes = std::move(bytes);
        event.text = std::move(text);
        Queue(std::move(event));
    };
    Chain(control.OnWrite, [queue](TFPCustomControl&, const std::string& bytes) {
        // A single written byte that is ACK or NAK is a handshake, not a frame. Anything else
        // written is logged with its bytes.
        if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) == ACK)
            queue(TTrafficEventKind::AckOut);
        else if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) == NAK)
            queue(TTrafficEventKind::NakOut);
        else
            queue(TTrafficEventKind::FrameOut, bytes);
    });
    Chain(control.OnRead, [queue](TFPCustomControl&, const std::string& bytes) { queue(TTrafficEventKind::FrameIn, bytes); });
    Chain(control.OnAck, [queue](TFPCustomControl&) { queue(TTrafficEventKind::AckIn); });
    Chain(control.OnNack, [queue](TFPCustomControl&) { queue(TTrafficEventKind::NakIn); });
    Chain(control.OnIntermediateAnswer, [queue](TFPCustomControl&) { queue(TTrafficEventKind::Intermediate); });
    Chain(control.OnOpen, [queue](TFPCustomControl&) { queue(TTrafficEventKind::PortOpened); });
    Chain(control.OnClose, [queue](TFPCustomControl&) { queue(TTrafficEventKind::PortClosed); });
    Chain(control.OnError, [queue](TFPCustomControl& sender) {
        // The error code decides the row kind: read timeouts and NAKs become read errors, write
        // errors carry the unsent frame, and every other error becomes a failure.
        switch (sender.LastError()) {
        case EFP_E_ReadTimeOut:
        case EFP_E_NackReceived:
            queue(TTrafficEventKind::ReadError, {}, sender.GetLastErrorMsg());
            break;
        case EFP_E_WriteError:
            // The frame the port built for the line, which never reached it.
            queue(TTrafficEventKind::WriteError, sender.Port().GetSendCommand(), sender.GetLastErrorMsg());
            break;
        default:
            // Refused before reaching the line (port closed, bad field): say which command.
            queue(TTrafficEventKind::Failure, {},
                  sender.GetLastCommand() != 0 ? sender.GetLastCommandMsg() + ": " + sender.GetLastErrorMsg()
                                               : sender.GetLastErrorMsg());
            break;
        }
    });
}

// ---- Dock ------------------------------------------------------------------------

TTrafficDock::TTrafficDock(QWidget* parent) : QDockWidget(QStringLiteral("Tráfico"), parent)
{
    setObjectName(QStringLiteral("TrafficDock"));
    // The model, feed and filter are children of the dock, which deletes them.
    model_ = new TTrafficModel(this);
    feed_ = new TTrafficFeed(*model_, this);
    filter_ = new QSortFilterProxyModel(this);
    filter_->setSourceModel(model_);
    // A key column of -1 searches every column, so typed text can match a command, a field, a
    // result or a state alike.
    filter_->setFilterKeyColumn(-1);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    edtFilter_ = new QLineEdit(body);
    edtFilter_->setObjectName(QStringLiteral("edtTrafficFilter"));
    edtFilter_->setPlaceholderText(QStringLiteral("Filtrar (comando, campos, respuesta, estado...)"));
    edtFilter_->setClearButtonEnabled(true);
    auto* btnCopy = new QPushButton(QStringLiteral("&Copiar"), body);
    btnCopy->setObjectName(QStringLiteral("btnTrafficCopy"));
    btnCopy->setToolTip(QStringLiteral("Copia las filas seleccionadas (o todas las que se ven)"));
    // Short captions: on a small screen the rows open in a narrow strip beside the main window.
    auto* btnExport = new QPushButton(QStringLiteral("E&xportar..."), body);
    btnExport->setObjectName(QStringLiteral("btnTrafficExport"));
    btnExport->setToolTip(QStringLiteral("Guarda las filas que se ven en un archivo CSV"));
    auto* btnClear = new QPushButton(QStringLiteral("&Limpiar"), body);
    btnClear->setObjectName(QStringLiteral("btnTrafficClear"));
    bar->addWidget(edtFilter_, 1);
    bar->addWidget(btnCopy);
    bar->addWidget(btnExport);
    bar->addWidget(btnClear);
    layout->addLayout(bar);

    table_ = new QTableView(body);
    table_->setObjectName(QStringLiteral("tblTraffic"));
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    table_->verticalHeader()->hide();
    // Rows are four pixels taller than the font, with the row-number header hidden.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setStretchLastSection(false);
    // One width per column, in column order; the count must match colCount.
    const int widths[] = {95, 200, 80, 200, 240, 220, 70};
    for (int c = 0; c < TTrafficModel::colCount; ++c)
        table_->setColumnWidth(c, widths[c]);
    layout->addWidget(table_, 1);
    setWidget(body);

    // Typed text is matched as a plain string, not as a pattern, on every change.
    connect(edtFilter_, &QLineEdit::textChanged, filter_, &QSortFilterProxyModel::setFilterFixedString);
    connect(btnCopy, &QPushButton::clicked, this, [this] { CopySelection(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportCsvAsked(); });
    connect(btnClear, &QPushButton::clicked, model_, &TTrafficModel::Clear);
    // New rows keep the view at its end while it is there.
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        QScrollBar* bar = table_->verticalScrollBar();
        // Decided before the rows arrive, while the scroll bar still shows where the user was, so
        // a user who has scrolled up stays where they are.
        following_ = bar->value() == bar->maximum();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        // Scrolls only if the view was at its end before the insert.
        if (following_)
            table_->scrollToBottom();
    });
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // Rows still waiting for the batch timer are shown as soon as the dock appears.
        if (visible)
            feed_->Flush();
    });
}

// The main window opens at the size its pages need, so the rows start in a
// window of their own beside it, where they hide none of it: its pages, the
// rows of buttons at their foot and the status bar stay in sight. Docked (a
// double click on its title) they stay docked.
void TTrafficDock::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    // Placed once only, and only while floating; a docked dock is left to the main window's
    // layout.
    if (placed_ || !isFloating())
        return;
    placed_ = true;
    // Placed at once, then again after 0, 200 and 600 ms.
    PlaceBesideMainWindow();
    // A window manager frames and places a new window itself once it is mapped;
    // placed again with the frame it then has, it stays where it was meant to.
    for (int ms : {0, 200, 600})
        QTimer::singleShot(ms, this, [this] { PlaceBesideMainWindow(); });
}

void TTrafficDock::PlaceBesideMainWindow()
{
    QWidget* window = parentWidget();
    const QScreen* screen = window ? window->screen() : this->screen();
    // Nothing to do without a main window or a screen, or while the dock is docked or hidden.
    if (!window || !screen || !isFloating() || !isVisible())
        return;
    const QRect main = window->frameGeometry();
    // A window manager busy with a window may report it for a moment smaller
    // than its contents: the next pass sees it as it is.
    if (main.width() < window->width() || main.height() < window->height())
        return;
    // Before the window manager has framed it there is no frame yet: allow
    // for a title bar and borders like the main window's.
    int frameWidth = frameGeometry().width() - width();
    int frameHeight = frameGeometry().height() - height();
    // A negative width or a zero height means the dock has no frame yet. For example, a 1280×800
    // main window inside a 1290×830 frame gives a frame of 10×30.
    if (frameWidth < 0 || frameHeight <= 0) {
        frameWidth = main.width() - window->width();
        frameHeight = main.height() - window->height();
    }
    const QSize frame(frameWidth, frameHeight);
    // The least size tried first: the larger of what the rows need and kSmallestWidth by
    // kSmallestHeight, frame included.
    const QSize smallest = QSize(std::max(minimumSizeHint().width(), kSmallestWidth),
                                 std::max(minimumSizeHint().height(), kSmallestHeight)) + frame;
    const QRect room = screen->availableGeometry();
    const QSize wanted = QSize(kWantedWidth, kWantedHeight) + frame;
    // PlaceToolWindow gives a frame rectangle for the dock within room, sized between wanted and
    // the least size, and a new position for main when main has to move. It gives nothing when no
    // such rectangle fits.
    std::optional<TToolPlacement> place = PlaceToolWindow(room, main, wanted, smallest);
    // A small screen: what room there is, down to the least the rows can show.
    if (!place)
        place = PlaceToolWindow(room, main, wanted, minimumSizeHint() + frame);
    if (!place) {
        // A screen too small for both side by side: the rows go into the main
        // window, between its pages and its status bar.
        setFloating(false);
        return;
    }
    // The main window moves first where the placement needs it to.
    if (place->mainMoved)
        window->move(*place->mainMoved);
    // Placements are frame sizes, but resize takes the size inside the frame, so the frame is
    // taken off.
    resize(place->tool.size() - frame);
    move(place->tool.topLeft());
}

QString TTrafficDock::SelectedText() const
{
    QList<int> rows;
    // selectedRows gives view rows in the order they were selected; sorting puts them back in
    // table order.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.append(index.row());
    // With no selection, every row the filter shows is copied.
    if (rows.isEmpty())
        for (int r = 0; r < filter_->rowCount(); ++r)
            rows.append(r);
    std::sort(rows.begin(), rows.end());
    QString text;
    for (int r : rows) {
        QStringList cells;
        for (int c = 0; c < TTrafficModel::colCount; ++c)
            cells.append(filter_->index(r, c).data().toString());
        // Cells are tab-separated in column order as displayed, one line per row, each ending in a
        // newline.
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void TTrafficDock::CopySelection() const
{
    QApplication::clipboard()->setText(SelectedText());
}

bool TTrafficDock::ExportCsv(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed export
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // CRLF line ends: one header line, then one line per visible row.
    QByteArray text = QByteArray::fromStdString(CsvHeader()) + "\r\n";
    for (int r = 0; r < filter_->rowCount(); ++r) {
        // Each visible row is mapped back to the model, and its CSV line comes from the record
        // rather than the displayed text.
        const int source = filter_->mapToSource(filter_->index(r, 0)).row();
        text += QByteArray::fromStdString(CsvLine(model_->Record(source))) + "\r\n";
    }
    // A short write or a failed commit both fail with the file's error text; without a commit the
    // temporary file is discarded.
    if (file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void TTrafficDock::ExportCsvAsked()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar tráfico"),
                                                      QStringLiteral("trafico.csv"),
                                                      QStringLiteral("CSV (*.csv);;Todos los archivos (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // A failure is reported in a message box; a success goes to OnExported only if one is set.
    if (!ExportCsv(path, &error))
        QMessageBox::warning(this, QStringLiteral("KELT"),
                             QStringLiteral("No se pudo exportar el tráfico a %1:\n%2").arg(path, error));
    else if (OnExported)
        OnExported(path);
}

TTrafficDock* InstallTrafficView(TMainForm& form, TFPCustomControl& control)
{
    // A child of the form, which owns and deletes it.
    auto* dock = new TTrafficDock(&form);
    // Hidden before it floats: a floating dock not hidden yet would be shown,
    // and placed, before anyone asked for it.
    dock->hide();
    // Added to the bottom area before it floats, so it has a place in the main window if it is
    // docked later.
    form.addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->setFloating(true);
    // From here on, the control's events reach the feed, after any handlers the control already
    // had.
    dock->Feed()->Attach(control);
    QAction* toggle = dock->toggleViewAction();
    toggle->setText(QStringLiteral("&Tráfico"));
    toggle->setObjectName(QStringLiteral("actViewTraffic"));
    toggle->setStatusTip(QStringLiteral("Muestra el tráfico con la impresora, comando por comando"));
    // The toggle is added only if the form has a menu named mnuView.
    if (auto* view = form.findChild<QMenu*>(QStringLiteral("mnuView")))
        view->addAction(toggle);
    // Captures the form by reference; as the dock's parent, the form outlives it.
    dock->OnExported = [&form](const QString& path) { form.ShowFileWritten(QStringLiteral("Tráfico exportado a"), path); };
    return dock;
}

} // namespace kelt
