// The commands every printer family answers: status, errors, line speed,
// mechanism tests and the printer's own records.

#include "control/custom_control.h"

#include <optional>

namespace kelt {

namespace {

// Command codes; the extension each one is sent with is chosen in the methods below.
constexpr uint16_t kCmdGetStatus = 0x0001;
constexpr uint16_t kCmdGetInitError = 0x0003;
constexpr uint16_t kCmdGetIntProcError = 0x0004;
constexpr uint16_t kCmdConfigBaudRate = 0x000A;
constexpr uint16_t kCmdPrtMechDiagDoc = 0x0201;
constexpr uint16_t kCmdRippleTest = 0x0204;
constexpr uint16_t kCmdGetFiscalChars = 0x020A;
constexpr uint16_t kCmdGetSystemEvents = 0x0220;
constexpr uint16_t kCmdGetDebugInfo = 0x0221;
constexpr uint16_t kCmdGetBlockInfo = 0x0230;

// The printer numbers its speeds its own way and has none below 9600.
std::optional<uint16_t> BaudRateExtension(TBaudRate rate)
{
    switch (rate) {
    case br38400: return 0;
    case br19200: return 1;
    case br9600: return 2;
    case br57600: return 3;
    case br115200: return 4;
    default: return std::nullopt;
    }
}

// Only the two paper stations take these tests.
std::optional<uint16_t> StationExtension(TStation station)
{
    switch (station) {
    case stRoll: return 0;
    case stSlip: return 1;
    default: return std::nullopt;
    }
}

} // namespace

// Each sends its code with extension 0 through SendEmptyCommand.
bool TFPCustomControl::CmdGetStatus() { return SendEmptyCommand(kCmdGetStatus, 0); }
bool TFPCustomControl::CmdGetInitError() { return SendEmptyCommand(kCmdGetInitError, 0); }
bool TFPCustomControl::CmdGetIntProcError() { return SendEmptyCommand(kCmdGetIntProcError, 0); }
bool TFPCustomControl::CmdGetSystemEvents() { return SendEmptyCommand(kCmdGetSystemEvents, 0); }
bool TFPCustomControl::CmdGetDebugInfo() { return SendEmptyCommand(kCmdGetDebugInfo, 0); }
bool TFPCustomControl::CmdGetBlockInfo() { return SendEmptyCommand(kCmdGetBlockInfo, 0); }

bool TFPCustomControl::CmdConfigBaudRate(TBaudRate rate)
{
    const std::optional<uint16_t> extension = BaudRateExtension(rate);
    if (!extension) {
        // The error is set locally and nothing is sent to the printer.
        lastError_ = EFP_E_InvalidDataInField;
        return false;
    }
    return SendEmptyCommand(kCmdConfigBaudRate, *extension);
}

bool TFPCustomControl::CmdPrtMechDiagDoc(TStation station)
{
    // Any station besides roll and slip is refused before sending, in the same way as an unknown
    // speed.
    const std::optional<uint16_t> extension = StationExtension(station);
    if (!extension) {
        lastError_ = EFP_E_InvalidDataInField;
        return false;
    }
    return SendEmptyCommand(kCmdPrtMechDiagDoc, *extension);
}

bool TFPCustomControl::CmdRippleTest(TStation station, int16_t lines)
{
    const std::optional<uint16_t> extension = StationExtension(station);
    if (!extension) {
        lastError_ = EFP_E_InvalidDataInField;
        return false;
    }
    // The line count is added only after InitCommand succeeds, and SendCommand runs only if adding
    // it succeeded.
    return InitCommand(kCmdRippleTest, *extension) && AddIntDataField(lines) && SendCommand();
}

bool TFPCustomControl::CmdGetFiscalChars(bool flag)
{
    // The extension starts from 0, and AddBoolMask passes it the flag with mask 0x0001.
    return SendEmptyCommand(kCmdGetFiscalChars, AddBoolMask(0, flag, 0x0001));
}

} // namespace kelt
