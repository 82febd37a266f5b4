/*
 * Builds one command-line run around a printer control. The constructor checks the port, speed and
 * protocol options, points the control at a private copy of the user store, applies the overrides
 * and TLS files, and routes the control's waits through Pump. Run executes the caller's work and
 * turns each way it ends (EInterrupted, EProcedureError, ECliError, or a Ctrl+C noticed after the
 * work returns) into an exit code through FailedProcedure, Fail or EndInterrupted. Each of those
 * writes a stderr message and one JSON record carrying AddAnswer's return code and status words.
 * Pump moves phase_ from Working to Unwinding, EndInterrupted moves it to CleaningUp, and the
 * destructor closes the port and deletes the temporary store folder.
 */
#include "cli/cli_session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "cli/cli_errors.h"
#include "cli/link_settings.h"
#include "control/message_table.h"
#include "control/mirra_host_control.h"
#include "platform/device_names.h"
#include "platform/message_catalog.h"
#include "platform/network_address.h"
#include "platform/port_name.h"
#include "platform/tls_files.h"
#include "platform/user_store.h"
#include "platform/utf8_path.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_cancel.h"
#include "procedures/procedure_error.h"
#include "traffic/traffic_frame.h"

namespace kelt {

// Atomic because the interrupt watch reads it from its own thread. It is set once the control's
// window exists and is cleared first in the destructor, so it never points at a destroyed window.
std::atomic<TMessageWindow*> gWakeWindow{nullptr};

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// LinkHint appends this to the port text for EFP_E_ComInUse, and the advice differs by platform.
constexpr const char* kInUseHint = ": el puerto está en uso; cierre el programa que lo tenga abierto (otra caja, un "
                                   "terminal serie)";
#else
constexpr const char* kInUseHint = ": el puerto está en uso; cierre el banco de trabajo u otro programa que lo tenga "
                                   "abierto";
#endif

// The component keeps its link settings in the per-user store and saves every
// change there. A run of the command line reads the workbench's settings but
// must not change them, so the component gets a copy of the store.
std::string CopyOfTheStore()
{
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec)
        throw ECliError(kExitUsage, "no se encontró una carpeta temporal");
    std::random_device random;
    fs::path folder;
    // Up to 100 random folder names are tried. create_directory returns false when the name
    // already exists, so a clash moves on to the next attempt, and a path still empty after all
    // tries means no folder could be made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        folder = temporary / ("kelt-cli-" + std::to_string(random()));
        if (fs::create_directory(folder, ec))
            break;
        folder.clear();
    }
    if (folder.empty())
        throw ECliError(kExitUsage, "no se pudo crear una carpeta temporal en " + PathUtf8(temporary));
    // The store file lives inside the folder, and the folder path is what gets returned, so the
    // destructor can remove the whole folder.
    const std::string copy = PathUtf8(folder / "registry.ini");
    TUserStore stored(TUserStore::DefaultPath());
    TUserStore own(copy);
    // When the user's store cannot be loaded, the copy is still saved, just without any of the
    // workbench's keys.
    if (stored.Load()) {
        own.CopyKeys(stored, {TFPCustomControl::DefaultRegistryKey, kDevicesStoreKey});
        // The legacy key is copied only when it is set (non-null).
        if (kLegacyDevicesStoreKey)
            own.CopyKeys(stored, {kLegacyDevicesStoreKey});
        // A port on a TLS server needs its files as much as its address.
        SetStoredTlsMap(own, StoredTlsMap(stored));
    }
    own.Save();
    return PathUtf8(folder);
}

