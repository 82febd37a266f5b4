/*
 * Adapts the standard candidate list to the devices actually present and to the stored port
 * mapping. It also adds the present devices that no port reaches, tried on a spare port number.
 */
#include "procedures/autodetect_devices.h"

#include <algorithm>
#include <optional>

#include "platform/network_address.h"

namespace kelt {

namespace {

constexpr TBaudRate kDeviceSpeeds[] = {br9600, br115200, br57600, br38400, br19200};

} // namespace

int FirstFreePort(const std::vector<TSerialDeviceInfo>& present, const TDeviceMap& stored)
{
    // USB takes no line speed: a device tried at five speeds needs a COM port.
    for (int port = Com1; port <= Com16; ++port) {
        const TPortDevice device = ResolvePortDevice(port, stored[port]);
        if (device.source == TDeviceSource::BuiltIn && !DevicePresent(present, device.path))
            return port;
    }
    return -1;
}

std::vector<TPortSpeed> AutodetectCandidatesOver(const std::vector<TSerialDeviceInfo>& present,
                                                 const TDeviceMap& stored, TBaudRate current)
{
    std::vector<TPortSpeed> pairs;
    std::vector<const TSerialDeviceInfo*> reached;
    for (const TPortSpeed& pair : AutodetectCandidates()) {
        const std::string path = ResolvePortDevice(pair.port, stored[pair.port]).path;
        if (const std::optional<TNetworkAddress> address = ParseNetworkAddress(path)) {
            if (address->telnet)
                pairs.push_back(pair);
            else if (pairs.empty() || pairs.back().port != pair.port)
                pairs.push_back({pair.port, current});
            continue;
        }
        if (!DevicePresent(present, path))
            continue;
        pairs.push_back(pair);
        if (const TSerialDeviceInfo* device = FindSerialDevice(present, path))
            reached.push_back(device);
    }

    const int free = FirstFreePort(present, stored);
    if (free < 0)
        return pairs;
    // A present device is skipped when its address matches one that FindSerialDevice returned for
    // a port above.
    for (const TSerialDeviceInfo& device : present) {
        if (std::find(reached.begin(), reached.end(), &device) != reached.end())
            continue;
        // Each unreached device gets five pairs on the same free port, and each pair carries the
        // device's stable name so that the open goes to that device.
        for (TBaudRate baud : kDeviceSpeeds)
            pairs.push_back({static_cast<TCommPort>(free), baud, device.StableName()});
    }
    return pairs;
}

} // namespace kelt
