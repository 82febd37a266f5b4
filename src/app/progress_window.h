#pragma once
// A small window beside the main one while a long printer job runs: what has
// been done so far and a "Cancelar" that asks the job to stop. It does not
// block the main window; closing it counts as "Cancelar".

#include <functional>

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelt {

class TProgressWindow : public QDialog {
    Q_OBJECT
public:
    TProgressWindow(const QString& title, const QString& text, QWidget* parent);

    // step of steps; steps 0 when nobody knows how many follow (the bar
    // then only shows that work goes on). With known steps the text tells
    // the time left, judged from the time so far.
    void SetProgress(int step, int steps, const QString& unit);
    // Once asked, the button is off and says so.
    bool CancelRequested() const { return cancelRequested_; }

    std::function<void()> OnCancel;

signals:
    void ProgressChanged(int step, int steps);

public:

    QLabel* lblProgress;
    QProgressBar* pbProgress;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RequestCancel();

    QElapsedTimer started_;
    bool cancelRequested_ = false;
};

} // namespace kelt
