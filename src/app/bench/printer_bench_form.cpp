/*
 * The printer bench window lists the printers kept in the user store, one table row each, with
 * status columns and a progress column. It runs one kind of work at a time (a refresh, a speed
 * search or a batch) on a set of rows through a TPrinterRun. Worker threads report through Note
 * into shared_ under lock_, and a single queued, delayed wake-up lets TakeNotes copy the changed
 * entries into statuses_ and progress_ and repaint only those rows. When the run finishes,
 * OnFinished writes a batch's report on the worker side and queues RunEnded, which applies the
 * results and hands the run to a reaper thread. Every change to the list is saved first and only
 * then applied to printers_, statuses_ and progress_, which are kept the same length as the table.
 */
#include "app/bench/printer_bench_form.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_icons.h"
#include "app/bench/printer_add_dialog.h"
#include "app/bench/printer_edit_dialog.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/settings.h"
#include "app/tabs/logos_tab.h"
#include "control/dialogs/device_monitor.h"
#include "control/dialogs/tone_colours.h"
#include "control/mirra_host_control.h"
#include "platform/user_store.h"
#include "printers/printer_run.h"
#include "printers/printer_worker.h"

namespace kelt {

namespace {

// Starting value of the refresh spin box, whose range is 5 to 3600 seconds.
constexpr int kDefaultRefreshSeconds = 30;
// A printer added starts at the first of the speeds the printer can be set to.
constexpr TBaudRate kNewPrinterSpeed = br9600;
// How often the workers' news reach the table, at most.
constexpr int kNoteIntervalMs = 50;
// The role of a progress cell's percentage (-1: no bar).
constexpr int kPercentRole = Qt::UserRole + 1;

// Converts the std::string texts of entries, statuses and records for display.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A progress cell: a bar with its text while a printer works, the text alone
// otherwise. Drawn plainly: sixteen of them are repainted several times a second.
class TProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A missing or negative percentage (-1 marks "no bar") falls back to ordinary painting.
    // Otherwise the fill is the frame width times the clamped percentage over 100, in integers;
    // for example, a 235 px frame at 40 fills 94 px.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant percent = index.data(kPercentRole);
        if (!percent.isValid() || percent.toInt() < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect frame = option.rect.adjusted(2, 3, -3, -3);
        const int filled = frame.width() * std::clamp(percent.toInt(), 0, 100) / 100;
        painter->save();
        painter->fillRect(frame, option.palette.base());
        painter->fillRect(QRect(frame.left(), frame.top(), filled, frame.height()), option.palette.highlight().color().lighter(150));
        painter->setPen(option.palette.mid().color());
        painter->drawRect(frame);
        painter->setPen(option.palette.text().color());
        // The text is cut with an ellipsis to fit inside the frame, less 4 px on each side.
        painter->drawText(frame.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        frame.width() - 8));
        painter->restore();
    }
};

// A tone that gives no valid colour clears the role, so the style's default returns instead of the
// colour of a previous tone.
void PaintCell(QTableWidgetItem* item, TRowTone tone)
{
    const QColor background = ToneBackground(tone);
    const QColor text = ToneText(tone);
    item->setData(Qt::BackgroundRole, background.isValid() ? QVariant(background) : QVariant());
    item->setData(Qt::ForegroundRole, text.isValid() ? QVariant(text) : QVariant());
}

QString ProcedureName(TBatchProcedure procedure)
{
    return QString::fromUtf8(BatchProcedureDef(procedure).name);
}

} // namespace

// The form is a top-level window of its own even though it has a parent; main_ is held by
// reference for the store path, profile and device monitor.
TPrinterBenchForm::TPrinterBenchForm(TMainForm& main, QWidget* parent) : QWidget(parent, Qt::Window), main_(main)
{
    setObjectName(QStringLiteral("PrinterBenchForm"));
    setWindowTitle(QStringLiteral("Banco de impresoras"));
    setWindowIcon(main.windowIcon());
    BuildControls();
    autoRefresh_.setObjectName(QStringLiteral("tmrAutoRefresh"));
    connect(&autoRefresh_, &QTimer::timeout, this, [this] {
        // Only when nothing else runs: the printers are busy otherwise.
        if (work_ == TWork::None && !printers_.empty())
            StartRefresh();
    });
    // Loads the stored list and sizes statuses_ and progress_ to it before the first table fill.
    LoadList();
    resize(1220, 560);
}

// The timer is stopped first so no refresh starts while the form is being torn down. The reaper is
// joined last because it may still be destroying an earlier run.
TPrinterBenchForm::~TPrinterBenchForm()
{
    autoRefresh_.stop();
    // Every worker is asked to stop and waited for before anything it
    // could tell this window goes.
    run_.reset();
    if (reaper_.joinable())
        reaper_.join();
}

// Destroying a TPrinterRun waits for its workers, so it is done on the reaper thread, which owns
// the run and ends once it is gone. Only one reaper exists at a time.
void TPrinterBenchForm::Reap(std::unique_ptr<TPrinterRun> run)
{
    // The one before has long ended: its workers had finished their work.
    if (reaper_.joinable())
        reaper_.join();
    reaper_ = std::thread([ended = std::move(run)]() mutable { ended.reset(); });
}

