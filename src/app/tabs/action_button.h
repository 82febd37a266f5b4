#pragma once
// A push button bound to an action: clicking runs the action (through its
// gate), and the button follows the action's enabled state and hints. A
// caption of its own, where given, replaces the action's.

#include <QPushButton>

class QAction;

namespace kelt {

class TKELTActionManager;

QPushButton* ActionButton(TKELTActionManager& actions, const QString& name, QWidget* parent,
                          const QString& caption = QString());

} // namespace kelt
