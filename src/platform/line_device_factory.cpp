/*
 * Picks the line device type from the port name alone; nothing is opened here.
 */
#include "line_device.h"

#include "network_address.h"
#include "network_device.h"
#include "serial_device.h"

namespace kelt {

std::unique_ptr<TLineDevice> MakeLineDevice(const std::string& name, const TTlsFiles& tls)
{
    if (IsNetworkName(name))
        return std::make_unique<TNetworkDevice>(tls);
    return std::make_unique<TSerialDevice>();
}

} // namespace kelt
