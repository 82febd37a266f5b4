/*
 * A non-modal progress dialog for a long job. The bar starts in busy mode, with range 0..0, until
 * SetProgress receives a step count. SetProgress also emits the step and estimates the time left
 * from the time since construction. The Cancel button, closing the window and Escape (reject) all
 * lead to RequestCancel. RequestCancel acts only once: it disables the button and calls OnCancel,
 * but none of these paths closes the window.
 */
#include "app/progress_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelt {

TProgressWindow::TProgressWindow(const QString& title, const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(title);
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(text, this);
    layout->addWidget(heading);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 0);
    pbProgress->setTextVisible(false);
    layout->addWidget(pbProgress);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setMinimumWidth(300);
    layout->addWidget(lblProgress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, [this] { RequestCancel(); });
    // The timer starts at construction, so the estimate counts any time spent before the first
    // step.
    started_.start();
}

void TProgressWindow::SetProgress(int step, int steps, const QString& unit)
{
    emit ProgressChanged(step, steps);
    // A total of zero or less means it is unknown: the bar stays busy and the label shows only the
    // unit and the step.
    if (steps <= 0) {
        pbProgress->setRange(0, 0);
        lblProgress->setText(QStringLiteral("%1 %2").arg(unit).arg(step));
        return;
    }
    pbProgress->setRange(0, steps);
    pbProgress->setValue(step);
    QString text = QStringLiteral("%1 %2 de %3").arg(unit).arg(step).arg(steps);
    if (step > 0 && step < steps) {
        // Assumes a steady rate, in milliseconds times remaining over done, divided by 1000. After
        // 30000 ms at step 10 of 40 this gives 30000*30/10/1000 = 90 s. The test above avoids
        // dividing by a zero step and drops the estimate on the final step.
        const qint64 left = started_.elapsed() * (steps - step) / step / 1000;
        // Seconds are padded to two digits, so 65 s shows as "1 min 05 s".
        text += left >= 60 ? QStringLiteral(" - faltan %1 min %2 s").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'))
                           : QStringLiteral(" - faltan %1 s").arg(left);
    }
    lblProgress->setText(text);
}

void TProgressWindow::RequestCancel()
{
    // The guard means repeated clicks, close attempts or Escape presses call OnCancel only once.
    if (cancelRequested_)
        return;
    cancelRequested_ = true;
    btnCancel->setEnabled(false);
    btnCancel->setText(QStringLiteral("Cancelando..."));
    if (OnCancel)
        OnCancel();
}

void TProgressWindow::closeEvent(QCloseEvent* event)
{
    // The job ends the window; closing it only asks the job to stop.
    RequestCancel();
    // Ignoring the event keeps the dialog open while the job winds down.
    event->ignore();
}

void TProgressWindow::reject()
{
    // QDialog::reject is not called, so Escape does not hide the dialog; it only asks the job to
    // stop.
    RequestCancel();
}

} // namespace kelt
