#pragma once
// The printer search over what this machine has: the ports whose device is
// there, then the serial devices present that no port reaches, each tried on
// the first port number that is free to be pointed at it.

#include <vector>

#include "platform/device_names.h"
#include "platform/serial_devices.h"
#include "procedures/autodetect_search.h"

namespace kelt {

// A COM port is free when nothing names a device for it but its built-in
// device, and that one is not there: pointing it at a device loses nothing.
// stored: the settings store's mapping. -1 when every port is taken.
int FirstFreePort(const std::vector<TSerialDeviceInfo>& present, const TDeviceMap& stored);

// The pairs of AutodetectCandidates whose port's device is there (one that is
// missing could only fail its open), then every present device that no port
// reaches at the same five speeds, on the first free port (none without one).
// A port on a network server is tried as the connection tells: at the five
// speeds over RFC 2217, at the current speed only over raw TCP, whose server
// keeps its line at its own.
std::vector<TPortSpeed> AutodetectCandidatesOver(const std::vector<TSerialDeviceInfo>& present,
                                                 const TDeviceMap& stored, TBaudRate current = br9600);

} // namespace kelt
