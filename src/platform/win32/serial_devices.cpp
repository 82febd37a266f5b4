/*
 * Lists the COM ports that the serial drivers record in the registry, plus the printer's USB
 * interface when one is present, and matches a user's path against that list. SerialCommPorts
 * reads the SERIALCOMM device map, keeps the values whose data is a COM name, builds each
 * "\\.\COMn" path and uses the driver's device name to tell a board's UART from an adapter.
 * ListSerialDevices sorts the ports and then appends the USB interface. ResolveDevicePath brings
 * "COM3", "com3" and "\\.\com3" to the one form "\\.\COM3", so that FindSerialDevice and
 * DevicePresent can compare paths.
 */
#include "platform/serial_devices.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "platform/device_names.h"
#include "platform/win32/usb_interface.h"
#include "platform/win32/wide_text.h"

namespace kelt {

namespace {

// Works byte by byte on a copy; the cast to unsigned char keeps bytes above 0x7F from reaching
// toupper as negative values.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The ports the serial drivers announce: \Device\Serial0 = COM1, \Device\VCP0 = COM5 ...
std::vector<TSerialDeviceInfo> SerialCommPorts()
{
    std::vector<TSerialDeviceInfo> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t data[256] = {};
        // One wchar_t short of the buffer, so the zeroed last element still ends the string when
        // the stored value has no terminator of its own.
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        // A value that fails to read, or is no string, is skipped and the index still moves on, so
        // one bad entry does not end the listing.
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        TSerialDeviceInfo info;
        info.name = Upper(Narrow(data));
        if (!IsSerialDeviceName(info.name))
            continue;
        info.path = "\\\\.\\" + info.name;
        const std::string driver = Upper(Narrow(std::wstring(name, nameLength)));
        // A board's UART is \Device\Serial<n>; an adapter's driver names it otherwise.
        info.kind = driver.rfind("\\DEVICE\\SERIAL", 0) == 0 ? TSerialDeviceKind::Uart : TSerialDeviceKind::UsbSerial;
        // Holds the driver's device name as the registry gives it, not upper-cased.
        info.product = Narrow(std::wstring(name, nameLength));
        ports.push_back(std::move(info));
    }
    ::RegCloseKey(key);
    return ports;
}

} // namespace

// The roots are not used here; the USB interface is appended after the sort, so it stays at the
// end of the list under the name "USB".
std::vector<TSerialDeviceInfo> ListSerialDevices(const TDeviceRoots&)
{
    std::vector<TSerialDeviceInfo> devices = SerialCommPorts();
    std::sort(devices.begin(), devices.end(), [](const TSerialDeviceInfo& a, const TSerialDeviceInfo& b) {
        return NaturalNameLess(a.name, b.name);
    });
    if (const std::string usb = PrinterUsbInterfacePath(); !usb.empty()) {
        TSerialDeviceInfo info;
        info.path = usb;
        info.name = "USB";
        info.kind = TSerialDeviceKind::UsbModem;
        devices.push_back(std::move(info));
    }
    return devices;
}

// Ignores case: "com12" passes; "COM" fails because it has no digits, and "COM1A" fails on its
// letter.
bool IsSerialDeviceName(const std::string& name)
{
    const std::string upper = Upper(name);
    return upper.size() > 3 && upper.compare(0, 3, "COM") == 0 &&
           std::all_of(upper.begin() + 3, upper.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A COM name comes back as "\\.\COMn" without checking that the port exists; any other path comes
// back unchanged only while GetFileAttributesW finds it, and otherwise comes back empty.
std::string ResolveDevicePath(const std::string& path)
{
    if (path.empty())
        return {};
    std::string name = path;
    if (Upper(name).rfind("\\\\.\\", 0) == 0)
        name = name.substr(4);
    if (IsSerialDeviceName(name))
        return "\\\\.\\" + Upper(name);
    return ::GetFileAttributesW(Widen(path).c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : path;
}

const TSerialDeviceInfo* FindSerialDevice(const std::vector<TSerialDeviceInfo>& devices, const std::string& path)
{
    const std::string resolved = ResolveDevicePath(path);
    if (resolved.empty())
        return nullptr;
    // Both sides are upper-cased, so a stored "\\.\COM4" matches a request for "com4".
    for (const TSerialDeviceInfo& info : devices)
        if (Upper(info.path) == Upper(resolved))
            return &info;
    return nullptr;
}

bool DevicePresent(const std::vector<TSerialDeviceInfo>& devices, const std::string& path)
{
    if (FindSerialDevice(devices, path))
        return true;
    // A COM port the drivers do not announce is not there; any other path
    // that names something is.
    const std::string resolved = ResolveDevicePath(path);
    // Takes the text after the last backslash, or the whole string when there is none; a resolved
    // "\\.\COM9" missing from the list gives false, while a USB path that exists gives true.
    return !resolved.empty() && !IsSerialDeviceName(resolved.substr(resolved.rfind('\\') + 1));
}

} // namespace kelt