// TLS files on a port that is not a TLS one would be ignored, and the
// technician would believe a link protected that travels in the clear.
void RefusePlainPortForTls(const TLinkOptions& options, const std::string& givenPath, TCommPort port)
{
    // With no path on the command line, the device is the one the chosen or stored port resolves
    // to. Only an address that parses as TLS lets the options through.
    const std::string device = givenPath.empty() ? DevicePathForPort(port) : givenPath;
    const std::optional<TNetworkAddress> address = ParseNetworkAddress(device);
    if (address && address->tls)
        return;
    std::string given;
    // Builds a comma-separated list of only the TLS options actually given; for example, --tls-ca
    // with --tls-key yields "--tls-ca, --tls-key".
    for (const auto& [name, value] : {std::pair{"--tls-ca", &options.tlsCa}, std::pair{"--tls-cert", &options.tlsCert},
                                      std::pair{"--tls-key", &options.tlsKey}})
        if (!value->empty())
            given += std::string(given.empty() ? "" : ", ") + name;
    // A stored port is named by its port name with its device in parentheses, while a given path
    // is quoted as typed.
    std::string where = givenPath.empty() ? kelt::PortName(port) : "«" + device + "»";
    if (givenPath.empty() && !device.empty())
        where += " (" + device + ")";
    // Any network address that reaches this point is not TLS, and anything that does not parse as
    // an address is reported as a serial port.
    const std::string kind = address ? "un puerto de red sin cifrar" : "un puerto serie";
    throw ECliError(kExitUsage, given + ": sólo para puertos TLS (rfc2217+tls:// o tls://), y " + where + " es " +
                                    kind + ": la conexión no iría protegida. Use una dirección rfc2217+tls:// o "
                                    "tls://, o quite las opciones TLS");
}

} // namespace

TCliSession::TCliSession(const TLinkOptions& options, TCliOutput& output, TInterruptWatch& watch)
    : output_(output), watch_(watch)
{
    std::optional<TPortChoice> port;
    // Each option is parsed only when given, so an empty one keeps the value from the copied
    // store. An unreadable one stops the run before the temporary store is made.
    if (!options.port.empty() && !(port = ParsePort(options.port)))
        throw ECliError(kExitUsage, "puerto desconocido: «" + options.port + "» (use " + PortNamesAccepted() + ")");
    std::optional<TBaudRate> baud;
    if (!options.baud.empty() && !(baud = ParseBaudRate(options.baud)))
        throw ECliError(kExitUsage, "velocidad desconocida: «" + options.baud +
                                        "» (use 1200, 2400, 4800, 9600, 19200, 38400, 57600 o 115200)");
    std::optional<TProtocolType> protocol;
    if (!options.protocol.empty() && !(protocol = ParseProtocol(options.protocol)))
        throw ECliError(kExitUsage, "protocolo desconocido: «" + options.protocol + "» (use extended o compatible)");

    // The control reads and saves only this copy, so settings it writes during the run never reach
    // the workbench's store.
    storeDir_ = CopyOfTheStore();
    fp_ = std::make_unique<TFPMirraHostControl>(storeDir_ + "/registry.ini");
    fp_->SetSyncMode(true);
    fp_->SetCutPaper(true);
    fp_->SetPrtHdsTrs(true);
    if (port) {
        fp_->SetCommPort(port->port);
        // A device path given on the command line replaces whatever device any port number would
        // resolve to.
        if (!port->devicePath.empty())
            fp_->Port().SetDeviceResolver([path = port->devicePath](TCommPort) { return path; });
    }
    if (baud)
        fp_->SetBaudRate(*baud);
    if (protocol)
        fp_->SetProtocolType(*protocol);
    // TLS options are checked only after the port and stored settings are applied, so the check
    // sees the port this run will actually use.
    if (!options.tlsCa.empty() || !options.tlsCert.empty() || !options.tlsKey.empty()) {
        RefusePlainPortForTls(options, port ? port->devicePath : std::string(), fp_->CommPort());
        for (const std::string* file : {&options.tlsCa, &options.tlsCert, &options.tlsKey})
            if (!file->empty() && !std::ifstream(Utf8Path(*file)).good())
                throw ECliError(kExitUsage, "no se puede leer el archivo «" + *file + "»");
        // The options are copied so the resolver owns its strings rather than referring to the
        // caller's options.
        TLinkOptions given = options;
        // The new resolver starts from the resolver already in place (the stored files for the
        // port) and replaces only the files given. For example, --tls-ca alone keeps the stored
        // certificate and key.
        fp_->Port().SetTlsResolver([given, stored = fp_->Port().TlsFiles()](TCommPort port) {
            TTlsFiles files = stored(port);
            if (!given.tlsCa.empty()) files.caFile = given.tlsCa;
            if (!given.tlsCert.empty()) files.certFile = given.tlsCert;
            if (!given.tlsKey.empty()) files.keyFile = given.tlsKey;
            return files;
        });
    }
    // pathGiven_ decides how PortName and PortText name the port. devicePath_ is fixed here and
    // not recomputed if the control's port changes later.
    pathGiven_ = port && !port->devicePath.empty();
    devicePath_ = pathGiven_ ? port->devicePath : DevicePathForPort(fp_->CommPort());

    // From here on, every wait in the control runs through Pump, which is where Ctrl+C is noticed.
    fp_->SetMessagePump([this] { Pump(); });
    gWakeWindow = fp_->Window().get();

    // The log is opened now, so an unwritable path fails as a usage error before any printer
    // traffic. LogHostPort reading back false after being set means the file could not be opened.
    if (!options.logFile.empty()) {
        fp_->SetLogFile(options.logFile, false);
        fp_->SetLogHostPort(true);
        if (!fp_->LogHostPort())
            throw ECliError(kExitUsage, "no se puede escribir el registro de tráfico «" + options.logFile +
                                            "»: revise la carpeta y sus permisos");
    }

    // The steps are built last, over the fully configured control.
    steps_ = std::make_unique<TPrinterSteps>(*fp_);
}

