#pragma once
// A printer of the bench that does not answer at its speed, looked for at the
// five speeds a Mirra printer can be set to (9600, 115200, 57600, 38400,
// 19200 bit/s), its own first: the printer search of the workbench, on this
// printer's port only. A raw TCP port is tried at its speed alone, since its
// server keeps the line at its own.

#include <functional>
#include <string>

#include "link/link_types.h"

namespace kelt {

class TPrinterSession;

struct TSpeedSearch {
    bool found = false;
    bool cancelled = false;
    TBaudRate baud = br9600;  // the speed it answered at
    int attempts = 0;
    std::string message;      // what came of it, in Spanish
};

// On the printer's worker. trying hears each speed before it is tried.
TSpeedSearch SearchPrinterSpeed(TPrinterSession& session, const std::function<void(TBaudRate)>& trying = {});

} // namespace kelt
