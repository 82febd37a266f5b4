// kelt-cli status: the printer's status words, decoded.

#include <CLI/CLI.hpp>

#include "cli/cli_commands.h"
#include "cli/link_settings.h"
#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "traffic/status_flags.h"
#include "traffic/traffic_frame.h"

namespace kelt {

namespace {

// Sends one status request through the printer steps and then prints the port and line settings,
// the printer status word, and the fiscal status word. The printer word shows "(normal)" when it
// has no flags.
void ShowStatus(TCliSession& session)
{
    TFPMirraHostControl& fp = session.FP();
    session.Steps().Run([&] { return fp.CmdGetStatus(); });

    const std::vector<TStatusFlag> printer = PrinterStatusFlags(fp.PrinterStatus());
    const std::vector<TStatusFlag> fiscal = FiscalStatusFlags(fp.FiscalStatus());
    TCliOutput& out = session.Output();
    out.Text("Puerto:            " + session.PortText() + ", " + std::to_string(BaudRateValue(session.Baud())) +
             " bit/s, protocolo " + ProtocolName(session.Protocol()));
    out.Text("Estado impresora:  " + WordText(fp.PrinterStatus()) +
             (printer.empty() ? "  (normal)" : "  " + FlagsText(printer)));
    out.Text("Estado fiscal:     " + WordText(fp.FiscalStatus()) + "  " + FlagsText(fiscal));

    nlohmann::json flags = nlohmann::json::array();
    // Printer flags come first and fiscal flags after them, both in one JSON array.
    for (const auto* group : {&printer, &fiscal})
        for (const TStatusFlag& flag : *group)
            flags.push_back({{"id", flag.id}, {"text", flag.text}});
    session.Result({{"command", "status"},
                {"port", session.PortName()},
                {"device", session.DevicePath()},
                {"baud", BaudRateValue(session.Baud())},
                {"protocol", session.Protocol() == protocol_Compatible ? "compatible" : "extended"},
                {"printer_status", WordText(fp.PrinterStatus())},
                {"fiscal_status", WordText(fp.FiscalStatus())},
                {"online", fp.PrtOnline()},
                {"flags", flags}});
}

} // namespace

void AddStatusCommand(CLI::App& app, TCliContext& context)
{
    CLI::App* status = app.add_subcommand("status", "Pide el estado de la impresora y lo muestra decodificado");
    // WithPrinter opens the session and sets the exit code around ShowStatus.
    status->callback([&context] { WithPrinter(context, ShowStatus); });
}

} // namespace kelt
