/*
 * Builds the Spanish texts the C interface reports. Baud rates are mapped both ways by their
 * position in one table. A printer refusal names the last command and its return code in
 * hexadecimal. A link failure joins the device's own cause or the component's message, the port
 * with its settings, and advice chosen by the error type.
 */
#include "capi/capi_messages.h"

#include <cstdio>

#include "capi/capi_printer.h"
#include "procedures/line_failure_texts.h"

namespace kelt::capi {

namespace {

// BaudRateOf casts a match's position to TBaudRate and BitsPerSecond indexes by it, so the two
// agree only while the enum follows this order; 9600 sits at index 3 and comes back as 9600.
constexpr int kBitsPerSecond[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

std::string Hex4(unsigned value)
{
    char text[8];
    // Masked to 16 bits, so 0x1A2B3C prints as 0x2B3C; eight bytes hold the six characters and the
    // terminator.
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
    return text;
}

// What to check for each way the link fails.
std::string Advice(TErrorType error, TProtocolType protocol)
{
    switch (error) {
    case EFP_E_ComInUse:
        return "otro programa tiene el puerto abierto; ciérrelo (el banco de trabajo, otra caja) o use otro puerto";
    case EFP_E_InvalidCom:
        return "el puerto no existe o no tiene un dispositivo detrás; revise su nombre y que el cable o el "
               "adaptador USB estén conectados";
    case EFP_E_ComAlreadyOpen:
        return "el puerto ya está abierto; ciérrelo con kelt_close_port antes de abrirlo de nuevo";
    case EFP_E_ComAlreadyClose:
        return "el puerto ya estaba cerrado";
    case EFP_E_ComClose:
        return "el puerto no está abierto; ábralo con kelt_open_port";
    case EFP_E_ReadTimeOut:
        return "la impresora no responde; revise que esté encendida, el cable, la velocidad y el protocolo";
    case EFP_E_NackReceived:
        return "la impresora rechazó el frame (NAK); revise la velocidad, el protocolo y el cable";
    case EFP_E_WriteError:
        return "no se pudo escribir en el puerto; revise que la impresora esté encendida y el cable";
    case EFP_E_InvalidDataInField:
        return protocol == protocol_Compatible
                   ? "el comando no admite ese valor, o no se puede armar en el protocolo compatible"
                   : "el comando no admite ese valor";
    case EFP_E_MaxDataLengthReached:
        return "los campos del comando superan los 2048 bytes que admite la impresora";
    case EFP_E_OperationInProgress:
        return "hay otra operación en curso en esta impresora";
    case EFP_E_OpenFileError:
        return "no se pudo leer o escribir el archivo; revise la ruta, la carpeta y sus permisos, y que el "
               "archivo sea del tipo que se espera";
    case EFP_E_ProcessError:
        return "la operación de varios pasos se detuvo; revise el estado de la impresora";
    // Other errors get no advice, and LinkFailureMessage then adds no colon.
    default:
        return {};
    }
}

} // namespace

std::optional<TBaudRate> BaudRateOf(int bitsPerSecond)
{
    for (int i = 0; i < static_cast<int>(std::size(kBitsPerSecond)); ++i)
        if (kBitsPerSecond[i] == bitsPerSecond)
            return static_cast<TBaudRate>(i);
    return std::nullopt;
}

int BitsPerSecond(TBaudRate rate)
{
    // There is no bounds check, so rate must be one of the table's eight positions.
    return kBitsPerSecond[rate];
}

std::string BaudRateRefusal(int bitsPerSecond)
{
    return "velocidad desconocida: " + std::to_string(bitsPerSecond) +
           " (use 1200, 2400, 4800, 9600, 19200, 38400, 57600 o 115200)";
}

std::string RefusalMessage(const TFPCustomControl& fp)
{
    return "La impresora rechazó «" + fp.GetLastCommandMsg() + "» (" + Hex4(fp.GetLastCommand()) + "): " +
           Hex4(fp.ReturnCode()) + " " + fp.GetReturnCodeMsg();
}

std::string LinkFailureMessage(kelt_printer& printer)
{
    TFPCustomControl& fp = printer.fp;
    // Where the line's device could tell why it failed, that cause heads the
    // message in place of the component's generic one.
    std::string device = fp.Port().DevicePath();
    // Without a device path from the port, the handle's portText names the device for the failure
    // text.
    if (device.empty())
        device = printer.portText;
    const std::string headline = LineFailureText(fp.LastLineFailure(), device).headline;
    std::string text = headline.empty() ? fp.GetLastErrorMsg() : headline;
    // The port and its settings are added only when portText is set, for example " en COM3 (9600
    // bit/s, protocolo extendido)".
    if (!printer.portText.empty())
        text += " en " + printer.portText + " (" + std::to_string(BitsPerSecond(fp.BaudRate())) +
                " bit/s, protocolo " + (fp.ProtocolType() == protocol_Compatible ? "compatible" : "extendido") + ")";
    const std::string advice = Advice(fp.LastError(), fp.ProtocolType());
    if (!advice.empty())
        text += ": " + advice;
    return text;
}

} // namespace kelt::capi
