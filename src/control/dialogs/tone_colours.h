#pragma once
// The colours of the status rows, the printer's traditional red, yellow and
// silver: the status monitor's labels and the bench of printers' cells.

#include <QColor>

#include "control/status_rows.h"

namespace kelt {

// The background a tone asks for; invalid for a tone that keeps the default.
inline QColor ToneBackground(TRowTone tone)
{
    switch (tone) {
    case TRowTone::Caution: return QColor(255, 255, 0);
    case TRowTone::Alarm: return QColor(255, 0, 0);
    default: return QColor();
    }
}

// The text colour a tone asks for; invalid for the default.
inline QColor ToneText(TRowTone tone)
{
    switch (tone) {
    case TRowTone::Caution:
    case TRowTone::Alarm:
    case TRowTone::Lit: return QColor(Qt::black);
    case TRowTone::Dimmed: return QColor(192, 192, 192);
    default: return QColor();
    }
}

} // namespace kelt
