#pragma once
// The workbench's debug texts. Off unless asked for, for example with
// QT_LOGGING_RULES="kelt.workbench.debug=true".

#include <QLoggingCategory>

namespace kelt {

Q_DECLARE_LOGGING_CATEGORY(lcKeltDebug)

} // namespace kelt
