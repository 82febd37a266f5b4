/*
 * Maps a device-reported line fault to the technician's Spanish headline and causes through a
 * fixed table. The lookup finds the row with the matching fault, fills the headline's {device} and
 * {detail} marks, and copies that row's causes. A fault with no row yields an empty headline and
 * no causes. The line advice reads that as leaving the component's message and the error's own
 * causes in place.
 */
#include "procedures/line_failure_texts.h"

#include <array>
#include <initializer_list>

#include "procedures/settings_places.h"

namespace kelt {

namespace {

// {device}: the device or address tried; {detail}: what the device knew.
struct Row {
    // Compared with TLineFailure::fault, and the rows are scanned in table order.
    TLineFault fault;
    // May contain {device} and {detail}. A headline with neither is used exactly as written.
    const char* headline;
    // Copied into the result in this order, which is the order the bullets appear in.
    std::initializer_list<const char*> causes;
};

// Shared by several network rows so the wording stays the same in each.
const char* const kFirewall = "un cortafuegos en ese PC o en la red impide la conexión";
// Closes the cause lists of the TLS rows that concern the certificate and key files.
const char* const kTlsFilesPage =
    "los archivos TLS del puerto se eligen en Herramientas > Configurar IF, página Puertos";

// Rows fall in groups: local serial devices, network connections, TLS set-up, RFC 2217 line
// settings, and losses during use. Most server headlines use {detail}, which falls back to the
// device when the failure carries no detail.
const std::array kRows{
    Row{TLineFault::DeviceMissing, "El dispositivo {device} no existe",
        {"el adaptador USB no está enchufado o el puerto elegido no es el de la impresora "
         "(" KELT_PORT_SETTING ")",
         KELT_ADAPTER_MAPPING}},
    Row{TLineFault::NotASerialPort, "{device} no es un puerto serie: no hay una UART detrás",
        {"la impresora está en otro puerto (" KELT_PORT_SETTING ")"}},
    Row{TLineFault::DeviceBusy, "Otro programa tiene abierto {device}",
        {"ciérrelo (otro banco de trabajo, un programa de punto de venta, una terminal) y vuelva a intentar"}},
    Row{TLineFault::AccessDenied, "Su usuario no tiene permiso para abrir {device}",
        {"agregue su usuario al grupo dialout (sudo adduser $USER dialout) y vuelva a iniciar la sesión"}},

    Row{TLineFault::NameNotResolved, "No se encuentra el servidor {detail}: su nombre no se resuelve",
        {"el nombre está mal escrito",
         "este equipo no tiene red o no llega a su servidor de nombres: pruebe con la dirección IP del PC"}},
    Row{TLineFault::ConnectionRefused, "El servidor {detail} rechazó la conexión: nada atiende en ese puerto",
        {"ser2net no está en marcha en ese PC (sudo systemctl start ser2net)",
         "el puerto no es el de la conexión en /etc/ser2net/ser2net.yaml", kFirewall}},
    Row{TLineFault::HostUnreachable, "No se llega al servidor {detail}",
        {"el PC está apagado o fuera de la red", "la dirección es incorrecta", kFirewall}},
    Row{TLineFault::ConnectTimedOut, "El servidor {detail} no respondió a la conexión",
        {"el PC está apagado o fuera de la red", kFirewall, "la dirección o el puerto son incorrectos"}},
    Row{TLineFault::ServerClosed, "El servidor {detail} aceptó la conexión y la cerró",
        {"otro cliente tiene la impresora: ser2net atiende a uno por vez",
         "el servidor no acepta nuestro certificado"}},

    Row{TLineFault::TlsFilesUnusable, "No se pueden usar los archivos TLS del puerto: {detail}",
        {kTlsFilesPage}},
    Row{TLineFault::TlsKeyMismatch, "La clave privada no corresponde al certificado: {detail}",
        {"el certificado y la clave deben ser del mismo par", kTlsFilesPage}},
    Row{TLineFault::TlsKeyEncrypted, "La clave privada {detail} está protegida con contraseña",
        {"la clave debe estar en un archivo PEM sin contraseña "
         "(openssl pkey -in clave.key -out clave-abierta.key la guarda sin ella)",
         kTlsFilesPage}},
    Row{TLineFault::TlsServerNotTrusted, "El certificado del servidor {device} {detail}",
        {"el certificado del servidor debe estar vigente, firmado por la CA elegida y nombrar la dirección "
         "escrita",
         kTlsFilesPage}},
    Row{TLineFault::TlsClientRefused, "El servidor {device} no aceptó nuestro certificado: {detail}",
        {"ser2net busca la CA del certificado del técnico en <authdir>/<nombre del certificado>/allowed_certs",
         kTlsFilesPage}},
    Row{TLineFault::TlsHandshakeStalled, "El servidor {detail} no completó el saludo TLS",
        {"ese puerto no usa TLS: pruebe rfc2217:// o tcp://", "la red pierde paquetes o el servidor está sobrecargado"}},
    Row{TLineFault::TlsHandshakeFailed, "Falló el saludo TLS con el servidor {device}: {detail}",
        {"ese puerto no usa TLS: pruebe rfc2217:// o tcp://"}},

    Row{TLineFault::LineSettingsUnconfirmed, "El servidor {device} {detail}",
        {"ese puerto de ser2net no usa RFC 2217 (telnet(rfc2217) en ser2net.yaml): pruebe tcp://",
         "el puerto no es el de la impresora"}},
    Row{TLineFault::SpeedNotConfirmed, "El servidor {device} puso la línea a otra velocidad: {detail}",
        {"el adaptador serie del servidor no admite esa velocidad: elija otra (Herramientas > Configurar IF)"}},
    Row{TLineFault::ServerFlooding, "El servidor {detail} envía datos sin pausa",
        {"ese puerto no es el de la impresora", "en ese puerto atiende otro servicio, no ser2net"}},

    Row{TLineFault::ConnectionLost, "Se perdió la conexión con el servidor {detail}",
        {"el PC del servidor se apagó o salió de la red", "ser2net se detuvo o se reinició", kFirewall}},
    Row{TLineFault::DeviceUnplugged, "Se desconectó el dispositivo {device}",
        {"el cable USB o el adaptador se desenchufó"}},
    Row{TLineFault::NotReady, "La impresora no indica que está lista (DSR)",
        {"el cable no tiene el hilo de DSR (un cable de tres hilos)", "la impresora está apagada"}},
};

void ReplaceAll(std::string& text, const std::string& mark, const std::string& value)
{
    // The next search starts after the inserted value, so a value that itself contains the mark is
    // not expanded again and the loop ends. Example: replacing "{device}" with "X" in "a {device}
    // b {device}" yields "a X b X" after two passes.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

} // namespace

TLineFailureText LineFailureText(const TLineFailure& failure, const std::string& device)
{
    TLineFailureText text;
    for (const Row& row : kRows) {
        if (row.fault != failure.fault)
            continue;
        text.headline = row.headline;
        // {device} is filled before {detail}, each with all its occurrences.
        ReplaceAll(text.headline, "{device}", device);
        // Example: with device "X" and an empty detail, "El servidor {detail} rechazó..." becomes
        // "El servidor X rechazó...".
        ReplaceAll(text.headline, "{detail}", failure.detail.empty() ? device : failure.detail);
        for (const char* cause : row.causes)
            text.causes.emplace_back(cause);
    }
    return text;
}

} // namespace kelt
