// The host control in a program of one's own: opens the printer's port at
// the speed given, asks for the status and prints what it says. The smallest
// complete use of the C++ component; kelt.h is the way for other languages.
//
//   host_status PUERTO [VELOCIDAD] [REGISTRO]
//
// PUERTO: COM1..COM256 or USB on Windows (Com1..Com16, USB or a device path
// elsewhere); VELOCIDAD: the printer's speed in bit/s, 9600 unless given;
// REGISTRO: a traffic log to write. The user's stored link settings are read
// but never changed: SetLinkPair without persisting leaves them as they are.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "platform/console.h"
#include "platform/message_catalog.h"
#include "platform/port_name.h"

using namespace kelt;

namespace {

constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

int Run(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 4) {
        std::fprintf(stderr, "uso: host_status PUERTO [VELOCIDAD] [REGISTRO]\n");
        return 64;
    }
    const auto port = ParsePortName(args[1]);
    if (!port) {
        std::fprintf(stderr, "puerto desconocido: «%s» (use %s)\n", args[1].c_str(), PortNamesAccepted().c_str());
        return 64;
    }
    const std::string speedText = args.size() > 2 ? args[2] : "9600";
    int speed = -1;
    for (int i = 0; i < 8; ++i)
        if (speedText == std::to_string(kSpeeds[i]))
            speed = i;
    if (speed < 0) {
        std::fprintf(stderr, "velocidad desconocida: «%s» (use 1200 ... 115200)\n", speedText.c_str());
        return 64;
    }

    SelectLanguage("es");
    TFPMirraHostControl fp;  // the component in its own thread's hands
    fp.SetSyncMode(true);    // each command returns once the printer has answered
    fp.SetLinkPair(static_cast<TCommPort>(port->portOrdinal), static_cast<TBaudRate>(speed), false);
    if (!port->devicePath.empty())
        fp.Port().SetDeviceResolver([path = port->devicePath](TCommPort) { return path; });
    if (args.size() > 3) {
        fp.SetLogFile(args[3], false);
        fp.SetLogHostPort(true);
        if (!fp.LogHostPort()) {
            std::fprintf(stderr, "no se puede escribir el registro «%s»: revise la carpeta y sus permisos\n",
                         args[3].c_str());
            return 2;
        }
    }

    if (!fp.OpenPort() || !fp.CmdGetStatus()) {
        std::fprintf(stderr, "%s en %s a %s bit/s\n", fp.LastErrorMsg().c_str(), args[1].c_str(), speedText.c_str());
        return 2;
    }
    std::printf("Estado impresora: %04X\nEstado fiscal:    %04X\nCódigo de retorno: %04X (%s)\n", fp.PrinterStatus(),
                fp.FiscalStatus(), fp.ReturnCode(), fp.ReturnCodeMsg().c_str());
    std::printf("En línea: %s, tapa abierta: %s\n", fp.PrtOnline() ? "sí" : "no", fp.PrtCoverOpen() ? "sí" : "no");
    fp.ClosePort();
    return fp.ReturnCode() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    UseUtf8Console();
    try {
        return Run(Utf8Arguments(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 70;
    }
}
