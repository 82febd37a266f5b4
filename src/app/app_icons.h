#pragma once
// The workbench's own pictures, drawn in code: the seven printer-state images
// of the status bar and the icons of the tool bar's actions.

#include <QIcon>
#include <QPixmap>

namespace kelt {

// FPIcons: 0 plain printer, 1 red clock, 2 yellow lightning bolt, 3 red no-entry
// disc, 4 crossed out with a red X, 5 blue disc with an "S", 6 yellow warning
// triangle. Anything else draws the plain printer.
constexpr int FPIconCount = 7;
QPixmap FPIcon(int index);

enum class TActionIcon {
    Profile, Printer, Status, Options, ClosePort, Sync, Ticket, NonFiscal, XReport, ZClose, Exit, About
};
QIcon ActionIcon(TActionIcon icon);

// The program's own icon, a receipt printer, in every size it is drawn in
// (the same pictures the desktop's icon theme gets).
QIcon ApplicationIcon();

} // namespace kelt
