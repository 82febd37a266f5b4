#pragma once
// Creating the main window at start-up. A Settings.xml that cannot be read
// stops the start-up with its message; the user may quit, or keep the
// damaged file beside it under a dated name and start with default
// settings. Nothing is deleted either way.

#include <memory>

#include <QDateTime>
#include <QString>

namespace kelt {

class TMainForm;

// Null when the user chose to quit, or when the damaged file could not be
// moved aside (then it said so).
std::unique_ptr<TMainForm> CreateMainForm();

// Where a damaged settings file is kept: beside it, named after the moment,
// under a name no file has yet.
QString DamagedSettingsPath(const QString& path, const QDateTime& when);

} // namespace kelt
