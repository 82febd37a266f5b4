#include "printers/printer_failure.h"

#include <cstdio>

#include "control/mirra_host_control.h"
#include "printers/printer_worker.h"
#include "printers/printer_status.h"

namespace kelt {

namespace {

std::string Hex(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// What to check for this printer: its port is the entry's, so the advice
// names the entry, not a port number of the main window.
std::string Hint(TErrorType error, const TPrinterEntry& printer)
{
    const std::string speed = std::to_string(BitsPerSecond(printer.baud)) + " bit/s";
    switch (error) {
    case EFP_E_InvalidCom:
        return "el puerto " + printer.port + " no existe o no hay un puerto serie detrás: revise que el adaptador "
               "esté enchufado, o la dirección del servidor";
    case EFP_E_ComInUse:
        return "otro programa tiene abierto " + printer.port +
               " (un punto de venta, la ventana principal, otro kelt-cli), o su usuario no tiene permiso sobre él";
    case EFP_E_ReadTimeOut:
        return "no responde a " + speed + ": revise que esté encendida y el cable, o busque su velocidad";
    case EFP_E_NackReceived:
        return "rechaza los frames: ruido en la línea, otra velocidad que " + speed + " o el otro protocolo";
    case EFP_E_WriteError:
        return "no se pudo escribir en " + printer.port + ": revise que esté encendida y el cable";
    case EFP_E_ComClose:
        return "el puerto se cerró durante el comando: el adaptador o la conexión se cortó";
    default:
        return {};
    }
}

} // namespace

const char* OutcomeKey(TStepOutcome outcome)
{
    switch (outcome) {
    case TStepOutcome::Ok: return "ok";
    case TStepOutcome::Refused: return "refused";
    case TStepOutcome::Failed: return "failed";
    case TStepOutcome::Cancelled: return "cancelled";
    case TStepOutcome::Skipped: return "skipped";
    }
    return "failed";
}

const char* OutcomeText(TStepOutcome outcome)
{
    switch (outcome) {
    case TStepOutcome::Ok: return "correcto";
    case TStepOutcome::Refused: return "rechazado";
    case TStepOutcome::Failed: return "falló";
    case TStepOutcome::Cancelled: return "cancelado";
    case TStepOutcome::Skipped: return "no se hizo";
    }
    return "falló";
}

TStepFailure DescribeFailure(TPrinterSession& session, const std::string& text)
{
    TFPMirraHostControl& fp = session.FP();
    // A refusal in the middle of an operation (a logo block) ends it as a
    // process error: it is still the printer's refusal.
    const bool refused =
        fp.ReturnCode() != 0 && (fp.LastError() == EFP_Success || fp.LastError() == EFP_E_ProcessError);
    if (refused)
        return {TStepOutcome::Refused, "la impresora rechazó «" + fp.GetLastCommandMsg() + "»: " +
                                           Hex(fp.ReturnCode()) + " " + fp.GetReturnCodeMsg()};
    // The text's first paragraph is the component's message, or the cause
    // the line's device knew; what the workbench advises below it speaks of
    // its own port numbers, so the bench says its own for this printer.
    std::string message = text.substr(0, text.find("\n\n"));
    if (fp.LastLineFailure().Known())
        return {TStepOutcome::Failed, message};
    const std::string hint = Hint(fp.LastError(), session.Printer());
    if (!hint.empty())
        message += " — " + hint;
    return {TStepOutcome::Failed, message};
}

} // namespace kelt
