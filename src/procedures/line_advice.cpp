/*
 * Builds the technician's advice for a failed line in two parts. The first line names the device
 * path tried, adding the port and speed when that path is the port's own. Below it comes a
 * bulleted list of likely causes. Causes come first from the device-reported failure's texts, and
 * only when those give none does the error code choose them, probing the device where one error
 * can have two explanations. The shorter overloads fill in the port's own path and a default
 * failure.
 */
#include "procedures/line_advice.h"

#include <array>
#include <vector>

#include "platform/device_access.h"
#include "platform/device_names.h"
#include "procedures/settings_places.h"
#include "procedures/line_failure_texts.h"

namespace kelt {

namespace {

std::string PortCaption(TCommPort port)
{
    // The COM caption is the enum value plus one, so value 0 reads "COM 1".
    return port == USB ? std::string("USB") : "COM " + std::to_string(static_cast<int>(port) + 1);
}

std::string BaudCaption(TBaudRate baud)
{
    static constexpr std::array<int, 8> kRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const auto index = static_cast<size_t>(baud);
    // Index 3, for example, gives "9600 bit/s", and a value past the eight rates gives an empty
    // caption.
    return index < kRates.size() ? std::to_string(kRates[index]) + " bit/s" : std::string();
}

std::string List(const std::vector<std::string>& causes)
{
    std::string text = "Causas probables:";
    for (const std::string& cause : causes)
        text += "\n• " + cause;
    return text;
}

const char* const kOff = "la impresora está apagada o desenchufada";
const char* const kCable = "el cable está suelto, cortado o no es el de la impresora";
const char* const kWrongPort = "la impresora está en otro puerto (" KELT_PORT_SETTING ")";
const char* const kWrongSpeed =
    "la velocidad no es la de la impresora (" KELT_PORT_SEARCH ")";

} // namespace

std::string PortDevicePath(TCommPort port)
{
    return DevicePathForPort(static_cast<int>(port));
}

std::string LineFailureAdvice(TErrorType error, TCommPort port, TBaudRate baud)
{
    return LineFailureAdvice(error, port, baud, PortDevicePath(port));
}

std::string LineFailureAdvice(TErrorType error, TCommPort port, TBaudRate baud, const std::string& devicePath)
{
    // With a default-constructed failure, the error code chooses the causes unless the failure
    // table has a row for that default fault.
    return LineFailureAdvice(error, port, baud, devicePath, {});
}

std::string LineFailureAdvice(TErrorType error, TCommPort port, TBaudRate baud, const std::string& devicePath,
                              const TLineFailure& failure)
{
    const std::string& path = devicePath;
    // A device given by its path is not the port's: naming the port would
    // send the technician to the wrong one.
    const bool portsOwn = path == PortDevicePath(port);
    std::string device = "Dispositivo: ";
    if (path.empty())
        device += port == USB ? KELT_NO_USB_DEVICE : "ninguno";
    else
        device += path;
    // When the given path and the port's own are both empty, they still match and the port is
    // named. Example: the first COM port at baud index 3 on its own path reads "Dispositivo:
    // <path> (COM 1, 9600 bit/s)". USB never shows a speed.
    if (portsOwn) {
        device += " (" + PortCaption(port);
        if (port != USB)
            device += ", " + BaudCaption(baud);
        device += ")";
    } else if (port != USB) {
        device += " (" + BaudCaption(baud) + ")";
    }

    // Causes the device itself explained take precedence, and the error switch below runs only
    // when there are none.
    std::vector<std::string> causes = LineFailureText(failure, path).causes;
    if (!causes.empty())
        return device + "\n" + List(causes);
    switch (error) {
    case EFP_E_InvalidCom:
        // Any probe result other than Missing is treated as a device that exists.
        if (ProbeDeviceAccess(path) == TDeviceAccess::Missing)
            causes = {"el dispositivo no existe: el adaptador USB no está enchufado o el puerto elegido no es el "
                      "de la impresora (" KELT_PORT_SETTING ")",
                      KELT_ADAPTER_MAPPING};
        else
            causes = {"el dispositivo existe pero no hay un puerto serie detrás de él",
                      kWrongPort};
        break;
    case EFP_E_ComInUse:
        // Any probe result other than Denied is read as the port being held by another program.
        if (ProbeDeviceAccess(path) == TDeviceAccess::Denied)
            causes = {"su usuario no tiene permiso sobre el dispositivo: agréguelo al grupo dialout "
                      "(sudo adduser $USER dialout) y vuelva a iniciar la sesión"};
        else
            causes = {"otro programa tiene abierto el puerto: ciérrelo y vuelva a intentar"};
        break;
    case EFP_E_ReadTimeOut:
        causes = {kOff, kCable, kWrongSpeed, kWrongPort};
        break;
    case EFP_E_WriteError:
        causes = {kOff, kCable, kWrongPort};
        break;
    case EFP_E_NackReceived:
        causes = {"ruido en la línea o un cable dañado", kWrongSpeed,
                  "el protocolo no es el de la impresora (" KELT_PROTOCOL_SETTING ")"};
        break;
    case EFP_E_ComClose:
        causes = {"el puerto se cerró durante el comando: el adaptador USB pudo haberse desenchufado", kCable};
        break;
    default:
        // Errors not listed get no advice at all, not even the device line.
        return {};
    }
    return device + "\n" + List(causes);
}

} // namespace kelt
