#pragma once
// Why a line failed, as far as its device could tell. The component's error
// codes say what failed (the port would not open, the answer never came); this
// says why, so the technician is sent to the true cause.

#include <cstdint>
#include <string>

namespace kelt {

enum class TLineFault : uint8_t {
    None,  // nothing known beyond the error itself

    // A local device.
    DeviceMissing,
    NotASerialPort,
    DeviceBusy,
    AccessDenied,

    // Reaching a network serial server.
    NameNotResolved,
    ConnectionRefused,
    HostUnreachable,
    ConnectTimedOut,
    ServerClosed,  // took the connection and closed it at once

    // TLS to the server.
    TlsFilesUnusable,
    TlsKeyMismatch,
    TlsKeyEncrypted,
    TlsServerNotTrusted,
    TlsClientRefused,
    TlsHandshakeStalled,
    TlsHandshakeFailed,

    // Setting up the far line through the server.
    LineSettingsUnconfirmed,
    SpeedNotConfirmed,
    ServerFlooding,

    // During an exchange.
    ConnectionLost,
    DeviceUnplugged,
    NotReady,  // the printer's DSR stays off
};

struct TLineFailure {
    TLineFault fault = TLineFault::None;
    // What the device knows in words (UTF-8): the server and port, the
    // verification result, the files, the speed confirmed.
    std::string detail;

    bool Known() const { return fault != TLineFault::None; }
};

// The fault's name, for the traffic log and tests ("ConnectionRefused").
const char* LineFaultName(TLineFault fault);

} // namespace kelt
