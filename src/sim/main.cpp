// kelt-sim: a Mirra-family fiscal printer on a pseudo-terminal or a serial port.

#include <signal.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "line_speed.h"
#include "simulator.h"
#include "start_state.h"

namespace {

// Printed whole to standard output by --help, and to standard error just before an unknown
// argument fails.
const char* kUsage =
    "Uso: kelt-sim [--baud N] [--no-pace] [--device RUTA] [--link RUTA] [--paper ARCHIVO]\n"
    "              [--fault LISTA]... [--refuse LISTA]... [--dip-switches N]\n"
    "              [--cover V] [--receipt V] [--memory V] [--mode V] [--document V]\n"
    "     kelt-sim --help | --version\n"
    "\n"
    "Emula una impresora fiscal Mirra en una pseudoterminal: escribe la ruta de la\n"
    "pseudoterminal en la primera línea de su salida y la atiende hasta recibir\n"
    "SIGINT o SIGTERM. Como una impresora en una línea real, es tan lenta como su\n"
    "velocidad en los dos sentidos: toma los bytes del equipo sólo tan rápido como\n"
    "la línea los lleva y entrega los suyos al mismo ritmo (diez bits por byte).\n"
    "\n"
    "  --baud N         velocidad de la línea de la impresora (1200 ... 115200;\n"
    "                   1200 por omisión)\n"
    "  --no-pace        toma y entrega los bytes tan rápido como la pseudoterminal\n"
    "                   permite (pruebas de rendimiento y de lógica pura)\n"
    "  --pace           el ritmo de la línea, que ya es el de omisión; se acepta\n"
    "                   por los scripts viejos\n"
    "  --device RUTA    atiende esa terminal en lugar de una pseudoterminal propia:\n"
    "                   un puerto serie unido al equipo por un cable cruzado\n"
    "                   (null-modem), o la pseudoterminal de otro programa; la\n"
    "                   pone a --baud y levanta DTR, que el equipo ve como DSR\n"
    "  --link RUTA      mantiene un enlace simbólico a la pseudoterminal en RUTA\n"
    "  --paper ARCHIVO  adonde van los documentos impresos\n"
    "  --fault LISTA    fallas para los próximos comandos, separadas por comas:\n"
    "                     badsum[=K] nak[=K] silent[=K] acksilent[=K] stale[=K]\n"
    "                     chunk=BYTES:MS[:K] dc2=TOTAL_MS:CADA_MS[:K]\n"
    "                     intermediate=TOTAL_MS:CADA_MS[:K] garbled[=K]\n"
    "                     noise=TOTAL_MS:CADA_MS[:K]\n"
    "                   K: a cuántos comandos (1 por omisión), * a todos\n"
    "  --refuse LISTA   comandos que la impresora rechaza con el código de retorno\n"
    "                   dado, separados por comas: COMANDO=CÓDIGO[:K], ambos en\n"
    "                   hexadecimal (0A01=0304: abrir tique, falta de papel);\n"
    "                   K: a cuántos de esos comandos (* o sin K: a todos)\n"
    "  --dip-switches N el estado de los dip-switches (0x05 por omisión), en\n"
    "                   hexadecimal con 0x o en decimal; con el bit 0 o el 1\n"
    "                   encendido no permiten cambiar la velocidad de comunicación\n"
    "  --version        muestra el nombre y la versión del programa y termina\n"
    "  --help           muestra esta ayuda y termina\n"
    "\n"
    "Estado al arrancar (para practicar, o para probar muchas impresoras):\n"
    "  --cover V        empieza con la tapa open (abierta) o closed (cerrada)\n"
    "  --receipt V      rollo de tiques: normal, near-end (poco papel) u out\n"
    "                   (sin papel)\n"
    "  --memory V       memoria fiscal: ok, almost-full (casi llena), full o\n"
    "                   failure\n"
    "  --mode V         modo: fiscal, training (entrenamiento), manufacture o\n"
    "                   blocked\n"
    "  --document V     empieza con un documento abierto, como lo deja un punto de\n"
    "                   venta que se cayó a mitad de una venta: none, ticket o\n"
    "                   nonfiscal\n"
    "\n"
    "Ver también kelt-sim(1), kelt(1) y kelt-cli(1).\n";

// Exit codes: 64 a usage error, as for kelt and kelt-cli; 1 an emulator
// that could not start.
constexpr int kExitUsage = 64;
constexpr int kExitBroken = 1;

// Writes the message to standard error behind the program name and hands back the exit code, so
// each parse failure can end main with a single return; the code is 64 unless a caller passes
// another.
int Fail(const std::string& message, int code = kExitUsage)
{
    std::cerr << "kelt-sim: " << message << "\n";
    return code;
}

// "0x05" or "5": a 16-bit value.
std::optional<uint16_t> Word(const std::string& text)
{
    // Only a text longer than two characters that starts with 0x or 0X is read as hexadecimal:
    // "0x05" and "5" both give 5, while a bare "0x" takes the decimal path, where from_chars stops
    // at the x and the value is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // The whole text must be consumed and fit 16 bits, so an empty text, trailing characters, a
    // sign, or "0x10000" all yield nullopt.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

} // namespace

// Parses every argument first and fails with exit 64 at the first bad one. Then it blocks the stop
// signals, starts the emulator, opens any requested start document, prints the terminal path as
// the first line of output, and waits for a signal before stopping.
int main(int argc, char** argv)
{
    kelt::TSimOptions options;
    // Only ApplyStartStateOption can change this; the document is opened after Start, once the
    // emulator can take commands.
    kelt::TSimStartDocument startDocument = kelt::TSimStartDocument::None;
    options.keepTraffic = false;   // a long session would only grow the record

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // "--name=value" is split into its name and an inline value, which may be empty;
        // single-dash arguments and arguments without '=' stay whole.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Fetches an option's value: the inline one if given, otherwise the next argument, which
        // is consumed even when it looks like an option ("--paper --no-pace" prints to a file
        // named --no-pace); false only when the arguments run out.
        auto next = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        // Help and version end the program at once with exit 0, without looking at the arguments
        // after them.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "kelt-sim " KELT_VERSION "\n";
            return 0;
        } else if (arg == "--pace") {
            options.pace = true;
        } else if (arg == "--no-pace") {
            options.pace = false;
        } else if (arg == "--baud") {
            if (!next())
                return Fail("--baud necesita un número");
            char* end = nullptr;
            long baud = std::strtol(value.c_str(), &end, 10);
            // strtol leaves end at the first unread character, so "9600x" or an empty value is
            // refused here, as is any value above 115200 or below 1.
            if (value.empty() || *end != '\0' || baud <= 0 || baud > 115200)
                return Fail("velocidad de línea inválida «" + value + "»");
            // A value in range but not one of the listed line speeds, such as 3000, is refused by
            // SpeedCode.
            if (!kelt::SpeedCode(static_cast<int>(baud)))
                return Fail("velocidad de línea no admitida: " + value +
                            " (1200, 2400, 4800, 9600, 19200, 38400, 57600 o 115200)");
            options.baud = static_cast<int>(baud);
        } else if (arg == "--device") {
            // Unlike --link and --paper, --device refuses an empty path, as in "--device=".
            if (!next() || value.empty())
                return Fail("--device necesita una ruta");
            options.devicePath = value;
        } else if (arg == "--link") {
            if (!next())
                return Fail("--link necesita una ruta");
            options.linkPath = value;
        } else if (arg == "--paper") {
            if (!next())
                return Fail("--paper necesita un archivo");
            options.paperPath = value;
        } else if (arg == "--fault") {
            if (!next())
                return Fail("--fault necesita una lista");
            std::string error;
            auto faults = kelt::ParseFaults(value, error);
            if (!faults)
                return Fail(error);
            // Repeated --fault options add up in the order given rather than replacing one
            // another; --refuse does the same below.
            options.faults.insert(options.faults.end(), faults->begin(), faults->end());
        } else if (arg == "--refuse") {
            if (!next())
                return Fail("--refuse necesita una lista");
            std::string error;
            auto refusals = kelt::ParseRefusals(value, error);
            if (!refusals)
                return Fail(error);
            options.refusals.insert(options.refusals.end(), refusals->begin(), refusals->end());
        } else if (arg == "--dip-switches") {
            if (!next())
                return Fail("--dip-switches necesita un número");
            options.dipSwitches = Word(value);
            // Word gives nullopt for anything it cannot read, and that also leaves the field
            // unset, which is what is tested here.
            if (!options.dipSwitches)
                return Fail("estado de dip-switches inválido «" + value + "» (de 0 a 0xFFFF)");
        } else if (kelt::IsStartStateOption(arg)) {
            if (!next())
                return Fail(arg + " necesita un valor");
            std::string error;
            // The start-state helpers recognise these option names, apply the value (possibly
            // setting startDocument) and supply their own error text.
            if (!kelt::ApplyStartStateOption(arg, value, options, startDocument, error))
                return Fail(error);
        } else {
            // An unknown argument prints the usage to standard error before the error line and
            // exits with 64.
            std::cerr << kUsage;
            return Fail("argumento desconocido «" + std::string(argv[i]) + "»");
        }
    }

    // The signals are taken by sigwait below, so every thread must block them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // The mask is set on the main thread before TSimulator is built or started, so threads created
    // later inherit it and a stop signal stays pending for sigwait instead of reaching another
    // thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);   // a reader of our output that went away is no reason to die

    kelt::TSimulator sim(options);
    // A start failure is an emulator fault rather than a usage error, so it exits with 1 and the
    // simulator's own error text.
    if (!sim.Start())
        return Fail(sim.LastError(), kExitBroken);
    // A start the printer's own state refuses was asked wrongly.
    if (std::string error; !kelt::OpenStartDocument(sim, startDocument, error)) {
        // The emulator is already running here, so it is stopped before exiting with the usage
        // code.
        sim.Stop();
        return Fail(error);
    }
    // The path goes out only after the start document is open, so a script waiting for this first
    // line finds the printer in its requested state; the flush matters when standard output is a
    // pipe that would otherwise hold the line in its buffer.
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    // Blocks until SIGINT, SIGTERM or SIGHUP arrives; which one is not used, and each leads to a
    // normal stop and exit 0.
    sigwait(&stopSignals, &signal);
    sim.Stop();
    return 0;
}
