#pragma once
// The printers of a bench: each with the name the technician gave it, the
// port it hangs on (a device, its stable /dev/serial/by-id name or a network
// server's address), its speed, protocol and TLS files. Kept in the per-user
// store beside the link settings, so the workbench and kelt-cli share it:
// key "Printers" holds Count, and key "Printers\<n>" (n from 1) one printer.

#include <optional>
#include <string>
#include <vector>

#include "link/link_types.h"
#include "platform/tls_files.h"

namespace kelt {

class TUserStore;

struct TPrinterEntry {
    std::string name;
    std::string port;
    TBaudRate baud = br9600;
    TProtocolType protocol = protocol_Extended;
    TTlsFiles tls;

    bool operator==(const TPrinterEntry&) const = default;
};

constexpr const char* kPrintersStoreKey = "Printers";

// The list as the store holds it; a printer whose values cannot be read is
// left out (unreadable counts them, when given).
std::vector<TPrinterEntry> LoadPrinterList(const TUserStore& store, int* unreadable = nullptr);
// Writes the list into the store (not saved yet); printers of an earlier,
// longer list lose their values. False when the store refuses a value.
bool StorePrinterList(TUserStore& store, const std::vector<TPrinterEntry>& printers);

// What keeps a printer out of the list, in Spanish; empty when nothing does.
// others: the rest of the list (the names must differ, ignoring case).
std::string PrinterEntryProblem(const TPrinterEntry& printer, const std::vector<TPrinterEntry>& others);

// "1200" ... "115200" and back; nothing for a speed the printer lacks.
int BitsPerSecond(TBaudRate baud);
std::optional<TBaudRate> BaudRateOfBits(int bitsPerSecond);

// The printer named so, ignoring case; null when there is none.
const TPrinterEntry* FindPrinter(const std::vector<TPrinterEntry>& printers, const std::string& name);

} // namespace kelt
