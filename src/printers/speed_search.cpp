/*
 * Looks for the session's printer at line speeds other than its stored one and turns the outcome
 * into a TSpeedSearch with a message in Spanish. It closes the port, hands the component search a
 * list of candidate pairs, and reports each speed to trying as its port is opened. The search
 * always tries the component's current pair before the list, so the printer's own speed goes
 * first. A raw TCP address gets an empty list, so only that current pair is tried.
 */
#include "printers/speed_search.h"

#include "control/mirra_host_control.h"
#include "platform/network_address.h"
#include "printers/printer_worker.h"
#include "procedures/autodetect_search.h"

namespace kelt {

namespace {

constexpr TBaudRate kSpeeds[] = {br9600, br115200, br57600, br38400, br19200};

} // namespace

TSpeedSearch SearchPrinterSpeed(TPrinterSession& session, const std::function<void(TBaudRate)>& trying)
{
    const TPrinterEntry& printer = session.Printer();
    std::vector<TPortSpeed> candidates;
    const std::optional<TNetworkAddress> address = ParseNetworkAddress(printer.port);
    if (!address || address->telnet)
        for (TBaudRate baud : kSpeeds)
            if (baud != printer.baud)
                candidates.push_back({Com1, baud, {}});

    session.ClosePort();
    // The search stops itself when asked to; the wait is not cut short under it.
    TPrinterSession::TSafeStop stop(session);
    const TAutodetectResult result = RunAutodetect(
        session.Steps(), candidates, [&] { return session.CancelRequested(); },
        [&](TAutodetectAction action, const TPortSpeed& pair) {
            if (action == TAutodetectAction::OpeningPort && trying)
                trying(pair.baud);
        });
    TSpeedSearch search;
    search.found = result.found;
    search.cancelled = result.cancelled;
    search.baud = result.pair.baud;
    search.attempts = result.attempts;
    // Built from the last pair tried even when nothing answered, but only the found branch uses
    // it.
    const std::string speed = std::to_string(BitsPerSecond(result.pair.baud)) + " bit/s";
    if (result.cancelled)
        search.message = "búsqueda cancelada";
    else if (result.found)
        search.message = "responde a " + speed;
    else if (address && !address->telnet)
        search.message = "no responde; la velocidad de un puerto TCP la fija su servidor (ser2net)";
    else
        search.message = "no responde a ninguna de las cinco velocidades: revise que esté encendida, el cable y "
                         "el protocolo";
    return search;
}

} // namespace kelt
