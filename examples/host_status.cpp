// The host control in a program of one's own: opens the printer's port with
// the settings kept for this user, asks for the status and prints what it
// says. The smallest complete use of the component.
//
//   host_status [COM1..COM16|USB] [LOGFILE]

#include <cstdio>
#include <string>

#include "control/mirra_host_control.h"
#include "platform/message_catalog.h"

using namespace kelt;

int main(int argc, char** argv)
{
    SelectLanguage("es");
    TFPMirraHostControl fp;  // link settings from the user's store
    fp.SetSyncMode(true);    // each command returns once the printer has answered

    if (argc > 1) {
        const std::string port = argv[1];
        if (port == "USB" || port == "usb")
            fp.SetCommPort(USB);
        else if (port.size() > 3 && (port.compare(0, 3, "COM") == 0 || port.compare(0, 3, "com") == 0))
            fp.SetCommPort(static_cast<TCommPort>(std::stoi(port.substr(3)) - 1));
    }
    if (argc > 2) {
        fp.SetLogFile(argv[2], false);
        fp.SetLogHostPort(true);
    }

    if (!fp.OpenPort()) {
        std::fprintf(stderr, "%s\n", fp.LastErrorMsg().c_str());
        return 2;
    }
    if (!fp.CmdGetStatus()) {
        std::fprintf(stderr, "%s\n", fp.LastErrorMsg().c_str());
        return 2;
    }
    std::printf("Estado impresora: %04X\nEstado fiscal:    %04X\nCódigo de retorno: %u (%s)\n", fp.PrinterStatus(),
                fp.FiscalStatus(), fp.ReturnCode(), fp.ReturnCodeMsg().c_str());
    std::printf("En línea: %s, tapa abierta: %s\n", fp.PrtOnline() ? "sí" : "no", fp.PrtCoverOpen() ? "sí" : "no");
    fp.ClosePort();
    return fp.ReturnCode() == 0 ? 0 : 1;
}
