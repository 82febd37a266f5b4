#pragma once
// The serial devices present as a technician on a bench of adapters needs
// them: each with the port numbers that reach it, and what changed between
// two listings (an adapter plugged, pulled, or given its stable name late).

#include <string>
#include <vector>

#include "platform/device_names.h"
#include "platform/serial_devices.h"

namespace kelt {

struct TListedDevice {
    TSerialDeviceInfo info;
    std::vector<int> ports;  // port ordinals (0..15 Com1..Com16, 16 USB) whose device it is

    bool operator==(const TListedDevice& other) const;
};

// Each device present with the ports that reach it: through the environment,
// the store's mapping (stored) or the built-in device, as an open would.
std::vector<TListedDevice> ListDevicesWithPorts(const std::vector<TSerialDeviceInfo>& present,
                                                const TDeviceMap& stored);

enum class TDeviceListChange {
    Plugged,    // a node that was not there
    Unplugged,  // a node that is gone
    Changed,    // the same node, told apart otherwise now (its stable name came, another port maps to it)
};

struct TDeviceListEvent {
    TDeviceListChange change;
    TListedDevice device;  // as it is now; as it was, for one unplugged
};

// What happened from one listing to the next, devices gone first, in name order.
std::vector<TDeviceListEvent> CompareDeviceLists(const std::vector<TListedDevice>& before,
                                                 const std::vector<TListedDevice>& after);

} // namespace kelt
