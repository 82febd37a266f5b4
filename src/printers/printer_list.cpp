/*
 * Reads and writes the bench's printer list in the user store, and checks each entry before it
 * joins the list. LoadPrinterList reads Count, then each numbered key through ReadPrinter. It
 * keeps only the entries that parse and that pass PrinterEntryProblem against the entries already
 * kept. StorePrinterList writes the list back in order and clears the values left over from a
 * longer list. Names are compared ignoring case and ports exactly; speeds are stored as bits per
 * second and mapped back to a TBaudRate through BaudRateOfBits.
 */
#include "printers/printer_list.h"

#include <algorithm>
#include <cctype>

#include "platform/line_device.h"
#include "platform/network_address.h"
#include "platform/user_store.h"

namespace kelt {

namespace {

// Value names inside each printer's key; only Count sits in the list's own key.
constexpr const char* kCount = "Count";
constexpr const char* kName = "Name";
constexpr const char* kPort = "Port";
constexpr const char* kSpeed = "Speed";
constexpr const char* kProtocol = "Protocol";
constexpr const char* kCa = "CA";
constexpr const char* kCertificate = "Certificate";
constexpr const char* kKey = "Key";

// The store key of the n-th printer, counting from 1: n = 3 gives Printers\3.
std::string PrinterKey(int n)
{
    return std::string(kPrintersStoreKey) + "\\" + std::to_string(n);
}

// Folds case one byte at a time with std::tolower; every name comparison here goes through it.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<TPrinterEntry> ReadPrinter(const TUserStore& store, const std::string& key)
{
    TPrinterEntry printer;
    const std::optional<std::string> name = store.ReadString(key, kName);
    const std::optional<std::string> port = store.ReadString(key, kPort);
    int speed = 0;
    int protocol = 1;
    // An entry needs a name, a port and an integer speed. A speed that maps to no TBaudRate also
    // rejects it.
    if (!name || !port || store.ReadInteger(key, kSpeed, speed) != TStoreRead::Ok)
        return std::nullopt;
    const std::optional<TBaudRate> baud = BaudRateOfBits(speed);
    if (!baud)
        return std::nullopt;
    // A missing protocol reads as Extended, as the link's stored one does.
    if (store.ReadInteger(key, kProtocol, protocol) == TStoreRead::NotInteger)
        return std::nullopt;
    printer.name = *name;
    printer.port = *port;
    printer.baud = *baud;
    // Any stored protocol other than 0 reads as Extended. Missing TLS values become empty paths.
    printer.protocol = protocol == 0 ? protocol_Compatible : protocol_Extended;
    printer.tls.caFile = store.ReadString(key, kCa).value_or("");
    printer.tls.certFile = store.ReadString(key, kCertificate).value_or("");
    printer.tls.keyFile = store.ReadString(key, kKey).value_or("");
    return printer;
}

} // namespace

int BitsPerSecond(TBaudRate baud)
{
    return BitsPerSecondFor(baud);
}

std::optional<TBaudRate> BaudRateOfBits(int bitsPerSecond)
{
    // Scans the rate ordinals from br1200 to br115200 for one whose bits per second match. A speed
    // that matches none of them, such as 0, gives nothing.
    for (int ordinal = br1200; ordinal <= br115200; ++ordinal)
        if (BitsPerSecondFor(ordinal) == bitsPerSecond)
            return static_cast<TBaudRate>(ordinal);
    return std::nullopt;
}

std::vector<TPrinterEntry> LoadPrinterList(const TUserStore& store, int* unreadable)
{
    std::vector<TPrinterEntry> printers;
    int count = 0;
    if (unreadable)
        *unreadable = 0;
    // A missing, non-integer, zero or negative Count gives an empty list, with nothing counted as
    // unreadable.
    if (store.ReadInteger(kPrintersStoreKey, kCount, count) != TStoreRead::Ok || count <= 0)
        return printers;
    for (int n = 1; n <= count; ++n) {
        std::optional<TPrinterEntry> printer = ReadPrinter(store, PrinterKey(n));
        // Each entry is checked only against the entries already kept. So when two entries share a
        // name (ignoring case) or a port, the later one is dropped and counted. For example, Count
        // 3 with entries 1 and 2 on one port loads two printers and counts one unreadable.
        if (printer && PrinterEntryProblem(*printer, printers).empty())
            printers.push_back(std::move(*printer));
        else if (unreadable)
            ++*unreadable;
    }
    return printers;
}

bool StorePrinterList(TUserStore& store, const std::vector<TPrinterEntry>& printers)
{
    int before = 0;
    // The old Count is read before it is overwritten, to learn which numbered keys lie beyond the
    // new list. When it cannot be read, before stays 0 and nothing is cleared.
    store.ReadInteger(kPrintersStoreKey, kCount, before);
    bool written = store.WriteInteger(kPrintersStoreKey, kCount, static_cast<int>(printers.size()));
    for (size_t i = 0; i < printers.size(); ++i) {
        const TPrinterEntry& printer = printers[i];
        const std::string key = PrinterKey(static_cast<int>(i) + 1);
        // Once written turns false, the && skips every later write, but the deletions below still
        // run.
        written = written && store.WriteString(key, kName, printer.name) &&
                  store.WriteString(key, kPort, printer.port) &&
                  store.WriteInteger(key, kSpeed, BitsPerSecond(printer.baud)) &&
                  store.WriteInteger(key, kProtocol, printer.protocol == protocol_Compatible ? 0 : 1);
        // Empty TLS files are no values at all, as for the ports' own.
        const std::pair<const char*, const std::string*> files[] = {
            {kCa, &printer.tls.caFile}, {kCertificate, &printer.tls.certFile}, {kKey, &printer.tls.keyFile}};
        for (const auto& [value, text] : files) {
            if (text->empty())
                store.DeleteValue(key, value);
            else
                written = written && store.WriteString(key, value, *text);
        }
    }
    // Shrinking from 5 printers to 3 deletes every value of Printers\4 and Printers\5; the keys
    // themselves stay. Failed deletions do not change the result.
    for (int n = static_cast<int>(printers.size()) + 1; n <= before; ++n)
        for (const char* value : {kName, kPort, kSpeed, kProtocol, kCa, kCertificate, kKey})
            store.DeleteValue(PrinterKey(n), value);
    return written;
}

std::string PrinterEntryProblem(const TPrinterEntry& printer, const std::vector<TPrinterEntry>& others)
{
    const auto hasBreak = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
    // The checks run in this order and the first problem found is returned, so a nameless entry is
    // reported for its name before its port.
    if (printer.name.empty())
        return "la impresora necesita un nombre";
    if (hasBreak(printer.name))
        return "el nombre no puede tener saltos de línea";
    if (printer.port.empty())
        return "falta el puerto de «" + printer.name + "»: un dispositivo (/dev/ttyUSB0) o una dirección de red "
               "(rfc2217://equipo:puerto)";
    if (hasBreak(printer.port))
        return "el puerto no puede tener saltos de línea";
    if (IsNetworkName(printer.port) && !ParseNetworkAddress(printer.port))
        return "la dirección «" + printer.port + "» no se entiende: use rfc2217://equipo:puerto, tcp://equipo:puerto "
               "o sus formas con TLS (rfc2217+tls://, tls://)";
    for (const std::string* file : {&printer.tls.caFile, &printer.tls.certFile, &printer.tls.keyFile})
        if (hasBreak(*file))
            return "la ruta de un archivo TLS no puede tener saltos de línea";
    const std::string name = Lower(printer.name);
    for (const TPrinterEntry& other : others) {
        // Skipping by address lets a caller pass the whole list, this entry included, as others.
        if (&other == &printer)
            continue;
        if (Lower(other.name) == name)
            return "ya hay una impresora llamada «" + other.name + "»";
        // Two workers on one port would only keep each other out.
        if (other.port == printer.port)
            return "el puerto " + printer.port + " ya es el de «" + other.name + "»";
    }
    return {};
}

const TPrinterEntry* FindPrinter(const std::vector<TPrinterEntry>& printers, const std::string& name)
{
    const std::string wanted = Lower(name);
    for (const TPrinterEntry& printer : printers)
        if (Lower(printer.name) == wanted)
            return &printer;
    return nullptr;
}

} // namespace kelt
