/*
 * Lists the serial ports a machine offers: device nodes named ttyS, ttyUSB or ttyACM plus digits
 * are kept when they resolve, a UART only if sysfs gives it a nonzero port type, and USB ports
 * take their USB device's descriptors. Each port is then given its serial/by-id link, matched by
 * resolved path, and the list is sorted by name. FindSerialDevice and DevicePresent look a typed
 * path up in such a list, first as written and then resolved.
 */
#include "platform/serial_devices.h"

#include "platform/device_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

namespace kelt {

namespace fs = std::filesystem;

namespace {

struct NamePattern {
    std::string_view prefix;
    TSerialDeviceKind kind;
};

// Tried in this order; a name takes the kind of the first prefix whose remainder is all digits.
constexpr NamePattern kPatterns[] = {
    {"ttyS", TSerialDeviceKind::Uart},
    {"ttyUSB", TSerialDeviceKind::UsbSerial},
    {"ttyACM", TSerialDeviceKind::UsbModem},
};

// "ttyS12" but not "ttyS" or "ttyS1a"; "ttyUSB0" is not read as a ttyS.
bool KindOfName(const std::string& name, TSerialDeviceKind& kind)
{
    for (const NamePattern& pattern : kPatterns) {
        if (name.size() <= pattern.prefix.size() || name.compare(0, pattern.prefix.size(), pattern.prefix) != 0)
            continue;
        const bool digits = std::all_of(name.begin() + static_cast<long>(pattern.prefix.size()), name.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        if (digits) {
            kind = pattern.kind;
            return true;
        }
    }
    return false;
}

// A sysfs attribute's first line, without the trailing blanks the kernel adds.
std::string Attribute(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    // A missing file, an unreadable one and an empty one all give the empty string, so callers
    // cannot tell them apart.
    if (!in || !std::getline(in, line))
        return {};
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

// An empty path stands for any failure to resolve, such as a missing file or a dangling link;
// callers test empty() instead of catching an exception.
fs::path Canonical(const fs::path& path)
{
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    return ec ? fs::path() : resolved;
}

// The kernel makes every ttyS node whether a UART is there or not; the port
// type says which ones have one.
int UartType(const fs::path& classEntry)
{
    const std::string text = Attribute(classEntry / "type");
    // A missing, empty or non-numeric type gives 0, and ListSerialDevices then drops the port just
    // as it drops an absent UART.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return 0;
    return std::stoi(text);
}

// The USB device is the nearest ancestor of the tty's device that has a vendor id.
void ReadUsbDescriptors(const fs::path& classEntry, const fs::path& sysfsRoot, TSerialDeviceInfo& info)
{
    fs::path device = Canonical(classEntry / "device");
    const fs::path top = Canonical(sysfsRoot);
    if (device.empty() || top.empty())
        return;
    std::error_code ec;
    // The walk stops at the resolved sysfs root or at the filesystem root; when no directory on
    // the way has idVendor, the USB fields of info stay as they were.
    for (fs::path at = device; !at.empty() && at != top && at != at.root_path(); at = at.parent_path()) {
        if (!fs::exists(at / "idVendor", ec))
            continue;
        info.vendorId = Attribute(at / "idVendor");
        info.productId = Attribute(at / "idProduct");
        info.manufacturer = Attribute(at / "manufacturer");
        info.product = Attribute(at / "product");
        info.serialNumber = Attribute(at / "serial");
        return;
    }
}

// Resolved node -> its by-id link; the first in name order when there are several.
std::map<fs::path, std::string> ByIdLinks(const fs::path& devRoot)
{
    std::map<fs::path, std::string> links;
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(devRoot / "serial" / "by-id", ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    // Sorted before insertion because emplace keeps the first value for a key, so of two links to
    // the same node the one that sorts first is kept.
    for (const fs::path& entry : entries) {
        fs::path target = Canonical(entry);
        if (!target.empty())
            links.emplace(target, entry.string());
    }
    return links;
}

} // namespace

std::vector<TSerialDeviceInfo> ListSerialDevices(const TDeviceRoots& roots)
{
    std::vector<TSerialDeviceInfo> devices;
    const fs::path devRoot(roots.dev);
    const fs::path classRoot = fs::path(roots.sysfs) / "class" / "tty";
    std::error_code ec;
    // An error opening or reading the device directory ends the loop quietly, and whatever was
    // found so far is returned.
    for (fs::directory_iterator it(devRoot, ec), end; !ec && it != end; it.increment(ec)) {
        TSerialDeviceInfo info;
        info.name = it->path().filename().string();
        if (!KindOfName(info.name, info.kind))
            continue;
        info.path = it->path().string();
        // A node that leads nowhere is no device to open.
        if (Canonical(info.path).empty())
            continue;
        const fs::path classEntry = classRoot / info.name;
        if (info.kind == TSerialDeviceKind::Uart) {
            info.uartType = UartType(classEntry);
            if (info.uartType == 0)
                continue;
        } else {
            ReadUsbDescriptors(classEntry, roots.sysfs, info);
        }
        devices.push_back(std::move(info));
    }

    const auto links = ByIdLinks(devRoot);
    for (TSerialDeviceInfo& info : devices) {
        auto link = links.find(Canonical(info.path));
        if (link != links.end())
            info.byId = link->second;
    }
    std::sort(devices.begin(), devices.end(), [](const TSerialDeviceInfo& a, const TSerialDeviceInfo& b) {
        return NaturalNameLess(a.name, b.name);
    });
    return devices;
}

bool IsSerialDeviceName(const std::string& name)
{
    TSerialDeviceKind kind;
    return KindOfName(name, kind);
}

std::string ResolveDevicePath(const std::string& path)
{
    if (path.empty())
        return {};
    return Canonical(path).string();
}

// Returns a pointer into devices, valid only while that vector is unchanged.
const TSerialDeviceInfo* FindSerialDevice(const std::vector<TSerialDeviceInfo>& devices, const std::string& path)
{
    if (path.empty())
        return nullptr;
    for (const TSerialDeviceInfo& info : devices)
        if (info.path == path || (!info.byId.empty() && info.byId == path))
            return &info;
    // Only when no entry matches as written is the path resolved, along with each entry's path, so
    // any symlink to a listed node finds it.
    const std::string resolved = ResolveDevicePath(path);
    if (resolved.empty())
        return nullptr;
    for (const TSerialDeviceInfo& info : devices)
        if (ResolveDevicePath(info.path) == resolved)
            return &info;
    return nullptr;
}

bool DevicePresent(const std::vector<TSerialDeviceInfo>& devices, const std::string& path)
{
    if (FindSerialDevice(devices, path))
        return true;
    const std::string resolved = ResolveDevicePath(path);
    // Present means listed, or resolving to a node whose name is not a serial one: "/dev/pts/2"
    // counts, while a resolved "/dev/ttyUSB3" missing from the list, or a path that does not
    // resolve, does not.
    return !resolved.empty() && !IsSerialDeviceName(fs::path(resolved).filename().string());
}

} // namespace kelt
