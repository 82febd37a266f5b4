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

    // The whole message; on screen a long one is shortened in the middle.
    QString MessageText() const;
    QPushButton* ReopenButton() const { return reopen_; }

signals:
    void ReopenClicked();

private:
    class TElidedLabel;
    void Paint(const QString& colour);

    QLabel* icon_;
    TElidedLabel* message_;
    QPushButton* reopen_;
};

} // namespace kelt
