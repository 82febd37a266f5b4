#pragma once
// Screen readers see the rows of tabs as a list of page tabs, each with its
// caption, hint, place and selection, and can select one: what they would get
// from a stock tab bar.

class QAccessibleInterface;
class QObject;
class QString;

namespace kelt {

// The accessibility factory for TKELTTabRows; installed once by the bar.
QAccessibleInterface* TabRowsAccessibleFactory(const QString& className, QObject* object);

} // namespace kelt
