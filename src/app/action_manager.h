#pragma once
// The workbench's actions: each has a category, caption, hint, an execute
// handler and optionally an update handler that sets its enabled state while
// the event loop is idle. Every execution passes the action gate, which lets
// one action run at a time and drops any other started meanwhile.

#include <functional>
#include <exception>
#include <map>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace kelt {

class TKELTActionManager : public QObject {
    Q_OBJECT
public:
    using ExecuteHandler = std::function<void()>;
    using UpdateHandler = std::function<void(QAction& action)>;

    explicit TKELTActionManager(QObject* parent = nullptr);
    ~TKELTActionManager() override;

    // A hint "short|long": the short part is the tool tip, the long part goes
    // to the status bar. Without a bar both are the whole hint.
    static QString ShortHint(const QString& hint);
    static QString LongHint(const QString& hint);

    // The action is created with this manager as its owner, enabled.
    QAction* Add(const QString& name, const QString& category, const QString& caption, const QString& hint,
                 ExecuteHandler execute = {}, UpdateHandler update = {});
    // Null when there is no action of that name.
    QAction* Action(const QString& name) const;
    const std::vector<QAction*>& Actions() const { return order_; }
    static QString Name(const QAction& action);
    static QString Category(const QAction& action);
    static QString Hint(const QAction& action);

    void SetExecute(const QString& name, ExecuteHandler execute);
    void SetUpdate(const QString& name, UpdateHandler update);
    bool HasExecute(const QAction& action) const;

    // The gate; returns whether it handled the action (false only for an
    // action without an execute handler, whose built-in behaviour then runs).
    bool Execute(QAction* action);
    bool Execute(const QString& name) { return Execute(Action(name)); }
    // Runs work that is no action through the same gate (a page that talks to
    // the printer when it becomes active): dropped while an action runs, its
    // error shown like an action's.
    void RunGated(const ExecuteHandler& work);

    // Set while a handler runs; a second action meanwhile is dropped, not queued.
    bool ActionBusy() const { return busy_; }
    // While suspended, actions neither execute nor run their update handlers.
    bool Suspended() const { return suspended_; }
    void SetSuspended(bool value) { suspended_ = value; }

    // Runs every update handler (unless suspended).
    void RunUpdates();

    // The main window's part of the gate: hourglass, page control, error box.
    std::function<void(bool busy)> OnBusyChanged;
    // The built-in behaviour of actions without an execute handler.
    std::function<void(QAction& action)> OnBuiltIn;
    // Shows the text of an error that ended a handler.
    std::function<void(const QString& text)> OnError;

signals:
    // The gate has been released after an action.
    void ActionFinished();

private:
    struct Handlers {
        ExecuteHandler execute;
        UpdateHandler update;
    };

    std::map<QAction*, Handlers> handlers_;
    std::map<QString, QAction*> byName_;
    std::vector<QAction*> order_;
    bool busy_ = false;
    bool suspended_ = false;
};

// Raised by a handler to end the user's action with a message.
class EKELTError : public std::exception {
public:
    explicit EKELTError(const QString& text) : text_(text), utf8_(text.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    const QString& Text() const { return text_; }

private:
    QString text_;
    QByteArray utf8_;
};

} // namespace kelt
