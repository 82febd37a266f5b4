#pragma once
// How a failed expectation prints the link's enumerations: by name, not as
// the character their 8-bit value happens to be.

#include <iterator>
#include <ostream>

#include "link/link_types.h"

namespace kelt {

inline void PrintTo(TErrorType error, std::ostream* out)
{
    static constexpr const char* kNames[] = {
        "EFP_Success", "EFP_E_ComInUse", "EFP_E_InvalidCom", "EFP_E_ComAlreadyOpen",
        "EFP_E_ComAlreadyClose", "EFP_E_BadInitialization", "EFP_E_ComClose",
        "EFP_E_MaxDataLengthReached", "EFP_E_InvalidDataInField", "EFP_E_OperationInProgress",
        "EFP_E_WriteError", "EFP_E_ReadTimeOut", "EFP_E_NackReceived", "EFP_E_InvalidIndex",
        "EFP_E_InternalError", "EFP_E_OpenFileError", "EFP_E_ProcessError"};
    if (error < std::size(kNames))
        *out << kNames[error];
    else
        *out << "TErrorType(" << static_cast<int>(error) << ")";
}

inline void PrintTo(TComState state, std::ostream* out)
{
    static constexpr const char* kNames[] = {"EFP_S_Close", "EFP_S_Idle", "EFP_S_Busy"};
    if (state < std::size(kNames))
        *out << kNames[state];
    else
        *out << "TComState(" << static_cast<int>(state) << ")";
}

} // namespace kelt
