#pragma once
// The host control's waits on a Qt window: while a command runs, the window's
// own messages and Qt's events are handled alike, and a message posted by the
// link's threads wakes the wait at once. The same wake-up dispatches the
// control's messages when nobody waits (async use).

#include <atomic>
#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

namespace kelt {

class TFPCustomControl;

class TQtMessagePump : public QObject {
    Q_OBJECT
public:
    // Installs itself on the control; lives as a child of parent, which must
    // outlive the control's threads.
    TQtMessagePump(TFPCustomControl& control, QObject* parent,
                   std::function<void(const QString& error)> reportError = {});
    ~TQtMessagePump() override;

    // One turn: waits for the next event (a posted message is one), handles
    // the events and the control's messages.
    void Pump();
    // Stops the wake-ups; the control's window no longer reaches this object.
    void Detach();

signals:
    // The control has handled messages of its link: its state may have
    // changed. Whoever follows the control without waiting on it listens here.
    void Dispatched();

private:
    void DispatchControl();

    TFPCustomControl* control_;
    std::function<void(const QString&)> reportError_;
    // Bounds a wait that no message ends (a wait with a time limit).
    QTimer tick_;
    // A queued DispatchControl has not run yet.
    std::atomic<bool> wakePending_{false};
};

} // namespace kelt
