/*
 * Maps each TLineFault to its name through a table indexed by the enum value.
 */
#include "line_failure.h"

#include <array>

namespace kelt {

namespace {

constexpr std::array kNames{
    "None",
    "DeviceMissing", "NotASerialPort", "DeviceBusy", "AccessDenied",
    "NameNotResolved", "ConnectionRefused", "HostUnreachable", "ConnectTimedOut", "ServerClosed",
    "TlsFilesUnusable", "TlsKeyMismatch", "TlsKeyEncrypted", "TlsServerNotTrusted", "TlsClientRefused",
    "TlsHandshakeStalled", "TlsHandshakeFailed",
    "LineSettingsUnconfirmed", "SpeedNotConfirmed", "ServerFlooding",
    "ConnectionLost", "DeviceUnplugged", "NotReady",
};
// Ties the table's length to NotReady's value, so inserting a fault before NotReady without adding
// a name breaks the build; the names must follow the enum's order.
static_assert(kNames.size() == static_cast<size_t>(TLineFault::NotReady) + 1, "a name for every fault");

} // namespace

const char* LineFaultName(TLineFault fault)
{
    const auto index = static_cast<size_t>(fault);
    // A value outside the table gives "Unknown" instead of reading past it.
    return index < kNames.size() ? kNames[index] : "Unknown";
}

} // namespace kelt