TCliSession::~TCliSession()
{
    // Cleared before the control is destroyed, so the watch thread cannot wake a window that is
    // being torn down.
    gWakeWindow = nullptr;
    if (fp_ && fp_->State() != EFP_S_Close)
        fp_->ClosePort();
    // The steps are released before the control they were built over.
    steps_.reset();
    fp_.reset();
    // Any error while removing the temporary store folder is ignored, so the destructor never
    // throws for it.
    std::error_code ec;
    fs::remove_all(Utf8Path(storeDir_), ec);
}

TCommPort TCliSession::Port() const { return fp_->CommPort(); }
TBaudRate TCliSession::Baud() const { return fp_->BaudRate(); }
TProtocolType TCliSession::Protocol() const { return fp_->ProtocolType(); }
std::string TCliSession::DevicePath() const { return devicePath_; }

std::string TCliSession::PortName() const
{
    return pathGiven_ ? devicePath_ : kelt::PortName(fp_->CommPort());
}

std::string TCliSession::PortText() const
{
    if (pathGiven_ || devicePath_.empty())
        return PortName();
    return PortName() + " (" + devicePath_ + ")";
}

// Every wait for the printer passes here. The first turn after Ctrl+C lets
// the exchange on the line finish, stops the operation and unwinds the work.
void TCliSession::Pump()
{
    // With a procedure cancel in use, the first Ctrl+C only requests it once and the wait goes on,
    // letting the procedure stop at its own point. cancelling_ keeps a pump re-entered from inside
    // Request or CancelOperation from acting a second time.
    if (phase_ == TPhase::Working && cancel_ && watch_.Interrupted() && !cancel_->Requested() && !cancelling_) {
        cancelling_ = true;
        cancel_->Request();
        cancelling_ = false;
    }
    // Without a cancel, and when the work does not watch interrupts itself, the pump cancels the
    // control's operation and throws EInterrupted to unwind the work. Because phase_ leaves
    // Working, later pumps during unwinding and cleanup only dispatch messages.
    if (phase_ == TPhase::Working && !workWatches_ && !cancel_ && watch_.Interrupted() && !cancelling_) {
        cancelling_ = true;
        fp_->CancelOperation();
        cancelling_ = false;
        phase_ = TPhase::Unwinding;
        throw EInterrupted();
    }
    // The 250 ms limit bounds each turn's wait, so the interrupt checks above run again soon after
    // a wake or a timeout.
    fp_->Window()->DispatchOne(std::chrono::milliseconds(250));
}

