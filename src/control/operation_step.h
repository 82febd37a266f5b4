#pragma once
// The steps that the logo upload, the scan and the detailed audit share.

#include <cstdint>

namespace kelt {

enum class TOperationStep : uint8_t {
    SendStart = 0,      // the first command is to go out
    StartSent = 1,      // awaiting its answer
    SendData = 2,       // data pieces, data requests or continue commands to go out
    LastDataSent = 3,   // the logo's last piece is out
    SendEnd = 4,        // the closing command is to go out
    EndSent = 5,        // awaiting its answer
    Finished = 6,       // done, or refused
};

} // namespace kelt
