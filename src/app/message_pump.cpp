#include "app/message_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "app/printer_text.h"
#include "control/custom_control.h"

namespace kelt {

namespace {

constexpr int kTickMs = 50;

} // namespace

TQtMessagePump::TQtMessagePump(TFPCustomControl& control, QObject* parent,
                               std::function<void(const QString&)> reportError)
    : QObject(parent), control_(&control), reportError_(std::move(reportError))
{
    tick_.setSingleShot(true);
    tick_.setInterval(kTickMs);
    control.Window()->SetErrorReporter([this](const std::string& what) {
        if (reportError_)
            reportError_(FromComponentMessage(what));
    });
    // Called on the link's threads: only a queued call crosses to this thread.
    // One call waits at a time: a call per message would line up ahead of the
    // user's own events (a click on "Cancelar") and, the link answering as fast
    // as they are handled, keep those events waiting for many exchanges.
    control.Window()->SetPostNotifier([this] {
        if (!wakePending_.exchange(true))
            QMetaObject::invokeMethod(this, &TQtMessagePump::DispatchControl, Qt::QueuedConnection);
    });
    control.SetMessagePump([this] { Pump(); });
}

TQtMessagePump::~TQtMessagePump()
{
    Detach();
}

void TQtMessagePump::Detach()
{
    if (!control_)
        return;
    control_->Window()->SetPostNotifier({});
    control_->Window()->SetErrorReporter({});
    control_->SetMessagePump({});
    control_ = nullptr;
}

void TQtMessagePump::Pump()
{
    tick_.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    DispatchControl();
}

void TQtMessagePump::DispatchControl()
{
    // A message posted from here on queues the next call.
    wakePending_ = false;
    if (control_ && control_->DispatchMessages() > 0)
        emit Dispatched();
}

} // namespace kelt
