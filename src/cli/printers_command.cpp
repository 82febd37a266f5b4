// kelt-cli printers: the bench of printers. Its list (list, add, remove,
// discover) here; the work on many printers at once (status, run, speed) in
// printers_work_command.cpp.

#include <CLI/CLI.hpp>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/link_settings.h"
#include "cli/printers_list.h"
#include "platform/device_names.h"
#include "platform/network_address.h"
#include "platform/serial_devices.h"
#include "printers/printer_offers.h"

namespace kelt {

namespace {

// The positional NAME and PORT of "printers add". The struct is held in a shared_ptr so the
// callback reads the values CLI11 parsed into it after this setup function has returned.
struct TAddArgs {
    std::string name;
    std::string port;
};

// Options of "printers discover": add comes from --add, and waitMs is how long the network browse
// listens for announcements (3000 ms unless --wait is given).
struct TDiscoverArgs {
    bool add = false;
    int waitMs = 3000;
};

// Builds the JSON record of an entry. Baud is written as bits per second, and protocol is
// "compatible" only for protocol_Compatible, otherwise "extended". The tls_* keys appear only for
// files actually set, so an entry without TLS has none of them.
nlohmann::json PrinterJson(const TPrinterEntry& printer)
{
    nlohmann::json record{{"name", printer.name},
                          {"port", printer.port},
                          {"baud", BitsPerSecond(printer.baud)},
                          {"protocol", printer.protocol == protocol_Compatible ? "compatible" : "extended"}};
    if (!printer.tls.caFile.empty()) record["tls_ca"] = printer.tls.caFile;
    if (!printer.tls.certFile.empty()) record["tls_cert"] = printer.tls.certFile;
    if (!printer.tls.keyFile.empty()) record["tls_key"] = printer.tls.keyFile;
    return record;
}

// The one-line text form of an entry, e.g. name "Caja 1", port /dev/ttyUSB0, 9600 baud gives "Caja
// 1  /dev/ttyUSB0  9600 bit/s  protocolo " followed by ProtocolName.
std::string PrinterLine(const TPrinterEntry& printer)
{
    return printer.name + "  " + printer.port + "  " + std::to_string(BitsPerSecond(printer.baud)) +
           " bit/s  protocolo " + ProtocolName(printer.protocol);
}

// Prints each entry of the stored list as a text line and as a JSON record tagged "printers list".
// It returns kExitDone even for an empty list; an unreadable store throws from LoadUserPrinters
// instead.
int List(TCliContext& context)
{
    const std::vector<TPrinterEntry> printers = LoadUserPrinters();
    if (printers.empty())
        context.output->Text("La lista de impresoras está vacía.");
    for (const TPrinterEntry& printer : printers) {
        context.output->Text(PrinterLine(printer));
        nlohmann::json record = PrinterJson(printer);
        record["command"] = "printers list";
        context.output->Record(record);
    }
    return kExitDone;
}

// The speed and protocol of the global options, over the entry's defaults.
void ApplySpeedAndProtocol(const TCliContext& context, TPrinterEntry& printer)
{
    // An empty option string means the option was not given, so the entry keeps its own speed; a
    // string ParseBaudRate rejects is a usage error, not a silent default.
    if (!context.link.baud.empty()) {
        const std::optional<TBaudRate> baud = ParseBaudRate(context.link.baud);
        if (!baud)
            throw ECliError(kExitUsage, "velocidad desconocida: «" + context.link.baud +
                                            "» (use 1200, 2400, 4800, 9600, 19200, 38400, 57600 o 115200)");
        printer.baud = *baud;
    }
    // The protocol follows the same rule: unset keeps the entry's value, and an unknown name
    // throws before anything is changed.
    if (!context.link.protocol.empty()) {
        const std::optional<TProtocolType> protocol = ParseProtocol(context.link.protocol);
        if (!protocol)
            throw ECliError(kExitUsage, "protocolo desconocido: «" + context.link.protocol + "» (use extended o compatible)");
        printer.protocol = *protocol;
    }
}

// A printer added: its port as given, the global options for the rest.
TPrinterEntry FromOptions(const TCliContext& context, const std::string& name, const std::string& port)
{
    // Builds a new entry from the PORT argument plus the global link options. Every check throws a
    // usage ECliError, so no half-built entry reaches the caller.
    TPrinterEntry printer;
    printer.name = name;
    // ParsePort yields either a device path or a port number; a null result means the text matched
    // neither form.
    std::optional<TPortChoice> choice = ParsePort(port);
    if (!choice)
        throw ECliError(kExitUsage, "puerto desconocido: «" + port +
                                        "» (use la ruta de un dispositivo, /dev/serial/by-id/..., una dirección "
                                        "de red rfc2217://equipo:puerto, o Com1..Com16)");
    // A port number stands for the device it names now.
    printer.port = choice->devicePath.empty() ? DevicePathForPort(choice->port) : choice->devicePath;
    // DevicePathForPort gives an empty path when the port number names no device at the moment,
    // and that case is refused here.
    if (printer.port.empty())
        throw ECliError(kExitUsage, "«" + port + "» no nombra ningún dispositivo ahora: use la ruta del dispositivo");
    ApplySpeedAndProtocol(context, printer);
    // TLS file names come only from the global --tls-* options; the entry never gets them from
    // PORT.
    printer.tls = {context.link.tlsCa, context.link.tlsCert, context.link.tlsKey};
    const bool tlsGiven = !printer.tls.caFile.empty() || !printer.tls.certFile.empty() || !printer.tls.keyFile.empty();
    // TLS files are accepted only when the port parses as a network address whose tls flag is set.
    // Naming any of them for a serial device or a plain network port is a usage error.
    const std::optional<TNetworkAddress> address = ParseNetworkAddress(printer.port);
    if (tlsGiven && !(address && address->tls))
        throw ECliError(kExitUsage, "los archivos TLS sólo sirven para un puerto tls:// o rfc2217+tls://");
    return printer;
}

// Builds the entry, lets PrinterEntryProblem judge it against the current list (an empty string
// means acceptable), then appends and saves. Any throw before SaveUserPrinters leaves the stored
// list unchanged.
int Add(TCliContext& context, const TAddArgs& args)
{
    std::vector<TPrinterEntry> printers = LoadUserPrinters();
    const TPrinterEntry printer = FromOptions(context, args.name, args.port);
    if (const std::string problem = PrinterEntryProblem(printer, printers); !problem.empty())
        throw ECliError(kExitUsage, problem);
    printers.push_back(printer);
    SaveUserPrinters(printers);
    context.output->Text("Agregada: " + PrinterLine(printer));
    nlohmann::json record = PrinterJson(printer);
    record["command"] = "printers add";
    record["ok"] = true;
    context.output->Record(record);
    return kExitDone;
}

// Removes each named printer from the loaded list. The whole command fails on the first name that
// is not found, so nothing is saved unless every name matched. A name given twice finds nothing
// the second time unless another entry still matches it.
int Remove(TCliContext& context, const std::vector<std::string>& names)
{
    std::vector<TPrinterEntry> printers = LoadUserPrinters();
    for (const std::string& name : names) {
        const TPrinterEntry* printer = FindPrinter(printers, name);
        if (!printer)
            throw ECliError(kExitUsage, "no hay una impresora llamada «" + name + "» en la lista");
        // FindPrinter returns a pointer into the vector, so its offset from data() gives the index
        // that erase needs. The pointer is not used after the erase shifts the elements.
        printers.erase(printers.begin() + (printer - printers.data()));
    }
    // Saving happens once, after all removals, and the confirmations are printed only after the
    // save succeeded.
    SaveUserPrinters(printers);
    for (const std::string& name : names) {
        context.output->Text("Quitada: " + name);
        context.output->Record({{"command", "printers remove"}, {"name", name}, {"ok", true}});
    }
    return kExitDone;
}

// Lists local serial devices and network-announced serial servers as offers, using the global
// speed and protocol as their defaults. With --add it appends the usable ones and saves the list.
int Discover(TCliContext& context, const TDiscoverArgs& args)
{
    std::vector<TPrinterEntry> printers = LoadUserPrinters();
    // A default-constructed entry with the global --baud and --protocol applied carries the speed
    // and protocol every offer starts with.
    TPrinterEntry defaults;
    ApplySpeedAndProtocol(context, defaults);
    std::vector<TPrinterOffer> offers = SerialDeviceOffers(ListSerialDevices(), defaults.baud, defaults.protocol);
    // The browse listens for args.waitMs milliseconds and stops early once context.watch reports
    // Ctrl+C.
    const TServiceBrowse browse =
        BrowseAnnouncedServices(kSerialServerServiceType, std::chrono::milliseconds(args.waitMs),
                                [&] { return context.watch->Interrupted(); });
    // A failed network browse is reported but is not fatal: the local serial offers are still
    // listed and can still be added.
    if (!browse.done)
        context.output->Error("no se buscó en la red: " + browse.error);
    for (TPrinterOffer& offer : AnnouncedServerOffers(browse.services, defaults.baud, defaults.protocol))
        offers.push_back(std::move(offer));
    // The offers are settled against the list as it stands before any offer is appended. The loop
    // then treats an empty offer.problem as usable.
    SettleOffers(offers, printers);

    int added = 0;
    for (const TPrinterOffer& offer : offers) {
        const bool usable = offer.problem.empty();
        // An offer is appended only when --add was given and it is usable; without --add the loop
        // only reports.
        const bool adding = args.add && usable;
        if (adding) {
            printers.push_back(offer.printer);
            ++added;
        }
        // An offer without a port is shown with "-" in the text line.
        std::string line = offer.printer.name + "  " + (offer.printer.port.empty() ? "-" : offer.printer.port) +
                           "  " + offer.description;
        if (!usable)
            line += "  [" + offer.problem + "]";
        else if (adding)
            line += "  [agregada]";
        context.output->Text(line);
        nlohmann::json record = PrinterJson(offer.printer);
        record["command"] = "printers discover";
        record["description"] = offer.description;
        record["network"] = offer.network;
        record["usable"] = usable;
        record["added"] = adding;
        if (!usable)
            record["problem"] = offer.problem;
        context.output->Record(record);
    }
    if (offers.empty())
        context.output->Text("No se encontraron dispositivos serie ni servidores ser2net anunciados.");
    // The list is written only when something was appended, so a plain discover never touches the
    // store.
    if (added > 0)
        SaveUserPrinters(printers);
    return kExitDone;
}

} // namespace

// Defined in printers_work_command.cpp; it adds status, run, speed and the behaviour of the bare
// "printers" command.
void AddPrintersWorkCommands(CLI::App& printers, TCliContext& context);

// Registers "printers" and its list subcommands. Each callback runs its work through
// RunPrintersWork, which turns a thrown ECliError into error output and context.exitCode. The
// callbacks keep a reference to context, so it must outlive the parsing of app.
void AddPrintersCommand(CLI::App& app, TCliContext& context)
{
    CLI::App* printers = app.add_subcommand(
        "printers", "El banco de impresoras: su lista, su estado de un vistazo y el mismo trabajo en muchas a la vez");
    // Zero or one subcommand is allowed; zero lets the bare command fall through to the status
    // table set up in AddPrintersWorkCommands.
    printers->require_subcommand(0, 1);

    printers->add_subcommand("list", "Muestra la lista de impresoras")->callback([&context] {
        RunPrintersWork(context, [&] { return List(context); });
    });

    // The arguments live in a shared_ptr captured by value, so CLI11 can write into them during
    // parsing and the callback can read them after this function has returned.
    auto add = std::make_shared<TAddArgs>();
    CLI::App* addCommand = printers->add_subcommand(
        "add", "Agrega una impresora (velocidad, protocolo y archivos TLS de --baud, --protocol y --tls-*)");
    addCommand->add_option("NAME", add->name, "Su nombre, p. ej. «Caja 1»")->required();
    addCommand->add_option("PORT", add->port, "/dev/ttyUSB0, /dev/serial/by-id/..., rfc2217://equipo:puerto, Com1..Com16")
        ->required();
    addCommand->callback([&context, add] { RunPrintersWork(context, [&] { return Add(context, *add); }); });

    // The NAME values of "remove" are collected into a shared vector, one or more names, all
    // required.
    auto names = std::make_shared<std::vector<std::string>>();
    CLI::App* remove = printers->add_subcommand("remove", "Quita impresoras de la lista");
    remove->add_option("NAME", *names, "Sus nombres")->required();
    remove->callback([&context, names] { RunPrintersWork(context, [&] { return Remove(context, *names); }); });

    auto discover = std::make_shared<TDiscoverArgs>();
    CLI::App* discoverCommand = printers->add_subcommand(
        "discover", "Lista los dispositivos serie de este equipo y los puertos ser2net anunciados en la red (DNS-SD)");
    discoverCommand->add_flag("--add", discover->add, "Agrega a la lista los que se pueden usar y no están");
    discoverCommand->add_option("--wait", discover->waitMs, "Cuánto escuchar los anuncios de la red, en ms (3000)");
    discoverCommand->callback(
        [&context, discover] { RunPrintersWork(context, [&] { return Discover(context, *discover); }); });

    // Must run on the same printers App so that status, run and speed sit beside list, add, remove
    // and discover.
    AddPrintersWorkCommands(*printers, context);
}

} // namespace kelt