std::string TCliSession::LinkHint() const
{
    const std::string where = PortText();
    // A network server's cause: what to look at among the options, not the
    // local device's advice.
    switch (fp_->LastLineFailure().fault) {
    case TLineFault::NameNotResolved:
    case TLineFault::ConnectionRefused:
    case TLineFault::HostUnreachable:
    case TLineFault::ConnectTimedOut:
    case TLineFault::ServerClosed:
    case TLineFault::ServerFlooding:
    case TLineFault::ConnectionLost:
        return where + ": revise la dirección y el puerto del servidor (--port)";
    case TLineFault::TlsFilesUnusable:
    case TLineFault::TlsKeyMismatch:
    case TLineFault::TlsKeyEncrypted:
    case TLineFault::TlsServerNotTrusted:
    case TLineFault::TlsClientRefused:
        return where + ": revise los archivos TLS (--tls-ca, --tls-cert, --tls-key, o los guardados para el puerto)";
    case TLineFault::TlsHandshakeStalled:
    case TLineFault::TlsHandshakeFailed:
        return where + ": revise que ese puerto del servidor use TLS (--port)";
    case TLineFault::LineSettingsUnconfirmed:
        return where + ": revise que ese puerto del servidor use RFC 2217 (--port)";
    case TLineFault::SpeedNotConfirmed:
        return where + ": pruebe otra velocidad (--baud)";
    default:
        break;
    }
    // Line faults are checked first; the control's last error is used only when no listed fault
    // applies. The speed and protocol are named for the timeout and catch-all cases.
    const std::string speed = std::to_string(BaudRateValue(Baud())) + " bit/s, protocolo " + ProtocolName(Protocol());
    switch (fp_->LastError()) {
    case EFP_E_InvalidCom:
        return where + ": el puerto no existe o no responde; revise el nombre del puerto (--port) y que el cable "
                       "o el adaptador USB estén conectados";
    case EFP_E_ComInUse:
        return where + kInUseHint;
    case EFP_E_ReadTimeOut:
        return where + ": la impresora no responde (" + speed +
               "); revise que esté encendida, el cable, la velocidad (--baud) y el protocolo (--protocol)";
    case EFP_E_NackReceived:
        return where + ": la impresora rechazó el frame (NAK); revise la velocidad (--baud), el protocolo "
                       "(--protocol) y el cable";
    case EFP_E_WriteError:
        return where + ": no se pudo escribir en el puerto; revise que la impresora esté encendida y el cable";
    // These mean the command could not be built from its fields, not that the link failed.
    case EFP_E_InvalidDataInField:
    case EFP_E_MaxDataLengthReached:
        return where + ": el comando no se puede armar con esos campos en el protocolo " + ProtocolName(Protocol());
    default:
        return where + ": revise la conexión con la impresora (" + speed + ")";
    }
}

void TCliSession::AddAnswer(nlohmann::json& record) const
{
    record["return_code"] = WordText(fp_->ReturnCode());
    record["return_text"] = fp_->GetReturnCodeMsg();
    record["printer_status"] = WordText(fp_->PrinterStatus());
    record["fiscal_status"] = WordText(fp_->FiscalStatus());
}

void TCliSession::Result(nlohmann::json record)
{
    record["ok"] = true;
    AddAnswer(record);
    output_.Record(record);
}

