#pragma once
// The serial devices this machine has right now: the UARTs of the board, USB
// serial adapters and USB devices that speak serial themselves, each with the
// stable name udev gives it and what its USB descriptors say.

#include <string>
#include <vector>

namespace kelt {

// Where to look; tests point both at a tree of their own.
struct TDeviceRoots {
    std::string dev = "/dev";
    std::string sysfs = "/sys";
};

enum class TSerialDeviceKind { Uart, UsbSerial, UsbModem };

struct TSerialDeviceInfo {
    std::string path;  // the device node: <dev>/ttyUSB0
    std::string name;  // ttyUSB0
    TSerialDeviceKind kind = TSerialDeviceKind::Uart;
    // <dev>/serial/by-id/...: the same for one adapter whatever port or order
    // it was plugged in; empty when udev gave none.
    std::string byId;
    // From the USB device's descriptors; empty for a UART.
    std::string vendorId;   // "0403"
    std::string productId;  // "6001"
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    int uartType = 0;  // the kernel's port type for a UART (4 = 16550A)

    // The by-id name when there is one, else the node: what a mapping keeps.
    const std::string& StableName() const { return byId.empty() ? path : byId; }
};

// Every ttyS with a UART behind it (the kernel makes the nodes whether or not
// one is there), every ttyUSB and ttyACM, in natural name order.
std::vector<TSerialDeviceInfo> ListSerialDevices(const TDeviceRoots& roots = {});

// "ttyS0", "ttyUSB12", "ttyACM3": a name this listing looks at.
bool IsSerialDeviceName(const std::string& name);

// The device a path names today, following links (a by-id name, an
// emulator's link); empty when it names nothing that exists.
std::string ResolveDevicePath(const std::string& path);

// The listed device that a path (node, by-id name or other link) stands for;
// null when none does.
const TSerialDeviceInfo* FindSerialDevice(const std::vector<TSerialDeviceInfo>& devices,
                                          const std::string& path);

// Whether a port's device is there to be opened: a listed device, or anything
// else the path names (an emulator's pseudo-terminal) that is no serial node
// the listing left out (a ttyS without a UART).
bool DevicePresent(const std::vector<TSerialDeviceInfo>& devices, const std::string& path);

} // namespace kelt
