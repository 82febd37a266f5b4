/*
 * Chooses the line device for a name: a network port carrying the TLS files when the name is a
 * network name, otherwise a serial device.
 */
#include "platform/line_device.h"

#include "platform/network_address.h"
#include "platform/network_port.h"
#include "platform/serial_device.h"

namespace kelt {

std::unique_ptr<TLineDevice> MakeLineDevice(const std::string& name, const TTlsFiles& tls)
{
    if (IsNetworkName(name))
        return std::make_unique<TNetworkPort>(tls);
    return std::make_unique<TSerialDevice>();
}

} // namespace kelt
