#pragma once
// The printer pictures of the status monitor and of the workbench's status
// bar, drawn in code: one 32 x 32 picture and seven 16 x 16 ones.

#include <QPixmap>

namespace kelt {

enum class TPrinterImage { Normal, Busy, Comm, Err, Off, Slip, Warn };

QPixmap PrinterImage32();
QPixmap PrinterImage16(TPrinterImage image);

// The picture that stands for an icon state (GetIconState); a number outside
// the table shows the normal printer.
TPrinterImage IconStateImage(int state);
QPixmap IconStatePixmap(int state);

} // namespace kelt
