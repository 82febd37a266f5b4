/*
 * Makes a push button for a named action and keeps it in step with it: text, enabled and visible
 * state and hints are copied now and again on each change of the action, and a click triggers the
 * action.
 */
#include "app/tabs/action_button.h"

#include <QAction>

#include "app/action_manager.h"

namespace kelt {

QPushButton* ActionButton(TKELTActionManager& actions, const QString& name, QWidget* parent, const QString& caption)
{
    QAction* action = actions.Action(name);
    auto* button = new QPushButton(parent);
    // The object name drops the action name's first three characters, so "actCfgGetDateTime" gives
    // "btnCfgGetDateTime".
    button->setObjectName(QStringLiteral("btn") + name.mid(3));
    if (!action) {
        button->setText(caption);
        button->setEnabled(false);
        return button;
    }
    const bool ownCaption = !caption.isEmpty();
    auto follow = [button, action, ownCaption, caption] {
        button->setText(ownCaption ? caption : action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
    };
    follow();
    QObject::connect(action, &QAction::changed, button, follow);
    QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
    return button;
}

} // namespace kelt
