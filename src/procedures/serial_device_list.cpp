/*
 * Builds the technician's device listing by pairing each present serial device with the port
 * ordinals that resolve to it, and compares two such listings into plugged, unplugged and changed
 * events. Devices are matched across listings by node path alone; the other fields and the ports
 * list only decide whether a matched device counts as changed.
 */
#include "procedures/serial_device_list.h"

#include <algorithm>

namespace kelt {

namespace {

// Every field takes part, so a device whose stable name (byId) or USB details show up later
// compares unequal to its earlier self.
bool SameInfo(const TSerialDeviceInfo& a, const TSerialDeviceInfo& b)
{
    return a.path == b.path && a.name == b.name && a.kind == b.kind && a.byId == b.byId &&
           a.vendorId == b.vendorId && a.productId == b.productId && a.manufacturer == b.manufacturer &&
           a.product == b.product && a.serialNumber == b.serialNumber && a.uartType == b.uartType;
}

const TListedDevice* FindByNode(const std::vector<TListedDevice>& devices, const std::string& path)
{
    auto found = std::find_if(devices.begin(), devices.end(),
                              [&](const TListedDevice& d) { return d.info.path == path; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace

bool TListedDevice::operator==(const TListedDevice& other) const
{
    return SameInfo(info, other.info) && ports == other.ports;
}

std::vector<TListedDevice> ListDevicesWithPorts(const std::vector<TSerialDeviceInfo>& present,
                                                const TDeviceMap& stored)
{
    std::vector<TListedDevice> listed;
    listed.reserve(present.size());
    for (const TSerialDeviceInfo& info : present)
        listed.push_back({info, {}});
    // Each port is resolved as an open would resolve it, then looked up among the present devices;
    // a port whose device is absent adds nothing. The pointer's offset from present.data() indexes
    // listed, which holds the same devices in the same order.
    for (int n = 0; n < kPortCount; ++n) {
        const std::string path = ResolvePortDevice(n, stored[static_cast<size_t>(n)]).path;
        if (const TSerialDeviceInfo* device = FindSerialDevice(present, path))
            listed[static_cast<size_t>(device - present.data())].ports.push_back(n);
    }
    return listed;
}

std::vector<TDeviceListEvent> CompareDeviceLists(const std::vector<TListedDevice>& before,
                                                 const std::vector<TListedDevice>& after)
{
    std::vector<TDeviceListEvent> events;
    // Unplugged events come first and carry the device as it was; the rest follow in the order of
    // after.
    for (const TListedDevice& old : before)
        if (!FindByNode(after, old.info.path))
            events.push_back({TDeviceListChange::Unplugged, old});
    for (const TListedDevice& now : after) {
        const TListedDevice* old = FindByNode(before, now.info.path);
        if (!old)
            events.push_back({TDeviceListChange::Plugged, now});
        else if (!(*old == now))
            events.push_back({TDeviceListChange::Changed, now});
    }
    return events;
}

} // namespace kelt