void TPrinterBenchForm::BuildControls()
{
    // Names a control and returns it with the type it was built with, so each control is created
    // and named in one expression.
    auto make = [this](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    btnAdd = make(new QPushButton(QStringLiteral("&Agregar…")), "btnAdd");
    btnAdd->setToolTip(QStringLiteral("Agregar dispositivos serie de este equipo y puertos ser2net anunciados en la red"));
    btnNew = make(new QPushButton(QStringLiteral("&Nueva…")), "btnNew");
    btnNew->setToolTip(QStringLiteral("Agregar una impresora escribiendo su puerto"));
    btnEdit = make(new QPushButton(QStringLiteral("&Editar…")), "btnEdit");
    btnRemove = make(new QPushButton(QStringLiteral("&Quitar")), "btnRemove");
    btnSpeed = make(new QPushButton(QStringLiteral("Buscar &velocidad")), "btnSpeed");
    btnSpeed->setToolTip(QStringLiteral("Buscar a cuál de las cinco velocidades responden las impresoras marcadas"));
    btnRefresh = make(new QPushButton(QStringLiteral("&Refrescar")), "btnRefresh");
    btnRefresh->setToolTip(QStringLiteral("Pedir ahora el estado y el reloj de todas las impresoras"));
    chkAll = make(new QCheckBox(QStringLiteral("&Todas")), "chkAll");
    chkAutoRefresh = make(new QCheckBox(QStringLiteral("Refrescar &cada")), "chkAutoRefresh");
    chkAutoRefresh->setToolTip(QStringLiteral(
        "Sólo si lo enciende: una impresora puede estar atendiendo un punto de venta"));
    edtRefreshSeconds = make(new QSpinBox, "edtRefreshSeconds");
    // The timer gets the value in milliseconds; for example, 30 becomes 30000.
    edtRefreshSeconds->setRange(5, 3600);
    edtRefreshSeconds->setValue(kDefaultRefreshSeconds);
    edtRefreshSeconds->setSuffix(QStringLiteral(" s"));

    auto* top = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(chkAll), static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnNew),
                       static_cast<QWidget*>(btnEdit), static_cast<QWidget*>(btnRemove),
                       static_cast<QWidget*>(btnSpeed)})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(btnRefresh);
    top->addWidget(chkAutoRefresh);
    top->addWidget(edtRefreshSeconds);

    // One column beyond the status columns, titled "Progreso", holds each row's progress.
    tblPrinters = make(new QTableWidget(0, kStatusColumns + 1), "tblPrinters");
    QStringList titles;
    for (int c = 0; c < kStatusColumns; ++c)
        titles << Q(StatusColumnTitle(static_cast<TStatusColumn>(c)));
    titles << QStringLiteral("Progreso");
    tblPrinters->setHorizontalHeaderLabels(titles);
    // Nothing is edited in place; the check box in column 0 still toggles, since those items are
    // made user-checkable.
    tblPrinters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPrinters->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblPrinters->setSelectionMode(QAbstractItemView::SingleSelection);
    tblPrinters->verticalHeader()->setVisible(false);
    tblPrinters->setWordWrap(false);
    // Measured when the rows change, not at every cell: with many printers at
    // work a column that measured itself at each change would hold the window up.
    tblPrinters->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tblPrinters->horizontalHeader()->setStretchLastSection(true);
    // The progress beside the printer's name, where the eye follows it.
    tblPrinters->horizontalHeader()->moveSection(kProgressColumn, 1);
    tblPrinters->setColumnWidth(kProgressColumn, 240);
    tblPrinters->setItemDelegateForColumn(kProgressColumn, new TProgressDelegate(tblPrinters));
    tblPrinters->setToolTip(QStringLiteral("Doble clic: la impresora pasa a ser la actual de la ventana principal"));

    chkClock = make(new QCheckBox(QStringLiteral("&Fecha y hora de la PC")), "chkClock");
    chkLines = make(new QCheckBox(QStringLiteral("&Líneas de la configuración")), "chkLines");
    chkLines->setToolTip(QStringLiteral("Los encabezados, colas y líneas de establecimiento de la configuración "
                                        "elegida del perfil actual, las treinta"));
    cmbLinesConfig = make(new QComboBox, "cmbLinesConfig");
    chkLogo = make(new QCheckBox(QStringLiteral("L&ogo")), "chkLogo");
    cmbLogoFile = make(new QComboBox, "cmbLogoFile");
    cmbLogoRes = make(new QComboBox, "cmbLogoRes");
    for (const char* res : {"180 x 180 dpi", "180 x 90 dpi", "90 x 180 dpi", "90 x 90 dpi", "72 x 160 dpi",
                            "72 x 80 dpi"})
        cmbLogoRes->addItem(QString::fromLatin1(res));
    chkFullTest = make(new QCheckBox(QStringLiteral("Testeo co&mpleto (un XML por impresora)")), "chkFullTest");
    chkTicket = make(new QCheckBox(QStringLiteral("Tique de ejem&plo")), "chkTicket");
    chkXReport = make(new QCheckBox(QStringLiteral("Informe &X")), "chkXReport");
    btnRun = make(new QPushButton(QStringLiteral("E&jecutar en las marcadas")), "btnRun");
    btnCancel = make(new QPushButton(QStringLiteral("Cancelar")), "btnCancel");
    btnCancel->setToolTip(QStringLiteral("Detener todo; lo que quede abierto en cada impresora se cancela"));

    auto* batch = new QGroupBox(QStringLiteral("El mismo trabajo en las impresoras marcadas (nunca un cierre Z ni "
                                               "la fiscalización)"));
    batch->setObjectName(QStringLiteral("grpboxBatch"));
    auto* grid = new QGridLayout(batch);
    grid->addWidget(chkClock, 0, 0);
    grid->addWidget(chkTicket, 0, 1);
    grid->addWidget(chkXReport, 0, 2);
    grid->addWidget(chkFullTest, 0, 3, 1, 2);
    grid->addWidget(chkLines, 1, 0);
    grid->addWidget(cmbLinesConfig, 1, 1);
    grid->addWidget(chkLogo, 1, 2);
    grid->addWidget(cmbLogoFile, 1, 3);
    grid->addWidget(cmbLogoRes, 1, 4);
    auto* runButtons = new QVBoxLayout;
    runButtons->addWidget(btnRun);
    runButtons->addWidget(btnCancel);
    grid->addLayout(runButtons, 0, 5, 2, 1);
    grid->setColumnStretch(3, 1);

    lblMessage = make(new QLabel, "lblMessage");
    lblMessage->setWordWrap(true);
    lblReport = make(new QLabel, "lblReport");
    lblReport->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long paths must not widen the window.
    lblReport->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tblPrinters, 1);
    layout->addWidget(batch);
    layout->addWidget(lblMessage);
    layout->addWidget(lblReport);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddPrinters(); });
    connect(btnNew, &QPushButton::clicked, this, [this] { NewPrinter(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditPrinter(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemovePrinters(); });
    connect(btnSpeed, &QPushButton::clicked, this, [this] { StartSpeedSearch(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { StartRefresh(); });
    connect(btnRun, &QPushButton::clicked, this, [this] { StartBatch(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelWork(); });
    // Reacts to clicked rather than toggled, so only the technician's own click sets the check of
    // every row's column 0.
    connect(chkAll, &QCheckBox::clicked, this, [this](bool checked) {
        for (int row = 0; row < tblPrinters->rowCount(); ++row)
            tblPrinters->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    });
    // Turning the box on starts the timer with the spin box's seconds.
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            autoRefresh_.start(edtRefreshSeconds->value() * 1000);
        else
            autoRefresh_.stop();
    });
    // A new value restarts the timer only when it already runs, so changing it while the box is
    // off starts nothing.
    connect(edtRefreshSeconds, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (autoRefresh_.isActive())
            autoRefresh_.start(seconds * 1000);
    });
    connect(tblPrinters, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { RowDoubleClicked(row); });
    connect(tblPrinters, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // The run button's state depends on at least one of these boxes being checked.
    for (QCheckBox* box : {chkClock, chkLines, chkLogo, chkFullTest, chkTicket, chkXReport})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
}

// The list is reloaded only when idle: during a run, runRows_ maps run indexes to rows, and a
// reload would shift them. LoadList is called only when the stored list differs, because it drops
// every status and progress.
void TPrinterBenchForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The profile, its configurations and its logos may have changed meanwhile,
    // and the list too (kelt-cli keeps the same one).
    FillInputs();
    if (work_ == TWork::None) {
        TUserStore store(main_.FPOrvex->StorePath());
        if (store.Load() && LoadPrinterList(store) != printers_)
            LoadList();
    }
}

// Each combo is refilled from the current profile and gets its previous choice back by text when
// that text is still there.
void TPrinterBenchForm::FillInputs()
{
    TKELTProfile& profile = main_.Settings->CurrentProfile();
    const QString config = cmbLinesConfig->currentText();
    cmbLinesConfig->clear();
    for (const auto& ht : profile.HTs)
        cmbLinesConfig->addItem(ht->Name);
    if (const int found = cmbLinesConfig->findText(config); found >= 0)
        cmbLinesConfig->setCurrentIndex(found);
    const QString logo = cmbLogoFile->currentText();
    cmbLogoFile->clear();
    cmbLogoFile->addItems(ListFilesWithExtension(profile.LogosDir, false, QStringLiteral(".bmp")));
    if (const int found = cmbLogoFile->findText(logo); found >= 0)
        cmbLogoFile->setCurrentIndex(found);
}

// On a failed load the list is left empty and the message names the store's path. Statuses and
// progress always restart empty for every row.
void TPrinterBenchForm::LoadList()
{
    TUserStore store(main_.FPOrvex->StorePath());
    int unreadable = 0;
    if (!store.Load()) {
        Say(QStringLiteral("No se puede leer %1: revise sus permisos.").arg(Q(store.Path())));
        printers_.clear();
    } else {
        printers_ = LoadPrinterList(store, &unreadable);
    }
    statuses_.assign(printers_.size(), std::nullopt);
    progress_.assign(printers_.size(), {});
    if (unreadable > 0)
        Say(QStringLiteral("%1 impresoras de %2 no se pudieron leer y se dejaron de lado.")
                .arg(unreadable)
                .arg(Q(store.Path())));
    FillTable();
}

// The store is loaded afresh before the list is written into it and saved, so it writes into what
// the file holds now. Any of the three steps failing returns false, and callers then leave
// printers_ as it was.
bool TPrinterBenchForm::SaveList(const std::vector<TPrinterEntry>& printers)
{
    TUserStore store(main_.FPOrvex->StorePath());
    if (!store.Load() || !StorePrinterList(store, printers) || !store.Save()) {
        Say(QStringLiteral("No se pudo guardar la lista en %1: revise los permisos de la carpeta y el espacio "
                           "libre. La lista quedó como estaba.")
                .arg(Q(store.Path())));
        return false;
    }
    return true;
}

// Null for a row never read, for a row whose reading was dropped, or for a row past statuses_.
const TPrinterStatus* TPrinterBenchForm::StatusOf(size_t row) const
{
    return row < statuses_.size() && statuses_[row] ? &*statuses_[row] : nullptr;
}

// Check states are kept by row position, and rows added at the end start unchecked. Items are
// created only where missing, so existing cells keep their data.
void TPrinterBenchForm::FillTable()
{
    std::vector<Qt::CheckState> checks;
    for (int row = 0; row < tblPrinters->rowCount(); ++row)
        checks.push_back(tblPrinters->item(row, 0)->checkState());
    tblPrinters->setRowCount(static_cast<int>(printers_.size()));
    for (int row = 0; row < tblPrinters->rowCount(); ++row) {
        for (int c = 0; c <= kProgressColumn; ++c)
            if (!tblPrinters->item(row, c))
                tblPrinters->setItem(row, c, new QTableWidgetItem);
        QTableWidgetItem* name = tblPrinters->item(row, 0);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setCheckState(static_cast<size_t>(row) < checks.size() ? checks[static_cast<size_t>(row)] : Qt::Unchecked);
        FillRow(row);
    }
    FitColumns();
    UpdateButtons();
}

// Only the columns before the progress one are measured; for example, a column that would need 400
// px is set to 260.
void TPrinterBenchForm::FitColumns()
{
    // A long path or a failure's whole sentence would push the progress out
    // of sight: they are cut, and shown whole on the mouse.
    constexpr int kWidest = 260;
    for (int c = 0; c < kProgressColumn; ++c) {
        tblPrinters->resizeColumnToContents(c);
        if (tblPrinters->columnWidth(c) > kWidest)
            tblPrinters->setColumnWidth(c, kWidest);
    }
}

// The tooltip repeats the cell's text, so a text cut by FitColumns can still be read whole.
void TPrinterBenchForm::FillRow(int row)
{
    const size_t i = static_cast<size_t>(row);
    const TPrinterStatus* status = StatusOf(i);
    for (int c = 0; c < kStatusColumns; ++c) {
        const TStatusCell cell = StatusCell(printers_[i], status, static_cast<TStatusColumn>(c));
        QTableWidgetItem* item = tblPrinters->item(row, c);
        item->setText(Q(cell.text));
        item->setToolTip(Q(cell.text));
        PaintCell(item, cell.tone);
    }
    QTableWidgetItem* state = tblPrinters->item(row, static_cast<int>(TStatusColumn::State));
    // The state icon appears only once the printer has been read.
    state->setIcon(status ? QIcon(FPIcon(TMainForm::IconStateImage(status->iconState))) : QIcon());
    FillProgress(row);
}

// The tooltip is the cell's detail when there is one, its text otherwise.
void TPrinterBenchForm::FillProgress(int row)
{
    const TProgressCell& cell = progress_[static_cast<size_t>(row)];
    QTableWidgetItem* item = tblPrinters->item(row, kProgressColumn);
    item->setText(cell.text);
    item->setData(kPercentRole, cell.percent);
    item->setToolTip(cell.detail.isEmpty() ? cell.text : cell.detail);
    PaintCell(item, cell.tone);
}

// Rows come back in ascending order, which the run's indexes follow.
std::vector<size_t> TPrinterBenchForm::CheckedRows() const
{
    std::vector<size_t> rows;
    for (int row = 0; row < tblPrinters->rowCount(); ++row)
        if (tblPrinters->item(row, 0)->checkState() == Qt::Checked)
            rows.push_back(static_cast<size_t>(row));
    return rows;
}

// Every button that changes the list or starts work needs the window idle, and Cancel is enabled
// only during work. Edit needs a current row, and Run also needs at least one procedure box
// checked.
void TPrinterBenchForm::UpdateButtons()
{
    const bool idle = work_ == TWork::None;
    const bool any = !printers_.empty();
    const bool selected = tblPrinters->currentRow() >= 0;
    btnAdd->setEnabled(idle);
    btnNew->setEnabled(idle);
    btnEdit->setEnabled(idle && selected);
    btnRemove->setEnabled(idle && any);
    btnSpeed->setEnabled(idle && any);
    btnRefresh->setEnabled(idle && any);
    const bool chosen = chkClock->isChecked() || chkLines->isChecked() || chkLogo->isChecked() ||
                        chkFullTest->isChecked() || chkTicket->isChecked() || chkXReport->isChecked();
    btnRun->setEnabled(idle && any && chosen);
    btnCancel->setEnabled(!idle);
}

void TPrinterBenchForm::Say(const QString& text)
{
    lblMessage->setText(text);
}

// ---- The list ----------------------------------------------------------------

void TPrinterBenchForm::AddPrinters()
{
    // Refreshed first so the dialog lists devices plugged in since the last look.
    main_.DeviceMonitor().Refresh();
    TPrinterAddDialog dialog(printers_, main_.DeviceMonitor().Devices(), kNewPrinterSpeed,
                             main_.FPOrvex->ProtocolType(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The choices go into a copy, and each one is checked against the copy as it grows, so entries
    // accepted earlier in the same pass count too.
    std::vector<TPrinterEntry> printers = printers_;
    QStringList refused;
    int added = 0;
    for (const TPrinterEntry& printer : dialog.Chosen()) {
        const std::string problem = PrinterEntryProblem(printer, printers);
        if (!problem.empty()) {
            refused << Q(problem);
            continue;
        }
        printers.push_back(printer);
        ++added;
    }
    // Nothing is saved when no entry was accepted. The resize keeps existing statuses and progress
    // and gives new rows empty ones.
    if (added > 0 && SaveList(printers)) {
        printers_ = printers;
        statuses_.resize(printers_.size());
        progress_.resize(printers_.size());
        FillTable();
        Say(QStringLiteral("%1 impresoras agregadas.").arg(added));
    }
    // The refusals are appended to whatever the message label already holds.
    if (!refused.isEmpty())
        Say(lblMessage->text() + QStringLiteral(" No se agregaron: ") + refused.join(QStringLiteral("; ")));
}

// A new entry starts at kNewPrinterSpeed with the main window's protocol.
void TPrinterBenchForm::NewPrinter()
{
    TPrinterEntry printer;
    printer.baud = kNewPrinterSpeed;
    printer.protocol = main_.FPOrvex->ProtocolType();
    TPrinterEditDialog dialog(printer, printers_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<TPrinterEntry> printers = printers_;
    printers.push_back(dialog.Printer());
    if (!SaveList(printers))
        return;
    printers_ = printers;
    statuses_.resize(printers_.size());
    progress_.resize(printers_.size());
    FillTable();
}

void TPrinterBenchForm::EditPrinter()
{
    const int row = tblPrinters->currentRow();
    if (row < 0)
        return;
    // The dialog is given every other printer, without the one being edited.
    std::vector<TPrinterEntry> others = printers_;
    others.erase(others.begin() + row);
    TPrinterEditDialog dialog(printers_[static_cast<size_t>(row)], others, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<TPrinterEntry> printers = printers_;
    // Only a change of port or speed drops the last reading; a new name or protocol keeps it.
    const bool moved = printers[static_cast<size_t>(row)].port != dialog.Printer().port ||
                       printers[static_cast<size_t>(row)].baud != dialog.Printer().baud;
    printers[static_cast<size_t>(row)] = dialog.Printer();
    if (!SaveList(printers))
        return;
    printers_ = printers;
    // What was read through another port or speed no longer describes it.
    if (moved)
        statuses_[static_cast<size_t>(row)].reset();
    FillRow(row);
}

// Acts on the checked rows, or on the current row when none is checked. The three parallel vectors
// are rebuilt without those rows; for example, removing rows 1 and 3 of five keeps rows 0, 2 and
// 4.
void TPrinterBenchForm::RemovePrinters()
{
    std::vector<size_t> rows = CheckedRows();
    if (rows.empty() && tblPrinters->currentRow() >= 0)
        rows.push_back(static_cast<size_t>(tblPrinters->currentRow()));
    if (rows.empty()) {
        Say(QStringLiteral("Marque las impresoras que quiere quitar de la lista."));
        return;
    }
    QStringList names;
    for (size_t row : rows)
        names << Q(printers_[row].name);
    if (QMessageBox::question(this, QStringLiteral("Banco de impresoras"),
                              QStringLiteral("¿Quitar de la lista %1?").arg(names.join(QStringLiteral(", "))),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    std::vector<TPrinterEntry> printers;
    std::vector<std::optional<TPrinterStatus>> statuses;
    std::vector<TProgressCell> progress;
    for (size_t i = 0; i < printers_.size(); ++i) {
        if (std::find(rows.begin(), rows.end(), i) != rows.end())
            continue;
        printers.push_back(printers_[i]);
        statuses.push_back(statuses_[i]);
        progress.push_back(progress_[i]);
    }
    if (!SaveList(printers))
        return;
    printers_ = std::move(printers);
    statuses_ = std::move(statuses);
    progress_ = std::move(progress);
    // Clearing the table first means FillTable keeps no check by position, so no check moves onto
    // another printer after the rows shift.
    tblPrinters->setRowCount(0);
    FillTable();
}

// On failure, MakePrinterCurrent's reason is shown and the main window is not raised.
void TPrinterBenchForm::RowDoubleClicked(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= printers_.size())
        return;
    const TPrinterEntry& printer = printers_[static_cast<size_t>(row)];
    QString why;
    if (!main_.MakePrinterCurrent(printer, &why)) {
        Say(why);
        return;
    }
    Say(QStringLiteral("«%1» es la impresora actual de la ventana principal.").arg(Q(printer.name)));
    main_.raise();
    main_.activateWindow();
}

// ---- Work on many printers --------------------------------------------------------

void TPrinterBenchForm::StartRun(TWork work, std::vector<size_t> rows,
                                 std::function<void(TPrinterSession&, size_t)> job)
{
    // Index i of the run is position i in runRows_ and in shared_, and TakeNotes maps it back to a
    // table row. The job is called on a worker thread for each printer.
    work_ = work;
    runRows_ = std::move(rows);
    std::vector<TPrinterEntry> printers;
    for (size_t row : runRows_)
        printers.push_back(printers_[row]);
    {
        // shared_ is read by TakeNotes and by OnFinished under the same lock, so it is reset under
        // it too.
        std::lock_guard guard(lock_);
        shared_.assign(printers.size(), {});
        notePosted_ = false;
        report_ = {};
        reportError_.clear();
    }
    // The main window lets go of a port the work needs, when it is idle.
    main_.ReleasePortOf(printers);
    // A printer whose component could not even be built: the row says why,
    // and a batch's report counts it as failed.
    std::vector<TPrinterEntry> reached = printers;
    run_ = std::make_unique<TPrinterRun>(
        std::move(printers), 0, std::move(job), [this, work, reached](size_t index, const std::string& why) {
            std::vector<TBatchRecord> records;
            if (work == TWork::Batch) {
                for (TBatchProcedure procedure : procedures_) {
                    TBatchRecord record;
                    record.printer = reached[index].name;
                    record.port = reached[index].port;
                    record.procedure = procedure;
                    record.start = record.end = LocalDateTimeNow();
                    record.outcome = TStepOutcome::Failed;
                    record.message = why;
                    records.push_back(std::move(record));
                }
            }
            Note(index, [&](TShared& shared) {
                if (work == TWork::Batch) {
                    shared.records = std::move(records);
                    return;
                }
                TPrinterStatus status;
                status.failure = why;
                shared.status = status;
            });
        });
    // Gathers the records under the lock, writes the report outside it, then stores the files and
    // the error under the lock for RunEnded. RunEnded is queued so it runs on the window's thread.
    run_->OnFinished = [this, work] {
        if (work == TWork::Batch) {
            // Written here, on the thread that ended last: the window waits for no disk.
            std::vector<TBatchRecord> records;
            {
                std::lock_guard guard(lock_);
                for (const TShared& shared : shared_)
                    if (shared.records)
                        records.insert(records.end(), shared.records->begin(), shared.records->end());
            }
            TBatchReportFiles files;
            std::string error;
            WriteBatchReport(BatchReportBase(reportFolder_, batchStart_), records, procedures_, batchStart_,
                             LocalDateTimeNow(), files, error);
            std::lock_guard guard(lock_);
            report_ = files;
            reportError_ = error;
        }
        QMetaObject::invokeMethod(this, [this] { RunEnded(); }, Qt::QueuedConnection);
    };
    UpdateButtons();
    run_->Start();
}

// Called from worker threads. The change is applied under the lock and the entry marked dirty, and
// only the first note since the last TakeNotes posts a wake-up. The post is a queued call that
// arms a 50 ms single shot, so every note in that time is shown in one pass; for example, sixteen
// printers each reporting several steps lead to one repaint.
void TPrinterBenchForm::Note(size_t index, const std::function<void(TShared&)>& change)
{
    bool post = false;
    {
        std::lock_guard guard(lock_);
        change(shared_[index]);
        shared_[index].dirty = true;
        post = !notePosted_;
        notePosted_ = true;
    }
    // One wake-up waits at a time, and the table is repainted a few times a
    // second at most: a stream of progress never crowds out the technician's
    // own clicks.
    if (post)
        QMetaObject::invokeMethod(
            this, [this] { QTimer::singleShot(kNoteIntervalMs, this, [this] { TakeNotes(); }); },
            Qt::QueuedConnection);
}

// notePosted_ is cleared under the lock before copying, so a note arriving after the copy posts a
// new wake-up and is not lost.
void TPrinterBenchForm::TakeNotes()
{
    std::vector<std::pair<size_t, TShared>> notes;
    {
        std::lock_guard guard(lock_);
        notePosted_ = false;
        for (size_t i = 0; i < shared_.size(); ++i) {
            if (!shared_[i].dirty)
                continue;
            notes.emplace_back(i, shared_[i]);
            shared_[i].dirty = false;
        }
    }
    bool statusesChanged = false;
    for (const auto& [index, note] : notes) {
        const size_t row = runRows_[index];
        // Skips a row that lies past the current list.
        if (row >= printers_.size())
            continue;
        TProgressCell& cell = progress_[row];
        // A fresh reading clears the progress cell.
        if (note.status) {
            statuses_[row] = note.status;
            cell = {};
            statusesChanged = true;
        }
        // The speed result's message is shown with no bar, in Alarm tone when no speed answered.
        if (note.speed) {
            cell = {Q(note.speed->message), -1, note.speed->found ? TRowTone::Plain : TRowTone::Alarm};
        } else if (note.records) {
            int ok = 0;
            int refused = 0;
            int failed = 0;
            int cancelled = 0;
            for (const TBatchRecord& r : *note.records) {
                ok += r.outcome == TStepOutcome::Ok;
                refused += r.outcome == TStepOutcome::Refused;
                failed += r.outcome == TStepOutcome::Failed || r.outcome == TStepOutcome::Skipped;
                cancelled += r.outcome == TStepOutcome::Cancelled;
            }
            QStringList parts;
            const auto count = [&parts](int n, const char* one, const char* many) {
                if (n > 0)
                    parts << QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
            };
            count(ok, "correcto", "correctos");
            count(refused, "rechazado", "rechazados");
            count(failed, "falló", "fallaron");
            count(cancelled, "cancelado", "cancelados");
            cell.text = parts.join(QStringLiteral(", "));
            cell.percent = -1;
            cell.tone = failed ? TRowTone::Alarm : (refused || cancelled ? TRowTone::Caution : TRowTone::Plain);
            // Which procedure went wrong first; what it said, whole, on the mouse.
            cell.detail.clear();
            // The first record not Ok, in run order, names the procedure shown in the text and in
            // the tooltip.
            for (const TBatchRecord& r : *note.records)
                if (r.outcome != TStepOutcome::Ok) {
                    cell.text += QStringLiteral(" — ") + ProcedureName(r.procedure);
                    cell.detail = ProcedureName(r.procedure) + QStringLiteral(": ") + Q(r.message);
                    break;
                }
        } else if (note.started && work_ == TWork::Batch) {
            // Each procedure gets an equal integer share of the bar. For example, with three
            // procedures the share is 33, and the second one at step 2 of 4 shows 33 + 33*2/4 =
            // 49.
            const size_t count = procedures_.size();
            const int share = 100 / static_cast<int>(std::max<size_t>(count, 1));
            int percent = static_cast<int>(note.procedure) * share;
            QString text = QString::fromUtf8(BatchProcedureDef(procedures_[note.procedure]).shortName);
            if (note.steps > 0) {
                percent += share * note.step / note.steps;
                text += QStringLiteral(" %1/%2").arg(note.step).arg(note.steps);
            }
            if (count > 1)
                text += QStringLiteral(" (%1 de %2)").arg(note.procedure + 1).arg(count);
            cell = {text, percent, TRowTone::Plain};
        } else if (note.started) {
            // During a speed search, note.step holds the bits per second being tried, set by
            // StartSpeedSearch.
            cell = {work_ == TWork::Speed ? QStringLiteral("Buscando a %1 bit/s…").arg(note.step)
                                          : QStringLiteral("Leyendo…"),
                    -1, TRowTone::Plain};
        }
        // Progress alone changes one cell; a printer read changes its row.
        if (note.status)
            FillRow(static_cast<int>(row));
        else
            FillProgress(static_cast<int>(row));
    }
    // A refresh measures its columns once, in RunEnded, instead of at each reading.
    if (statusesChanged && work_ != TWork::Refresh)
        FitColumns();
}

// TakeNotes runs first so the last notes are on screen before the results are applied. Reap moves
// run_ away, so run_ is null once this returns and CancelWork does nothing.
void TPrinterBenchForm::RunEnded()
{
    TakeNotes();
    const TWork ended = work_;
    std::vector<TShared> shared;
    {
        std::lock_guard guard(lock_);
        shared = shared_;
    }
    // The workers are done; their threads end on a thread of their own, so
    // the window waits for none of them.
    Reap(std::move(run_));
    work_ = TWork::None;
    if (ended == TWork::Refresh)
        FitColumns();

    // Only speeds found and different from the stored one change the list. It is saved, then
    // printers_ and the table follow.
    if (ended == TWork::Speed) {
        std::vector<TPrinterEntry> printers = printers_;
        int changed = 0;
        for (size_t i = 0; i < shared.size(); ++i) {
            const auto& speed = shared[i].speed;
            TPrinterEntry& printer = printers[runRows_[i]];
            if (speed && speed->found && speed->baud != printer.baud) {
                printer.baud = speed->baud;
                ++changed;
            }
        }
        if (changed > 0 && SaveList(printers)) {
            printers_ = printers;
            FillTable();
            Say(QStringLiteral("Velocidad guardada en la lista para %1 impresoras.").arg(changed));
        }
    } else if (ended == TWork::Batch) {
        // The batch's records are gathered in run order for BatchExitCode.
        lastRecords_.clear();
        for (const TShared& s : shared)
            if (s.records)
                lastRecords_.insert(lastRecords_.end(), s.records->begin(), s.records->end());
        {
            std::lock_guard guard(lock_);
            lastReport_ = report_;
            if (!reportError_.empty())
                Say(Q(reportError_));
        }
        // An empty csv path means no report was written; only the error, if any, is shown. Exit
        // codes 0, 1 and 2 have their own text, and any other code reads as cancelled.
        if (!lastReport_.csv.empty()) {
            lblReport->setText(QStringLiteral("Informe: %1  y  %2").arg(Q(lastReport_.csv), Q(lastReport_.json)));
            main_.ShowFileWritten(QStringLiteral("Informe del lote en"), Q(lastReport_.csv));
            const int code = BatchExitCode(lastRecords_);
            Say(code == 0 ? QStringLiteral("Lote terminado: todo correcto.")
                          : code == 1 ? QStringLiteral("Lote terminado: alguna impresora rechazó un comando; vea el informe.")
                          : code == 2 ? QStringLiteral("Lote terminado: falló la línea de alguna impresora; vea el informe.")
                                      : QStringLiteral("Lote cancelado; lo que quedó abierto en cada impresora se canceló."));
        }
    } else if (ended == TWork::Refresh) {
        Say(QString());
    }
    UpdateButtons();
    emit WorkEnded();
    // Set by closeEvent when the window was asked to close during work; the close is now repeated.
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        close();
    }
}

// Reads every printer, not just the checked ones, and each row shows "Leyendo…" at once.
void TPrinterBenchForm::StartRefresh()
{
    if (work_ != TWork::None || printers_.empty())
        return;
    std::vector<size_t> rows;
    for (size_t i = 0; i < printers_.size(); ++i) {
        rows.push_back(i);
        progress_[i] = {QStringLiteral("Leyendo…"), -1, TRowTone::Plain};
        FillProgress(static_cast<int>(i));
    }
    StartRun(TWork::Refresh, rows, [this](TPrinterSession& session, size_t index) {
        try {
            TPrinterStatus status = ReadPrinterStatus(session);
            Note(index, [&](TShared& shared) { shared.status = std::move(status); });
        } catch (const EJobCancelled&) {
            // A cancelled read stores no status; the entry is only marked dirty, so its cell is
            // repainted as it was.
            Note(index, [](TShared& shared) { shared.started = false; });
        }
    });
}

void TPrinterBenchForm::StartSpeedSearch()
{
    if (work_ != TWork::None)
        return;
    // Acts on the checked rows, or on the current row when none is checked.
    std::vector<size_t> rows = CheckedRows();
    if (rows.empty() && tblPrinters->currentRow() >= 0)
        rows.push_back(static_cast<size_t>(tblPrinters->currentRow()));
    if (rows.empty()) {
        Say(QStringLiteral("Marque las impresoras cuya velocidad quiere buscar."));
        return;
    }
    Say(QStringLiteral("Buscando a cuál de las cinco velocidades responden (hasta 3,5 s por velocidad)…"));
    StartRun(TWork::Speed, rows, [this](TPrinterSession& session, size_t index) {
        // Called for each speed tried, so the row shows which one is being tried.
        TSpeedSearch search = SearchPrinterSpeed(session, [&](TBaudRate baud) {
            Note(index, [baud](TShared& shared) {
                shared.started = true;
                shared.step = BitsPerSecond(baud);
            });
        });
        Note(index, [&](TShared& shared) { shared.speed = std::move(search); });
    });
}

void TPrinterBenchForm::StartBatch()
{
    if (work_ != TWork::None)
        return;
    // Only checked rows are used, with no fallback to the current row.
    const std::vector<size_t> rows = CheckedRows();
    if (rows.empty()) {
        Say(QStringLiteral("Marque las impresoras en las que quiere hacer el trabajo (o «Todas»)."));
        return;
    }
    std::vector<TBatchProcedure> procedures;
    // The procedures run in this fixed order, whatever order the boxes were checked in.
    const std::pair<QCheckBox*, TBatchProcedure> boxes[] = {
        {chkClock, TBatchProcedure::Clock},     {chkLines, TBatchProcedure::Lines},
        {chkLogo, TBatchProcedure::Logo},       {chkFullTest, TBatchProcedure::FullTest},
        {chkTicket, TBatchProcedure::SampleTicket}, {chkXReport, TBatchProcedure::XReport}};
    for (const auto& [box, procedure] : boxes)
        if (box->isChecked())
            procedures.push_back(procedure);

    TKELTProfile& profile = main_.Settings->CurrentProfile();
    TBatchInputs inputs;
    if (chkLines->isChecked()) {
        const int index = cmbLinesConfig->currentIndex();
        // Lines are sent only when the chosen configuration still exists in the profile; every one
        // of its kConfigLineCount lines is converted with ToPrinterText.
        if (index < 0 || static_cast<size_t>(index) >= profile.HTs.size()) {
            Say(QStringLiteral("Elija la configuración de líneas del perfil que quiere enviar."));
            return;
        }
        for (int line = 0; line < kConfigLineCount; ++line)
            inputs.lines[static_cast<size_t>(line)] = ToPrinterText(profile.HTs[static_cast<size_t>(index)]->GetLine(line));
    }
    if (chkLogo->isChecked() && cmbLogoFile->currentIndex() >= 0)
        inputs.logoFile = (profile.LogosDir + cmbLogoFile->currentText()).toStdString();
    // No selection (-1) becomes the first resolution.
    inputs.logoQuality = static_cast<TLogoQlty>(std::max(0, cmbLogoRes->currentIndex()));
    inputs.diagDir = profile.DiagDir.toStdString();
    inputs.printFiscalCharsDoc = main_.Settings->PrintFiscalCharsDoc;
    // An input problem stops here, before anything is stored or started.
    if (const std::string problem = BatchInputsProblem(procedures, inputs); !problem.empty()) {
        Say(Q(problem));
        return;
    }
    // The job reads procedures_ and inputs_ from worker threads. They stay unchanged for the whole
    // run because StartBatch refuses to start while work runs.
    procedures_ = procedures;
    inputs_ = inputs;
    reportFolder_ = profile.AuditsDir.toStdString();
    batchStart_ = LocalDateTimeNow();
    lblReport->clear();
    for (size_t row : rows) {
        progress_[row] = {QStringLiteral("En espera"), 0, TRowTone::Plain};
        FillProgress(static_cast<int>(row));
    }
    Say(QStringLiteral("Trabajando en %1 impresoras…").arg(rows.size()));
    StartRun(TWork::Batch, rows, [this](TPrinterSession& session, size_t index) {
        std::vector<TBatchRecord> records =
            RunBatchOnPrinter(session, procedures_, inputs_, [&](size_t procedure, int step, int steps) {
                Note(index, [&](TShared& shared) {
                    shared.started = true;
                    shared.procedure = procedure;
                    shared.step = step;
                    shared.steps = steps;
                });
            });
        Note(index, [&](TShared& shared) { shared.records = std::move(records); });
    });
}

// Asks the run to stop and disables only Cancel; the other buttons come back when RunEnded calls
// UpdateButtons.
void TPrinterBenchForm::CancelWork()
{
    if (!run_)
        return;
    run_->Cancel();
    btnCancel->setEnabled(false);
    Say(QStringLiteral("Cancelando: cada impresora termina el intercambio en curso y cancela lo que dejó abierto…"));
}

void TPrinterBenchForm::closeEvent(QCloseEvent* event)
{
    // The printers still at work are told to stop; the window closes once they have.
    if (work_ != TWork::None) {
        // The close is refused now; RunEnded closes the window once the work has ended.
        closeWhenDone_ = true;
        CancelWork();
        event->ignore();
        return;
    }
    // Unchecking the box also stops the timer through its toggled handler, so the window starts
    // with automatic refreshes off when shown again.
    autoRefresh_.stop();
    chkAutoRefresh->setChecked(false);
    event->accept();
}

} // namespace kelt
