#pragma once
// The workbench's process-wide set-up, done once before its first window:
// its name, its language and formats (Spanish of Argentina unless the
// environment asks for another Spanish), Qt's own Spanish texts for standard
// buttons and dialogs, and dates written day/month/year.

#include <QLocale>

class QApplication;

namespace kelt {

void SetUpApplication(QApplication& app);

// The locale the workbench works in, given the one the environment asks for.
QLocale WorkbenchLocale(const QLocale& environment);

// How the workbench writes a date in a date field.
inline constexpr const char* kDateFormat = "dd/MM/yyyy";

} // namespace kelt
