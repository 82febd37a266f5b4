// Asks the printer on a port for its status through the link and prints the
// decoded answer and the traffic log: the smallest complete use of the link.
//
//   status_demo [DEVICE] [LOGFILE]

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "link/comm_port_control.h"
#include "link/link_messages.h"
#include "link/log_file.h"
#include "link/operation_thread.h"
#include "platform/message_catalog.h"

using namespace kelt;

// Opens the port, starts the operation thread and runs one status command, with a message
// procedure that logs every link event; main returns 0 only if the printer answered.
int main(int argc, char** argv)
{
    const std::string device = argc > 1 ? argv[1] : "";
    const std::string logPath = argc > 2 ? argv[2] : "KELT_FP.log";
    SelectLanguage("es");

    auto window = std::make_shared<TMessageWindow>();
    TCommPortControl port(window);
    // With a device given, every port ordinal resolves to that path, so the Com1 passed to Open
    // below names it.
    if (!device.empty())
        port.SetDeviceResolver([device](TCommPort) { return device; });
    TLogFile log;
    log.SetFileName(logPath, false);
    log.Open();

    // A failure exits with the numeric TErrorType before any thread has started.
    if (TErrorType r = port.Open(Com1, br9600, protocol_Extended); r != EFP_Success) {
        std::cerr << "No se pudo abrir el puerto (error " << int(r) << ")\n";
        return 1;
    }
    log.LogText(Tr("Open port"));
    TOperationThread operations(window, port, &log);
    operations.Start();

    bool done = false, answered = false;
    uint16_t returnCode = 0, fiscal = 0, printer = 0;
    TFieldList extras;
    // The procedure captures these locals by reference: the wait loop below reads done and
    // answered after each dispatch.
    window->SetProcedure([&](uint32_t m) {
        switch (m) {
        case WM_FP_ACK: log.LogHandshake(true, true); break;
        case WM_FP_NACK: log.LogHandshake(true, false); break;
        case WM_FP_INTERMEDIATE: log.LogIntermediate(); break;
        case WM_FP_WRITE: log.LogOutFrame(port.GetWriteFrame()); break;
        case WM_FP_READ: log.LogInFrame(port.GetReadFrame()); break;
        case WM_FP_ACK_SENT: log.LogHandshake(false, true); break;
        case WM_FP_COMMAND_END:
            // GetFinalAnswer fills the three status words and the extra fields. False means no
            // usable answer, and the operation thread treats that as a comm error.
            answered = port.GetFinalAnswer(returnCode, fiscal, printer, extras);
            if (answered)
                operations.OnCommandAnswer(returnCode, fiscal, printer, extras);
            else
                operations.OnCommError();
            break;
        case WM_FP_WRITE_ERROR:
        case WM_FP_READ_ERROR:
            // Both errors are logged with their own text and then handled like a missing answer.
            log.LogText(Tr(m == WM_FP_WRITE_ERROR ? "Write error" : "Read error"));
            operations.OnCommError();
            break;
        case WM_FP_OPERATION_END:
        case WM_FP_OPERATION_ABORTED:
        case WM_FP_PORT_CLOSED:
        case WM_FP_SEND_ERROR:
            // Any of these four messages ends the operation and stops the wait loop.
            operations.EndOperation();
            done = true;
            break;
        default: break;
        }
    });

    operations.StartOperation(std::make_unique<TCommandOperation>(TFieldList{"x'0001'", "x'0000'"}));
    // The loop checks done and the ten-second deadline again after each DispatchOne call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline)
        window->DispatchOne(std::chrono::milliseconds(100));

    port.Close();
    // One more dispatch lets messages queued by Close reach the log before the log is closed.
    window->DispatchOne(std::chrono::milliseconds(500));
    log.LogText(Tr("Close port"));
    log.Close();

    if (answered) {
        std::printf("Estado de impresora: %04X\nEstado fiscal:       %04X\nCódigo de retorno:   %04X\n",
                    printer, fiscal, returnCode);
    } else {
        std::printf("La impresora no respondió.\n");
    }
    std::printf("\n--- %s ---\n", logPath.c_str());
    // The log is read back only after Close, so the printout includes the closing line.
    std::ifstream in(logPath);
    std::cout << in.rdbuf();
    return answered ? 0 : 1;
}
