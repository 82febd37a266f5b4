#pragma once
// Enumerations shared by the link and the component; their ordinals are part
// of the stored settings and of the messages, so the order matters.

#include <cstdint>
#include <string>
#include <vector>

namespace kelt {

enum TCommPort : uint8_t {
    Com1, Com2, Com3, Com4, Com5, Com6, Com7, Com8,
    Com9, Com10, Com11, Com12, Com13, Com14, Com15, Com16,
    USB
};

enum TBaudRate : uint8_t { br1200, br2400, br4800, br9600, br19200, br38400, br57600, br115200 };

enum TProtocolType : uint8_t { protocol_Compatible, protocol_Extended };

enum TComState : uint8_t { EFP_S_Close, EFP_S_Idle, EFP_S_Busy };

enum TErrorType : uint8_t {
    EFP_Success,
    EFP_E_ComInUse,
    EFP_E_InvalidCom,
    EFP_E_ComAlreadyOpen,
    EFP_E_ComAlreadyClose,
    EFP_E_BadInitialization,
    EFP_E_ComClose,
    EFP_E_MaxDataLengthReached,
    EFP_E_InvalidDataInField,
    EFP_E_OperationInProgress,
    EFP_E_WriteError,
    EFP_E_ReadTimeOut,
    EFP_E_NackReceived,
    EFP_E_InvalidIndex,
    EFP_E_InternalError,
    EFP_E_OpenFileError,
    EFP_E_ProcessError
};

// A command or answer field: raw bytes held in a string.
using TFieldList = std::vector<std::string>;

} // namespace kelt