std::optional<std::string> TCliSession::DocumentNumber() const
{
    if (fp_->GetExtraFieldsCount() < 1)
        return std::nullopt;
    const std::string& first = fp_->ExtraFields()[0];
    // Only an all-digit first field counts: "00001234" is returned as written, while "" or "12A"
    // gives nothing.
    if (first.empty() || !std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return first;
}

int TCliSession::Fail(int exitCode, const std::string& text, const std::string& kind)
{
    output_.Error(text);
    // Every failure record names the port and device, so a script can tell which link failed.
    nlohmann::json record{{"ok", false}, {"error", kind}, {"message", text}, {"exit_code", exitCode},
                          {"port", PortName()}, {"device", devicePath_}};
    // Why the line failed, for a script to tell the causes apart.
    if (kind == "link" && fp_->LastLineFailure().Known())
        record["line_fault"] = LineFaultName(fp_->LastLineFailure().fault);
    AddAnswer(record);
    output_.Record(record);
    return exitCode;
}

int TCliSession::FailedProcedure(const std::string& text)
{
    // A refusal in the middle of an operation (a logo block, an audit page)
    // ends it as a process error: it is still the printer's refusal.
    const bool refused = fp_->ReturnCode() != 0 &&
                         (fp_->LastError() == EFP_Success || fp_->LastError() == EFP_E_ProcessError);
    // A nonzero return code with no transport error, or only a process error, means the printer
    // answered and refused. That exits with kExitRefused and names the refused command.
    if (refused) {
        const std::string refusal = "la impresora rechazó «" + fp_->GetLastCommandMsg() + "» en " + PortText() + ": " +
                                    WordText(fp_->ReturnCode()) + " " + fp_->GetReturnCodeMsg();
        output_.Error(refusal);
        nlohmann::json record{{"ok", false},
                              {"error", "refused"},
                              {"message", refusal},
                              {"exit_code", kExitRefused},
                              {"command", WordText(fp_->LastCommand())},
                              {"command_name", fp_->GetLastCommandMsg()},
                              {"port", PortName()},
                              {"device", devicePath_}};
        AddAnswer(record);
        output_.Record(record);
        return kExitRefused;
    }
    // Otherwise a field error becomes a usage failure and anything else a link failure, each with
    // LinkHint's advice appended.
    const int code = fp_->LastError() == EFP_E_InvalidDataInField || fp_->LastError() == EFP_E_MaxDataLengthReached
                         ? kExitUsage
                         : kExitLink;
    return Fail(code, text + " — " + LinkHint(), code == kExitUsage ? "usage" : "link");
}

int TCliSession::EndInterrupted()
{
    // Leaving Working stops Pump from acting on the still-set interrupt, so the cleanup's own
    // printer commands can wait for their answers.
    phase_ = TPhase::CleaningUp;
    output_.EndProgress();
    std::string outcome = "interrumpido";
    // The cleanup runs at most once, and only if the work has not already ended the operation. If
    // it fails, the exit stays interrupted and the message gains the reason and the link hint.
    if (cleanup_ && !cancelledInPrinter_) {
        try {
            cleanup_();
            cancelledInPrinter_ = true;
        } catch (const EProcedureError& e) {
            outcome += "; no se pudo cancelar en la impresora: " + std::string(e.what()) + " — " + LinkHint();
        }
    }
    if (cancelledInPrinter_)
        outcome += "; la operación se canceló en la impresora";
    return Fail(kExitInterrupted, outcome, "interrupted");
}

int TCliSession::Run(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EInterrupted&) {
        return EndInterrupted();
    } catch (const EProcedureError& e) {
        // A procedure error that arrives after Ctrl+C is reported as the interruption, not as a
        // printer or link failure.
        if (watch_.Interrupted())
            return EndInterrupted();
        return FailedProcedure(e.what());
    } catch (const ECliError& e) {
        return Fail(e.ExitCode(), e.what(), e.ExitCode() == kExitUsage ? "usage" : "link");
    }
    // Work that returns normally after Ctrl+C, such as a requested cancel or work that watches
    // interrupts itself, still ends as interrupted.
    if (watch_.Interrupted())
        return EndInterrupted();
    return kExitDone;
}

} // namespace kelt
