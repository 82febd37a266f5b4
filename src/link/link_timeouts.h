#pragma once
// Every time-out of the link in one place. Tests may shorten them; the
// defaults are the values the printers are built for.

#include "link_types.h"

namespace kelt {

struct TLinkTimeouts {
    int readMs = 3500;          // silence that ends an exchange
    int writeExtraMs = 1500;    // added to the per-byte write budget
    int msPerByte1200 = 25;
    int msPerByte2400 = 20;
    int msPerByte4800 = 14;
    int msPerByteFaster = 10;   // 9600 bit/s and up
    int freezePollMs = 3;       // one poll while waiting for the comm thread's cycle
    int purgeWaitMs = 5000;     // how long Purge waits for a running cycle to end
    int autodetectWaitMs = 500;

    int WriteBudgetMs(TBaudRate baud, size_t bytes) const;
};

TLinkTimeouts LinkTimeouts();
void SetLinkTimeouts(const TLinkTimeouts& timeouts);

} // namespace kelt
