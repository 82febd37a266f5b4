/*
 * Builds offers, which are candidate printer entries, from local serial devices and from ser2net
 * servers announced on the network, for the technician to choose from. Each serial device becomes
 * an offer directly, named and described from its device data. An announced service is kept only
 * when its provider is ser2net. Layers parses its gensio stack and Ser2netPortAddress checks it,
 * choosing a URL scheme or filling the offer's problem. SettleOffers then runs over the finished
 * offers: it marks ports already in the list and makes each name unique among the list and the
 * earlier offers.
 */
#include "printers/printer_offers.h"

#include <algorithm>
#include <cctype>

#include "platform/ip_literal.h"
#include "platform/message_catalog.h"

namespace kelt {

namespace {

// The layers of a gensio stack, outermost first, each without its options:
// "telnet(rfc2217),ssl(CA=/x),tcp" gives telnet, ssl, tcp; options kept apart.
struct TLayer {
    std::string name;
    std::string options;
};

// Splits on commas outside parentheses. The outermost parentheses are dropped, and anything nested
// inside them, commas included, stays in options. An empty stack gives one layer with an empty
// name, which Ser2netPortAddress rejects.
std::vector<TLayer> Layers(const std::string& stack)
{
    std::vector<TLayer> layers;
    TLayer current;
    int depth = 0;
    bool inOptions = false;
    for (char c : stack) {
        if (c == '(' && depth++ == 0) {
            inOptions = true;
            continue;
        }
        if (c == ')' && depth > 0 && --depth == 0) {
            inOptions = false;
            continue;
        }
        if (c == ',' && depth == 0) {
            layers.push_back(current);
            current = {};
            continue;
        }
        (inOptions ? current.options : current.name) += c;
    }
    layers.push_back(current);
    return layers;
}

bool HasOption(const std::string& options, const std::string& wanted)
{
    size_t start = 0;
    while (start <= options.size()) {
        size_t end = options.find(',', start);
        if (end == std::string::npos)
            end = options.size();
        std::string option = options.substr(start, end - start);
        if (option == wanted || option.rfind(wanted + "=", 0) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// How the address names the host: an IPv4 address as it is, an IPv6 one in
// brackets; a link-local IPv6 address needs its interface, which an address
// cannot carry, so the announcing machine's name stands in for it.
std::string HostPart(const TAnnouncedService& service)
{
    if (ParseIpv4(service.address))
        return service.address;
    if (const auto v6 = ParseIpv6(service.address)) {
        // Link-local is fe80::/10: the first byte is 0xFE and the top two bits of the second byte
        // are 10, which covers fe80:: through febf::. An address that parses as neither IPv4 nor
        // IPv6 also falls back to the host name.
        const bool linkLocal = (*v6)[0] == 0xFE && ((*v6)[1] & 0xC0) == 0x80;
        if (!linkLocal)
            return "[" + service.address + "]";
    }
    return service.host;
}

std::string UniqueName(const std::string& wanted, const std::vector<std::string>& taken)
{
    auto isTaken = [&](const std::string& name) {
        return std::any_of(taken.begin(), taken.end(), [&](const std::string& t) {
            return std::equal(t.begin(), t.end(), name.begin(), name.end(),
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                          std::tolower(static_cast<unsigned char>(b)); });
        });
    };
    // Appends " (2)", " (3)" and so on until no taken name matches, ignoring case: "Caja" with
    // "caja" taken gives "Caja (2)".
    if (!isTaken(wanted))
        return wanted;
    for (int n = 2;; ++n) {
        std::string name = wanted + " (" + std::to_string(n) + ")";
        if (!isTaken(name))
            return name;
    }
}

} // namespace

std::string DescribeSerialDevice(const TSerialDeviceInfo& device)
{
    // A USB device reads as its manufacturer and product, or as a generic kind when both are
    // empty, then its vendor:product IDs and serial number. Manufacturer M, product P, IDs
    // 1234:5678 and serial S give "M P (1234:5678), serial number S", with the fixed words passed
    // through Tr.
    if (device.kind == TSerialDeviceKind::Uart)
        return Tr("Serial port of the computer");
    std::string text = device.manufacturer;
    if (!device.product.empty())
        text += (text.empty() ? "" : " ") + device.product;
    if (text.empty())
        text = Tr(device.kind == TSerialDeviceKind::UsbSerial ? "USB serial adapter" : "USB serial device");
    if (!device.vendorId.empty())
        text += " (" + device.vendorId + ":" + device.productId + ")";
    if (!device.serialNumber.empty())
        text += ", " + Tr("serial number") + " " + device.serialNumber;
    return text;
}

std::vector<TPrinterOffer> SerialDeviceOffers(const std::vector<TSerialDeviceInfo>& devices, TBaudRate baud,
                                              TProtocolType protocol)
{
    std::vector<TPrinterOffer> offers;
    for (const TSerialDeviceInfo& device : devices) {
        TPrinterOffer offer;
        offer.printer.name = device.serialNumber.empty() ? device.name : device.name + " " + device.serialNumber;
        // The stable name finds the adapter again whatever number it gets next time.
        offer.printer.port = device.StableName();
        offer.printer.baud = baud;
        offer.printer.protocol = protocol;
        offer.description = DescribeSerialDevice(device);
        offers.push_back(std::move(offer));
    }
    return offers;
}

std::string Ser2netPortAddress(const std::string& stack, const std::string& host, uint16_t port, std::string& why)
{
    std::vector<TLayer> layers = Layers(stack);
    bool telnet = false;
    bool tls = false;
    size_t i = 0;
    // A stack is accepted only in this shape: an optional telnet layer that must carry rfc2217,
    // then an optional ssl or tls layer, then a final tcp with nothing after it. On any other
    // stack, why gets the reason and the result is empty.
    if (i < layers.size() && layers[i].name == "telnet") {
        if (!HasOption(layers[i].options, "rfc2217")) {
            why = "ser2net lo ofrece por telnet sin RFC 2217, que no deja fijar la velocidad de la línea: "
                  "configure su accepter como telnet(rfc2217),tcp";
            return {};
        }
        telnet = true;
        ++i;
    }
    if (i < layers.size() && (layers[i].name == "ssl" || layers[i].name == "tls")) {
        tls = true;
        ++i;
    }
    if (i + 1 != layers.size() || layers[i].name != "tcp") {
        why = "ser2net lo ofrece con capas que KELT no habla («" + stack +
              "»); KELT abre tcp, telnet(rfc2217) y sus formas con ssl";
        return {};
    }
    const char* scheme = telnet ? (tls ? "rfc2217+tls://" : "rfc2217://") : (tls ? "tls://" : "tcp://");
    return scheme + host + ":" + std::to_string(port);
}

std::vector<TPrinterOffer> AnnouncedServerOffers(const std::vector<TAnnouncedService>& services, TBaudRate baud,
                                                 TProtocolType protocol)
{
    std::vector<TPrinterOffer> offers;
    for (const TAnnouncedService& service : services) {
        if (service.Txt("provider") != "ser2net")
            continue;
        TPrinterOffer offer;
        offer.network = true;
        offer.printer.name = service.name;
        offer.printer.baud = baud;
        offer.printer.protocol = protocol;
        const std::string stack = service.Txt("gensiostack");
        offer.printer.port = Ser2netPortAddress(stack, HostPart(service), service.port, offer.problem);
        std::string kind;
        if (offer.problem.empty()) {
            const bool telnet = offer.printer.port.rfind("rfc2217", 0) == 0;
            const bool tls = offer.printer.port.find("tls://") != std::string::npos;
            kind = std::string(telnet ? "RFC 2217" : "TCP, a la velocidad del servidor") + (tls ? ", TLS" : "");
        }
        offer.description = "ser2net en " + (service.host.empty() ? service.address : service.host);
        if (!kind.empty())
            offer.description += ", " + kind;
        // What the server's machine says of the adapter behind the port.
        std::string adapter = service.Txt("manufacturer");
        if (const std::string product = service.Txt("product"); !product.empty())
            adapter += (adapter.empty() ? "" : " ") + product;
        if (const std::string serial = service.Txt("serial"); !serial.empty())
            adapter += (adapter.empty() ? "" : ", ") + Tr("serial number") + " " + serial;
        if (!adapter.empty())
            offer.description += " - " + adapter;
        offers.push_back(std::move(offer));
    }
    return offers;
}

void SettleOffers(std::vector<TPrinterOffer>& offers, const std::vector<TPrinterEntry>& list)
{
    std::vector<std::string> taken;
    for (const TPrinterEntry& printer : list)
        taken.push_back(printer.name);
    for (TPrinterOffer& offer : offers) {
        for (const TPrinterEntry& printer : list) {
            // Only the first list entry on the same port sets the problem. An offer that already
            // has a problem, such as a rejected stack, keeps it, and an empty port matches
            // nothing.
            if (!offer.printer.port.empty() && printer.port == offer.printer.port && offer.problem.empty())
                offer.problem = "ya está en la lista como «" + printer.name + "»";
        }
        // Each settled name joins taken, so two offers both named "Caja" become "Caja" and "Caja
        // (2)" when the list has no Caja.
        offer.printer.name = UniqueName(offer.printer.name, taken);
        taken.push_back(offer.printer.name);
    }
}

} // namespace kelt
