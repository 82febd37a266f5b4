/*
 * Keeps the workbench's actions and sends every trigger through one gate. Add creates a QAction
 * owned by the manager, stores its name, category and hint as dynamic properties, and records its
 * handlers in a map keyed by the action, in a name index and in insertion order. A trigger calls
 * Execute, and OnBuiltIn runs only when Execute reports the action unhandled. RunGated raises the
 * busy and suspended flags, runs the work, and turns any exception into text. It lowers the flags,
 * then reports the error and emits ActionFinished. RunUpdates is tied to the dispatcher's
 * aboutToBlock.
 */
#include "app/action_manager.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QVariant>

namespace kelt {

namespace {

// Dynamic property keys under which each QAction carries its table data.
constexpr const char* kName = "keltName";
constexpr const char* kCategory = "keltCategory";
constexpr const char* kHint = "keltHint";

// Clears the busy state however the handler ends.
class TGateRelease {
public:
    // The release runs in the destructor, at scope exit, whichever catch clause was taken; copying
    // is deleted so it runs exactly once.
    explicit TGateRelease(std::function<void()> release) : release_(std::move(release)) {}
    ~TGateRelease() { release_(); }
    TGateRelease(const TGateRelease&) = delete;
    TGateRelease& operator=(const TGateRelease&) = delete;

private:
    std::function<void()> release_;
};

} // namespace

TKELTActionManager::TKELTActionManager(QObject* parent) : QObject(parent)
{
    // The update handlers run whenever the event loop is about to wait.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TKELTActionManager::RunUpdates);
}

TKELTActionManager::~TKELTActionManager() = default;

QString TKELTActionManager::ShortHint(const QString& hint)
{
    // Splits at the first bar only: "a|b|c" gives "a" here and "b|c" from LongHint, and
    // "Salir|Cerrar la aplicación" gives "Salir".
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString TKELTActionManager::LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QAction* TKELTActionManager::Add(const QString& name, const QString& category, const QString& caption,
                                 const QString& hint, ExecuteHandler execute, UpdateHandler update)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setProperty(kName, name);
    action->setProperty(kCategory, category);
    action->setProperty(kHint, hint);
    action->setToolTip(ShortHint(hint).isEmpty() ? QString() : ShortHint(hint));
    action->setStatusTip(LongHint(hint));
    // A second Add with the same name adds a second entry: byName_ then points to the newer
    // action, while order_ and handlers_ keep both.
    handlers_[action] = {std::move(execute), std::move(update)};
    byName_[name] = action;
    order_.push_back(action);
    connect(action, &QAction::triggered, this, [this, action] {
        // Execute returns false only for an action without an execute handler, so just those fall
        // to the built-in behaviour, and only if it is set.
        if (!Execute(action) && OnBuiltIn)
            OnBuiltIn(*action);
    });
    return action;
}

QAction* TKELTActionManager::Action(const QString& name) const
{
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

QString TKELTActionManager::Name(const QAction& action)
{
    return action.property(kName).toString();
}

QString TKELTActionManager::Category(const QAction& action)
{
    return action.property(kCategory).toString();
}

QString TKELTActionManager::Hint(const QAction& action)
{
    return action.property(kHint).toString();
}

void TKELTActionManager::SetExecute(const QString& name, ExecuteHandler execute)
{
    // An unknown name is ignored; for a known one only the execute handler is replaced, not the
    // update handler.
    if (QAction* action = Action(name))
        handlers_[action].execute = std::move(execute);
}

void TKELTActionManager::SetUpdate(const QString& name, UpdateHandler update)
{
    if (QAction* action = Action(name))
        handlers_[action].update = std::move(update);
}

bool TKELTActionManager::HasExecute(const QAction& action) const
{
    // The map's key is a non-const pointer; the cast only serves the lookup.
    const auto found = handlers_.find(const_cast<QAction*>(&action));
    return found != handlers_.end() && found->second.execute;
}

bool TKELTActionManager::Execute(QAction* action)
{
    // A null action counts as handled, so not even the built-in behaviour runs.
    if (!action)
        return true;
    const auto found = handlers_.find(action);
    if (found == handlers_.end() || !found->second.execute)
        return false;
    // Dropped, but reported as handled, so OnBuiltIn does not run in its place.
    if (busy_ || suspended_)
        return true;

    // The handler may be replaced while it runs; keep the one started.
    const ExecuteHandler handler = found->second.execute;
    RunGated(handler);
    return true;
}

void TKELTActionManager::RunGated(const ExecuteHandler& handler)
{
    if (busy_ || suspended_ || !handler)
        return;
    QString error;
    bool failed = false;
    {
        busy_ = true;
        // Suspending as well keeps update handlers from running while the work runs.
        suspended_ = true;
        if (OnBusyChanged)
            OnBusyChanged(true);
        // OnBusyChanged(false) runs while busy_ is still set. Clearing suspended_ here also undoes
        // any SetSuspended(true) made inside the handler.
        TGateRelease release([this] {
            if (OnBusyChanged)
                OnBusyChanged(false);
            suspended_ = false;
            busy_ = false;
        });
        try {
            handler();
        } catch (const EKELTError& e) {
            failed = true;
            error = e.Text();
        } catch (const std::exception& e) {
            failed = true;
            error = QString::fromUtf8(e.what());
        } catch (...) {
            failed = true;
            error = QStringLiteral("Error desconocido");
        }
    }
    // The window is usable again before the error box appears.
    if (failed && OnError)
        OnError(error);
    // Emitted whether the work failed or not, after OnError has returned.
    emit ActionFinished();
}

void TKELTActionManager::RunUpdates()
{
    if (suspended_)
        return;
    for (QAction* action : order_) {
        const auto found = handlers_.find(action);
        if (found != handlers_.end() && found->second.update)
            found->second.update(*action);
    }
}

} // namespace kelt
