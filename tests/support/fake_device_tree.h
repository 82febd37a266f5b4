#pragma once
// A /dev and /sys of our own in a temporary folder, laid out as the kernel and
// udev lay them out: nodes in dev, by-id links in dev/serial/by-id, each tty's
// class entry pointing at its device, a USB adapter's descriptors a few
// levels up.

#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kelt::testing {

class FakeDeviceTree {
public:
    FakeDeviceTree()
    {
        std::filesystem::create_directories(Dev());
        std::filesystem::create_directories(Sys() + "/class/tty");
    }

    std::string Dev() const { return root_.File("dev"); }
    std::string Sys() const { return root_.File("sys"); }
    std::string Node(const std::string& name) const { return Dev() + "/" + name; }
    std::string ById(const std::string& link) const { return Dev() + "/serial/by-id/" + link; }

    // A ttyS node; type 0 is the kernel's "no UART here".
    void AddUart(const std::string& name, int type)
    {
        MakeNode(name);
        const std::string device = Sys() + "/devices/platform/serial8250/tty/" + name;
        std::filesystem::create_directories(device);
        Write(device + "/type", std::to_string(type) + "\n");
        Link(device, ClassEntry(name));
    }

    struct Usb {
        std::string vendorId, productId, manufacturer, product, serial;
    };

    // A USB serial adapter (ttyUSB) or a USB device speaking serial itself
    // (ttyACM): the tty's device lies under the interface, the descriptors
    // on the USB device above it. byId empty: udev gave no link. With a
    // target, the node is a link to it (an emulator's pseudo-terminal
    // standing in for the adapter).
    void AddUsb(const std::string& name, const Usb& usb, const std::string& byId, int busPort,
                const std::string& target = {})
    {
        if (target.empty()) {
            MakeNode(name);
        } else {
            std::filesystem::remove(Node(name));
            std::filesystem::create_symlink(target, Node(name));
        }
        const std::string usbDevice = Sys() + "/devices/pci0000:00/usb1/1-" + std::to_string(busPort);
        const std::string interface = usbDevice + "/1-" + std::to_string(busPort) + ":1.0";
        const bool adapter = name.rfind("ttyUSB", 0) == 0;
        const std::string ttyDevice = adapter ? interface + "/" + name : interface;
        std::filesystem::create_directories(ttyDevice + "/tty/" + name);
        Write(usbDevice + "/idVendor", usb.vendorId + "\n");
        Write(usbDevice + "/idProduct", usb.productId + "\n");
        if (!usb.manufacturer.empty())
            Write(usbDevice + "/manufacturer", usb.manufacturer + "\n");
        if (!usb.product.empty())
            Write(usbDevice + "/product", usb.product + "  \n");
        if (!usb.serial.empty())
            Write(usbDevice + "/serial", usb.serial + "\n");
        std::filesystem::create_directories(ttyDevice + "/tty/" + name);
        Link(ttyDevice + "/tty/" + name, ClassEntry(name));
        Link(ttyDevice, ClassEntry(name) + "/device");
        if (!byId.empty())
            LinkById(byId, "../../" + name);
    }

    // What udev does: a new link beside the old name, renamed over it.
    void LinkById(const std::string& link, const std::string& target)
    {
        std::filesystem::create_directories(Dev() + "/serial/by-id");
        const std::string temporary = ById("." + link + ".tmp");
        std::filesystem::remove(temporary);
        std::filesystem::create_symlink(target, temporary);
        std::filesystem::rename(temporary, ById(link));
    }

    // The device is pulled out: node and class entry go, udev's link goes too
    // unless keepLink (a link left dangling).
    void Remove(const std::string& name, const std::string& byId = {}, bool keepLink = false)
    {
        std::filesystem::remove(Node(name));
        std::filesystem::remove(ClassEntry(name));
        if (!byId.empty() && !keepLink)
            std::filesystem::remove(ById(byId));
    }

    void MakeNode(const std::string& name) { Write(Node(name), ""); }

private:
    std::string ClassEntry(const std::string& name) const { return Sys() + "/class/tty/" + name; }

    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    static void Link(const std::string& target, const std::string& link)
    {
        std::filesystem::remove(link);
        std::filesystem::create_directory_symlink(target, link);
    }

    TTempDir root_;
};

} // namespace kelt::testing
