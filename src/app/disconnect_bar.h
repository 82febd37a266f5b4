#pragma once
// The strip above the status bar that says the printer has been disconnected
// and, once its device is back, offers to reopen the port.

#include <QToolBar>

class QLabel;
class QPushButton;

namespace kelt {

class TDisconnectBar : public QToolBar {
    Q_OBJECT
public:
    explicit TDisconnectBar(QWidget* parent = nullptr);

    // device: how the technician knows it ("/dev/ttyUSB0 - FTDI FT232R ...").
    void ShowGone(const QString& device);
    void ShowBack(const QString& device);
    void Clear();

    QLabel* Message() const { return message_; }
    QPushButton* ReopenButton() const { return reopen_; }

signals:
    void ReopenClicked();

private:
    void Paint(const QString& colour);

    QLabel* icon_;
    QLabel* message_;
    QPushButton* reopen_;
};

} // namespace kelt
