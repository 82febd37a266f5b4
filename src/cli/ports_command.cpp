// kelt-cli ports: the serial devices present, as the "Puertos" page lists
// them, and with --watch every adapter plugged or pulled as it happens.

#include <CLI/CLI.hpp>

#include <ctime>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/link_settings.h"
#include "platform/device_watcher.h"
#include "platform/interrupt_watch.h"
#include "platform/local_clock.h"
#include "platform/user_store.h"
#include "procedures/serial_device_list.h"

namespace kelt {

namespace {

// How often Ctrl+C is looked for, and the devices listed again when nothing
// told of a change (a system without a watcher, a change it missed).
constexpr int kWakeMs = 250;
constexpr int kRelistEvery = 4;
// An adapter arrives as several events (its node, then udev's links): the
// listing waits until they have stopped for this long.
constexpr int kSettleMs = 200;
constexpr int kSettleMaxMs = 2000;
// An adapter's stable name comes once udev's rules have run, a moment after
// its node: a new one without it is waited for this long more, so it is told
// once, by the name the technician will use.
constexpr int kStableNameWaitMs = 2000;

struct TUartName {
    int type;
    const char* name;
};

// The kernel's port types of the UARTs a PC has.
constexpr TUartName kUartNames[] = {
    {1, "8250"}, {2, "16450"}, {3, "16550"}, {4, "16550A"}, {6, "16650"}, {7, "16650V2"}, {8, "16750"},
    {9, "16850"}, {10, "16C950"},
};

std::string UartName(int type)
{
    for (const TUartName& row : kUartNames)
        if (row.type == type)
            return row.name;
    return "tipo " + std::to_string(type);
}

const char* KindId(TSerialDeviceKind kind)
{
    switch (kind) {
    case TSerialDeviceKind::Uart: return "uart";
    case TSerialDeviceKind::UsbSerial: return "usb-serial";
    case TSerialDeviceKind::UsbModem: return "usb-modem";
    }
    return "uart";
}

// "Puerto serie de la computadora (UART 16550A)", "QEMU USB SERIAL de QEMU (0403:6001), número de serie 1".
std::string Description(const TSerialDeviceInfo& device)
{
    // Windows does not tell the chip.
    if (device.kind == TSerialDeviceKind::Uart)
        return device.uartType > 0 ? "Puerto serie de la computadora (UART " + UartName(device.uartType) + ")"
                                   : "Puerto serie de la computadora";
    std::string text = device.product;
    if (!device.manufacturer.empty())
        text += (text.empty() ? "" : " de ") + device.manufacturer;
    if (text.empty())
        text = device.kind == TSerialDeviceKind::UsbSerial ? "Adaptador USB a serie" : "Dispositivo serie USB";
    if (!device.vendorId.empty())
        text += " (" + device.vendorId + ":" + device.productId + ")";
    if (!device.serialNumber.empty())
        text += ", número de serie " + device.serialNumber;
    return text;
}

std::string PortsText(const std::vector<int>& ports)
{
    if (ports.empty())
        return "ningún puerto";
    std::string text;
    for (int port : ports)
        text += (text.empty() ? "" : ", ") + PortName(static_cast<TCommPort>(port));
    return text;
}

nlohmann::json DeviceJson(const char* event, const TListedDevice& device)
{
    const TSerialDeviceInfo& info = device.info;
    nlohmann::json ports = nlohmann::json::array();
    for (int port : device.ports)
        ports.push_back(PortName(static_cast<TCommPort>(port)));
    nlohmann::json object = {{"command", "ports"},
                             {"event", event},
                             {"device", info.path},
                             {"kind", KindId(info.kind)},
                             {"stable_name", info.byId},
                             {"manufacturer", info.manufacturer},
                             {"product", info.product},
                             {"serial_number", info.serialNumber},
                             {"vendor_id", info.vendorId},
                             {"product_id", info.productId},
                             {"ports", ports}};
    if (info.kind == TSerialDeviceKind::Uart && info.uartType > 0)
        object["uart"] = UartName(info.uartType);
    return object;
}

void ShowDevice(TCliOutput& out, const TListedDevice& device)
{
    const TSerialDeviceInfo& info = device.info;
    out.Text(info.path + " (" + PortsText(device.ports) + ")");
    out.Text("  " + Description(info));
    if (!info.byId.empty())
        out.Text("  Nombre estable: " + info.byId);
    out.Record(DeviceJson("present", device));
}

std::string Clock()
{
    const std::tm now = LocalTime(std::time(nullptr));
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &now);
    return text;
}

void ShowEvent(TCliOutput& out, const TDeviceListEvent& event)
{
    const TSerialDeviceInfo& info = event.device.info;
    const char* id = "changed";
    const char* words = "cambió";
    if (event.change == TDeviceListChange::Plugged) {
        id = "plugged";
        words = "conectado";
    } else if (event.change == TDeviceListChange::Unplugged) {
        id = "unplugged";
        words = "desconectado";
    }
    std::string line = Clock() + " " + words + ": " + info.path + " (" + PortsText(event.device.ports) + "), " +
                       Description(info);
    if (!info.byId.empty())
        line += ", " + info.byId;
    out.Text(line);
    out.Record(DeviceJson(id, event.device));
}

// The store is read at every listing: the workbench may map a port meanwhile.
std::vector<TListedDevice> Present()
{
    TUserStore store(TUserStore::DefaultPath());
    TDeviceMap stored{};
    if (store.Load())
        stored = StoredDeviceMap(store);
    return ListDevicesWithPorts(ListSerialDevices(), stored);
}

// A USB device just plugged in whose stable name has not come yet.
bool LacksStableName(const std::vector<TListedDevice>& before, const std::vector<TListedDevice>& now)
{
    for (const TDeviceListEvent& event : CompareDeviceLists(before, now))
        if (event.change == TDeviceListChange::Plugged && event.device.info.kind != TSerialDeviceKind::Uart &&
            event.device.info.byId.empty())
            return true;
    return false;
}

// Until Ctrl+C: waits for the watcher (or a while), lets a burst of events
// settle, lists again and tells what changed.
void Watch(TCliContext& context, std::vector<TListedDevice> listed)
{
    TDeviceWatcher watcher;
    // Anything that came between the first listing and the watch's start.
    std::vector<TListedDevice> now = Present();
    for (const TDeviceListEvent& event : CompareDeviceLists(listed, now))
        ShowEvent(*context.output, event);
    listed = std::move(now);
    int quiet = 0;
    while (!context.watch->Interrupted()) {
        if (watcher.Wait(kWakeMs)) {
            watcher.TakeEvents();
            for (int settled = 0; settled < kSettleMaxMs && watcher.Wait(kSettleMs); settled += kSettleMs)
                watcher.TakeEvents();
            quiet = 0;
        } else if (++quiet < kRelistEvery) {
            continue;
        } else {
            quiet = 0;
        }
        if (context.watch->Interrupted())
            break;
        now = Present();
        for (int waited = 0; waited < kStableNameWaitMs && LacksStableName(listed, now) &&
                             !context.watch->Interrupted();
             waited += kSettleMs) {
            if (watcher.Wait(kSettleMs))
                watcher.TakeEvents();
            now = Present();
        }
        for (const TDeviceListEvent& event : CompareDeviceLists(listed, now))
            ShowEvent(*context.output, event);
        listed = std::move(now);
    }
}

void Ports(TCliContext& context, bool watch)
{
    TCliOutput& out = *context.output;
    const std::vector<TListedDevice> listed = Present();
    if (listed.empty())
        out.Text("Ningún dispositivo serie presente.");
    for (const TListedDevice& device : listed)
        ShowDevice(out, device);
    if (watch) {
        out.Text("Esperando que se conecten o desconecten dispositivos (Ctrl+C termina)...");
        Watch(context, listed);
    }
    context.exitCode = kExitDone;
}

} // namespace

void AddPortsCommand(CLI::App& app, TCliContext& context)
{
    auto watch = std::make_shared<bool>(false);
    CLI::App* ports = app.add_subcommand(
        "ports", "Lista los dispositivos serie presentes y qué número de puerto llega a cada uno");
    ports->add_flag("--watch", *watch,
                    "Sigue mostrando cada dispositivo que se conecta o desconecta, hasta Ctrl+C");
    ports->callback([&context, watch] { Ports(context, *watch); });
}

} // namespace kelt
