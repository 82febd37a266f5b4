#pragma once
// A warning that asks OK or Cancel and shows its text as it stands: lines
// never wrapped, tabs lining the values up in columns (a message box wraps
// long lines and breaks the columns).

#include <QString>

class QWidget;

namespace kelt {

// True for OK. The dialog's object name lets tests find it.
bool ConfirmColumns(QWidget* parent, const QString& objectName, const QString& title, const QString& text);

} // namespace kelt
