// The C interface's own functions: the handle, its port, its options, the
// messages, the last answer, the decoded states, the operations of many
// commands and the traffic. The printer's commands are generated beside it.

#include <cstring>
#include <mutex>
#include <new>

#include "capi/capi_call.h"
#include "capi/capi_messages.h"
#include "capi/kelt.h"
#include "control/printer_text.h"
#include "platform/message_catalog.h"
#include "platform/port_name.h"
#include "platform/tls_files.h"

using kelt::capi::Guarded;
using kelt::capi::TCall;

namespace {

// Selects the "es" language once per process; std::call_once makes kelt_open calls racing on
// several threads select it exactly once, before any handle exists.
void SpeakSpanish()
{
    static std::once_flag once;
    std::call_once(once, [] { kelt::SelectLanguage("es"); });
}

// Copies a text into the caller's buffer: at most size - 1 bytes and a NUL.
int CopyOut(TCall& call, const std::string& text, char* buffer, int size, int* length)
{
    if (length)
        *length = static_cast<int>(text.size());
    // A null buffer is accepted only with size 0, the length query; a negative size is refused
    // before it could be cast to size_t below.
    if (size < 0 || (size > 0 && !buffer))
        return call.Finish(KELT_E_MISUSE, "el búfer no existe o su tamaño es negativo");
    // Copies at most size - 1 bytes and always ends them with a NUL. For "abc" and size 3: n =
    // min(3, 2) = 2, so the buffer holds "ab" and a NUL.
    if (size > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    // Uses >= rather than > because the NUL needs a byte of its own. For "abc": size 4 gives
    // KELT_OK, size 3 truncates, and size 0 reports KELT_E_TRUNCATED with *length 3.
    if (text.size() >= static_cast<size_t>(size))
        return call.Finish(KELT_E_TRUNCATED, "el texto tiene " + std::to_string(text.size()) +
                                                 " bytes y no cabe en un búfer de " + std::to_string(size));
    return call.Finish(KELT_OK);
}

// Checks the name, speed and protocol before touching the component, so a refused argument leaves
// the handle's link settings as they were.
int OpenPort(TCall& call, const char* port, int baud, int protocol)
{
    kelt_printer& p = call.Printer();
    // A null port becomes the empty name, which goes through the same parser as any other name.
    const std::string name = port ? port : "";
    const std::optional<kelt::TPortName> parsed = kelt::ParsePortName(name);
    if (!parsed)
        return call.Finish(KELT_E_MISUSE, "puerto desconocido: «" + name + "» (use " + kelt::PortNamesAccepted() + ")");
    const std::optional<kelt::TBaudRate> rate = kelt::capi::BaudRateOf(baud);
    if (!rate)
        return call.Finish(KELT_E_MISUSE, kelt::capi::BaudRateRefusal(baud));
    if (protocol != KELT_PROTOCOL_COMPATIBLE && protocol != KELT_PROTOCOL_EXTENDED)
        return call.Finish(KELT_E_MISUSE, "protocolo desconocido: " + std::to_string(protocol) +
                                              " (use KELT_PROTOCOL_EXTENDED o KELT_PROTOCOL_COMPATIBLE)");
    // An open port is refused rather than reopened. The message names p.portText, which still
    // holds the earlier open's name, and the name asked for now.
    if (p.fp.State() != kelt::EFP_S_Close)
        return call.Finish(KELT_E_COM_ALREADY_OPEN, "el puerto " + p.portText +
                                                        " ya está abierto; ciérrelo con kelt_close_port antes de "
                                                        "abrir " + name);
    // The port ordinal and speed are set on the component only after every check has passed.
    p.fp.SetLinkPair(static_cast<kelt::TCommPort>(parsed->portOrdinal), *rate, false);
    p.fp.SetProtocolType(protocol == KELT_PROTOCOL_COMPATIBLE ? kelt::protocol_Compatible : kelt::protocol_Extended);
    // With no device path, the resolver captured at construction is put back. Otherwise a path
    // given to an earlier open would stick to later opens by port name.
    if (parsed->devicePath.empty())
        p.fp.Port().SetDeviceResolver(p.ownDevices);
    else
        p.fp.Port().SetDeviceResolver([path = parsed->devicePath](kelt::TCommPort) { return path; });
    // Stored before the open itself so that a failure message for this open can name the port as
    // the caller wrote it.
    p.portText = name;
    return call.FromComponent(p.fp.OpenPort(), false);
}

// The n-th answer field, or the call's failure.
const std::string* AnswerField(TCall& call, int field)
{
    // The caller's field numbers count from 1. With 3 fields, fields 1..3 map to indexes 0..2, and
    // 0 or 4 fail.
    const kelt::TFieldList& fields = call.FP().ExtraFields();
    if (field < 1 || field > static_cast<int>(fields.size())) {
        call.Finish(KELT_E_INVALID_INDEX, "la respuesta no tiene el campo " + std::to_string(field) + " (tiene " +
                                              std::to_string(fields.size()) + ")");
        // The failure is already recorded by Finish; nullptr only tells the caller to stop.
        return nullptr;
    }
    return &fields[static_cast<size_t>(field) - 1];
}

// Runs an operation of many commands with the caller's progress callback;
// cancelled, the printer is told to drop it with the cancel command given.
int RunOperation(TCall& call, kelt_progress_fn progress, void* context, const std::function<bool()>& start,
                 const std::function<bool()>& cancelInPrinter)
{
    kelt_printer& p = call.Printer();
    // The progress callback is installed only while start() runs, so single commands made later
    // never call it through OnOperationProgress.
    p.progress = progress;
    p.progressContext = context;
    const bool ok = start();
    p.progress = nullptr;
    p.progressContext = nullptr;
    // Pump sets cancelled when it stopped the operation. Both flags are cleared here so the
    // handle's next call runs normally; only then is the printer told to drop the operation.
    if (p.cancelled) {
        p.cancelled = false;
        p.cancelRequested = false;
        if (!cancelInPrinter())
            return call.Finish(KELT_E_CANCELLED, "la operación se canceló, pero no se pudo avisar a la impresora: " +
                                                     kelt::capi::LinkFailureMessage(p));
        return call.Finish(KELT_E_CANCELLED, "la operación se canceló y la impresora la descartó");
    }
    // This is reached for an operation that ended, failed or succeeded, without being cancelled.
    return call.FromComponent(ok, true);
}

} // namespace

extern "C" {

KELT_API(const char*) kelt_version(void)
{
    return KELT_VERSION_TEXT;
}

KELT_API(int) kelt_version_number(void)
{
    // For example, 0.1.0 gives 100 and 1.2.3 gives 10203. The number decodes unambiguously only
    // while minor and patch stay below 100.
    return KELT_VERSION_MAJOR * 10000 + KELT_VERSION_MINOR * 100 + KELT_VERSION_PATCH;
}

KELT_API(int) kelt_open(kelt_printer** printer, const char* port, int baud, int protocol)
{
    // This is the only failure that cannot report through a handle, so it gives only the status.
    if (!printer)
        return KELT_E_MISUSE;
    *printer = nullptr;
    SpeakSpanish();
    kelt_printer* made = nullptr;
    try {
        // The constructor builds the whole host control. Any exception from it is reported as
        // KELT_E_NOMEM, and nothing has been published yet.
        made = new kelt_printer;
    } catch (...) {
        return KELT_E_NOMEM;
    }
    *printer = made;
    // A null port makes a handle without a port, to be opened later with kelt_open_port.
    if (!port)
        return KELT_OK;
    // The open goes through Guarded, like every later call, so its status and message land on the
    // new handle.
    return Guarded(made, [&](TCall& call) { return OpenPort(call, port, baud, protocol); });
}

KELT_API(int) kelt_close(kelt_printer* printer)
{
    // Closing nothing succeeds, so cleanup code may call it unconditionally.
    if (!printer)
        return KELT_OK;
    bool idle = false;
    // Takes the one-call gate itself: a call running on another thread makes this return
    // KELT_E_BUSY instead of freeing the handle under it. The gate is never released, because the
    // handle is gone.
    if (!printer->inCall.compare_exchange_strong(idle, true))
        return KELT_E_BUSY;
    try {
        // The destructor closes the port when the component's state is not closed.
        delete printer;
    } catch (...) {
        return KELT_E_INTERNAL;
    }
    return KELT_OK;
}

KELT_API(int) kelt_open_port(kelt_printer* printer, const char* port, int baud, int protocol)
{
    return Guarded(printer, [&](TCall& call) { return OpenPort(call, port, baud, protocol); });
}

KELT_API(int) kelt_close_port(kelt_printer* printer)
{
    // The component's own result decides the status, and a port that is already closed gets the
    // component's error.
    return Guarded(printer, [&](TCall& call) { return call.FromComponent(call.FP().ClosePort(), false); });
}

KELT_API(int) kelt_set_tls_files(kelt_printer* printer, const char* ca_file, const char* cert_file,
                                 const char* key_file)
{
    // The null paths become empty texts.
    return Guarded(printer, [&](TCall& call) {
        kelt::TTlsFiles files;
        files.caFile = ca_file ? ca_file : "";
        files.certFile = cert_file ? cert_file : "";
        files.keyFile = key_file ? key_file : "";
        // The lambda captures the files by value, so the caller's strings need not outlive this
        // call. Every port ordinal gets the same three files.
        call.FP().Port().SetTlsResolver([files](kelt::TCommPort) { return files; });
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_set_option(kelt_printer* printer, int option, int value)
{
    return Guarded(printer, [&](TCall& call) {
        // Any non-zero value counts as on, so 2 or -1 turn an option on.
        const bool on = value != 0;
        switch (option) {
        case KELT_OPTION_CUT_PAPER: call.FP().SetCutPaper(on); break;
        case KELT_OPTION_HEADERS_TRAILERS: call.FP().SetPrtHdsTrs(on); break;
        case KELT_OPTION_SHOP_LINES: call.FP().SetPrtShpLns(on); break;
        // Strict text is kept on the handle, not in the component.
        case KELT_OPTION_STRICT_TEXT: call.Printer().strictText = on; break;
        default: return call.Finish(KELT_E_MISUSE, "opción desconocida: " + std::to_string(option));
        }
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_option(kelt_printer* printer, int option, int* value)
{
    return Guarded(printer, [&](TCall& call) {
        // Query comes first in each read-only function here; these are the calls the header says
        // keep the last status and message when they succeed.
        call.Query();
        if (!value)
            return call.Finish(KELT_E_MISUSE, "falta dónde dejar el valor");
        switch (option) {
        // The option is read from the same place kelt_set_option writes it. The bools arrive as 0
        // or 1, and *value is untouched for an unknown option.
        case KELT_OPTION_CUT_PAPER: *value = call.FP().CutPaper(); break;
        case KELT_OPTION_HEADERS_TRAILERS: *value = call.FP().PrtHdsTrs(); break;
        case KELT_OPTION_SHOP_LINES: *value = call.FP().PrtShpLns(); break;
        case KELT_OPTION_STRICT_TEXT: *value = call.Printer().strictText; break;
        default: return call.Finish(KELT_E_MISUSE, "opción desconocida: " + std::to_string(option));
        }
        return call.Finish(KELT_OK);
    });
}

KELT_API(const char*) kelt_errmsg(kelt_printer* printer)
{
    // A null handle has nowhere to keep a message, so a fixed text is returned.
    if (!printer)
        return "no hay impresora: el identificador es nulo (kelt_open no lo creó)";
    // This is not gated and changes nothing. An empty message falls back to the status code's
    // short text, and the pointer is into the handle's own string.
    return printer->message.empty() ? kelt_errstr(printer->lastStatus) : printer->message.c_str();
}

KELT_API(int) kelt_copy_errmsg(kelt_printer* printer, char* buffer, int size, int* length)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        // kelt_errmsg is read before CopyOut calls Finish, and the const char* is copied into a
        // temporary std::string. Finish may replace the handle's message, but the text being
        // copied is unaffected.
        return CopyOut(call, kelt_errmsg(printer), buffer, size, length);
    });
}

KELT_API(int) kelt_errcode(kelt_printer* printer)
{
    // This reads without taking the gate, so it gives what the last completed call left.
    return printer ? printer->lastStatus : KELT_E_MISUSE;
}

KELT_API(const char*) kelt_errstr(int status)
{
    // Every text is a string literal, so any thread may use the result at any time; an unlisted
    // code gets a generic text.
    switch (status) {
    case KELT_OK: return "resultado exitoso";
    case KELT_E_COM_IN_USE: return "el puerto está en uso";
    case KELT_E_INVALID_COM: return "el puerto no existe";
    case KELT_E_COM_ALREADY_OPEN: return "el puerto ya está abierto";
    case KELT_E_COM_ALREADY_CLOSED: return "el puerto ya está cerrado";
    case KELT_E_BAD_INITIALIZATION: return "no se pudo iniciar el hilo de comunicación";
    case KELT_E_COM_CLOSED: return "el puerto está cerrado";
    case KELT_E_MAX_DATA_LENGTH: return "los campos del comando superan los 2048 bytes";
    case KELT_E_INVALID_DATA: return "el comando no admite esos argumentos";
    case KELT_E_OPERATION_IN_PROGRESS: return "hay otra operación en curso";
    case KELT_E_WRITE: return "no se pudo escribir en el puerto";
    case KELT_E_READ_TIMEOUT: return "la impresora no respondió";
    case KELT_E_NACK: return "la impresora rechazó el frame (NAK)";
    case KELT_E_INVALID_INDEX: return "la respuesta no tiene ese campo";
    case KELT_E_INTERNAL: return "error interno";
    case KELT_E_OPEN_FILE: return "no se pudo abrir el archivo";
    case KELT_E_PROCESS: return "la operación de varios pasos falló";
    case KELT_REFUSED: return "la impresora rechazó el comando";
    case KELT_E_CANCELLED: return "la operación se canceló";
    case KELT_E_MISUSE: return "argumento inválido";
    case KELT_E_UNPRINTABLE: return "el texto tiene caracteres que la impresora no puede imprimir";
    case KELT_E_TRUNCATED: return "el texto no cabe en el búfer";
    case KELT_E_BUSY: return "hay otra llamada en curso con esta impresora";
    case KELT_E_NOMEM: return "sin memoria";
    default: return "código de estado desconocido";
    }
}

KELT_API(int) kelt_get_status_words(kelt_printer* printer, int* printer_status, int* fiscal_status, int* return_code)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        // Each null pointer is skipped, so a caller may ask for a single word.
        if (printer_status)
            *printer_status = call.FP().PrinterStatus();
        if (fiscal_status)
            *fiscal_status = call.FP().FiscalStatus();
        if (return_code)
            *return_code = call.FP().ReturnCode();
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_return_text(kelt_printer* printer, char* buffer, int size, int* length)
{
    return Guarded(printer, [&](TCall& call) {
        // The printer's text for the last return code goes out through the same buffer rules as
        // every text.
        call.Query(); return CopyOut(call, call.FP().GetReturnCodeMsg(), buffer, size, length); });
}

KELT_API(int) kelt_get_last_command(kelt_printer* printer, int* code, char* buffer, int size, int* length)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        // The code is optional; the name is always copied, or only measured when size is 0.
        if (code)
            *code = call.FP().GetLastCommand();
        return CopyOut(call, call.FP().GetLastCommandMsg(), buffer, size, length);
    });
}

KELT_API(int) kelt_get_answer_count(kelt_printer* printer, int* count)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        // A null count is a misuse, not a silent skip.
        if (!count)
            return call.Finish(KELT_E_MISUSE, "falta dónde dejar la cantidad");
        *count = call.FP().GetExtraFieldsCount();
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_answer_text(kelt_printer* printer, int field, char* buffer, int size, int* length)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        const std::string* bytes = AnswerField(call, field);
        // The field is turned from the printer's code page into UTF-8 before copying, so *length
        // is the UTF-8 length, which can differ from the field's byte count.
        return bytes ? CopyOut(call, kelt::PrinterBytesToUtf8(*bytes), buffer, size, length) : call.Finish(KELT_E_INVALID_INDEX);
    });
}

KELT_API(int) kelt_get_answer_bytes(kelt_printer* printer, int field, unsigned char* buffer, int size, int* length)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        const std::string* bytes = AnswerField(call, field);
        // Finish is called again with the status; the message came from AnswerField.
        if (!bytes)
            return call.Finish(KELT_E_INVALID_INDEX);
        if (length)
            *length = static_cast<int>(bytes->size());
        if (size < 0 || (size > 0 && !buffer))
            return call.Finish(KELT_E_MISUSE, "el búfer no existe o su tamaño es negativo");
        // Raw bytes carry no NUL terminator, so all size bytes of the buffer can be used.
        std::memcpy(buffer, bytes->data(), std::min(bytes->size(), static_cast<size_t>(size)));
        // The check here is > instead of CopyOut's >=. For a 5-byte field, size 5 gives KELT_OK,
        // and size 4 copies 4 bytes and reports KELT_E_TRUNCATED.
        if (bytes->size() > static_cast<size_t>(size))
            return call.Finish(KELT_E_TRUNCATED, "el campo tiene " + std::to_string(bytes->size()) +
                                                     " bytes y no cabe en un búfer de " + std::to_string(size));
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_answer_int(kelt_printer* printer, int field, int* value)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        const std::string* text = AnswerField(call, field);
        if (!text)
            return call.Finish(KELT_E_INVALID_INDEX);
        if (!value)
            return call.Finish(KELT_E_MISUSE, "falta dónde dejar el valor");
        // The component gives -1 both for a field that reads -1 and for one that is not a number.
        const int32_t number = call.FP().GetExtraInt32Field(field);
        // The raw text settles the case: "abc" yields -1 with text "abc", which is refused, while
        // the text "-1" is accepted as -1. On refusal *value is left untouched.
        if (number == -1 && *text != "-1")
            return call.Finish(KELT_E_INVALID_DATA, "el campo " + std::to_string(field) + " no es un número: «" +
                                                        kelt::PrinterBytesToUtf8(*text) + "»");
        *value = number;
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_answer_bool(kelt_printer* printer, int field, int* value)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        // The field's existence is checked first, so a missing field gives KELT_E_INVALID_INDEX
        // rather than the component's value for it.
        if (!AnswerField(call, field))
            return call.Finish(KELT_E_INVALID_INDEX);
        if (!value)
            return call.Finish(KELT_E_MISUSE, "falta dónde dejar el valor");
        *value = call.FP().GetExtraBoolField(field) ? 1 : 0;
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_answer_bin(kelt_printer* printer, int field, unsigned int* value)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        if (!AnswerField(call, field))
            return call.Finish(KELT_E_INVALID_INDEX);
        if (!value)
            return call.Finish(KELT_E_MISUSE, "falta dónde dejar el valor");
        *value = call.FP().GetExtraBinField(field);
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_answer_date(kelt_printer* printer, int field, int* year, int* month, int* day)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        if (!AnswerField(call, field))
            return call.Finish(KELT_E_INVALID_INDEX);
        const kelt::TDate date = call.FP().GetExtraDateField(field);
        // Each null pointer is skipped.
        if (year) *year = date.year;
        if (month) *month = date.month;
        if (day) *day = date.day;
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_answer_amount(kelt_printer* printer, int field, int decimals, long long* amount)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        if (!AnswerField(call, field))
            return call.Finish(KELT_E_INVALID_INDEX);
        if (!amount)
            return call.Finish(KELT_E_MISUSE, "falta dónde dejar el importe");
        // Decimals are narrowed to 16 bits by the call. An out-of-range value makes Refused true,
        // and the amount is not read.
        const int16_t places = call.Int16(decimals, "decimals");
        if (call.Refused())
            return call.Finish(call.RefusedStatus());
        *amount = call.FP().GetExtraCurrField(field, places).Scaled();
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_get_state(kelt_printer* printer, int state, int* value)
{
    return Guarded(printer, [&](TCall& call) {
        call.Query();
        if (!value)
            return call.Finish(KELT_E_MISUSE, "falta dónde dejar el valor");
        const kelt::TFPMirraHostControl& fp = call.FP();
        // Each case reads one state decoded from the last answer's status words. An unknown state
        // number is refused, and *value is untouched.
        switch (state) {
        case KELT_STATE_ONLINE: *value = fp.PrtOnline(); break;
        case KELT_STATE_PRINTER_ERROR: *value = fp.PrtError(); break;
        case KELT_STATE_COVER_OPEN: *value = fp.PrtCoverOpen(); break;
        case KELT_STATE_CASH_DRAWER_OPEN: *value = fp.PrtCashDrw(); break;
        case KELT_STATE_STATION: *value = fp.PrtSelectedStation(); break;
        case KELT_STATE_SLIP: *value = fp.PrtSlipState(); break;
        case KELT_STATE_SLIP_LOAD_SENSOR: *value = fp.PrtSlipLoadSensor(); break;
        case KELT_STATE_SLIP_REMOVE_SENSOR: *value = fp.PrtSlipRmvSensor(); break;
        case KELT_STATE_SLIP_VALIDATION_SENSOR: *value = fp.PrtSlipValidSensor(); break;
        case KELT_STATE_JOURNAL_PAPER: *value = fp.PrtJournalState(); break;
        case KELT_STATE_RECEIPT_PAPER: *value = fp.PrtReceiptState(); break;
        case KELT_STATE_FISCAL_MODE: *value = fp.FiscalMode(); break;
        case KELT_STATE_TECH_MODE: *value = fp.TechMode(); break;
        case KELT_STATE_FISCAL_MEMORY: *value = fp.FiscalMemoryStatus(); break;
        case KELT_STATE_SALES_PERIOD: *value = fp.SalesPeriod(); break;
        case KELT_STATE_DOCUMENT: *value = fp.Document(); break;
        case KELT_STATE_FISCAL_SUBSTATE: *value = fp.FiscalSubStates(); break;
        case KELT_STATE_ANSWERED: *value = fp.StatusAnswered(); break;
        default: return call.Finish(KELT_E_MISUSE, "estado desconocido: " + std::to_string(state));
        }
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_upload_logo(kelt_printer* printer, const char* bmp_path, int quality, kelt_progress_fn progress,
                               void* context)
{
    return Guarded(printer, [&](TCall& call) {
        const std::string path = bmp_path ? bmp_path : "";
        // The quality is converted before anything is sent. A refused value returns its status
        // with no command reaching the printer.
        const auto qualityArg = call.Small<kelt::TLogoQlty>(quality, "quality");
        if (call.Refused())
            return call.Finish(call.RefusedStatus());
        // Both lambdas capture by reference. This is safe to rely on because RunOperation calls
        // them before this lambda returns.
        const int status = RunOperation(
            call, progress, context, [&] { return call.FP().LoadLogo(path, qualityArg); },
            [&] { return call.FP().CmdCancelLogoLoad(); });
        // Only the file failure gets a message naming the path; every other status passes through
        // as RunOperation set it.
        if (status == KELT_E_OPEN_FILE)
            return call.Finish(status, "no se pudo leer el logo «" + path +
                                           "»: revise que exista y sea un mapa de bits (.bmp) sin comprimir");
        return status;
    });
}

namespace {

// Shared by both audit entry points. A non-zero counters picks the counters' set of commands, both
// in the caller's start and in the cancel below.
int Audit(TCall& call, int counters, int format, const char* path, kelt_progress_fn progress, void* context,
          const std::function<bool(kelt::TAuditFormat, const std::string&)>& start)
{
    const std::string file = path ? path : "";
    const auto formatArg = call.Small<kelt::TAuditFormat>(format, "format");
    // The callers convert from and to without checking; this is the first Refused check after
    // those conversions.
    if (call.Refused())
        return call.Finish(call.RefusedStatus());
    const int status = RunOperation(
        call, progress, context, [&] { return start(formatArg, file); },
        [&] { return counters ? call.FP().CmdCancelDetailAcntAudit() : call.FP().CmdCancelDetailAudit(); });
    if (status == KELT_E_OPEN_FILE)
        return call.Finish(status, "no se pudo escribir la auditoría en «" + file +
                                       "»: revise la carpeta y sus permisos, y el formato (KELT_AUDIT_CSV o "
                                       "KELT_AUDIT_INI)");
    return status;
}

} // namespace

KELT_API(int) kelt_audit_by_dates(kelt_printer* printer, int counters, int format, const char* path, int flag,
                                  const char* from, const char* to, kelt_progress_fn progress, void* context)
{
    return Guarded(printer, [&](TCall& call) {
        // The dates go in as printer text for data fields, converted before the audit starts.
        const std::string fromArg = call.Text(from, kelt::TPrinterField::Data, "from");
        const std::string toArg = call.Text(to, kelt::TPrinterField::Data, "to");
        return Audit(call, counters, format, path, progress, context, [&](kelt::TAuditFormat f, const std::string& file) {
            // Any non-zero flag is passed as true.
            return counters ? call.FP().DetailDateAcntAudit(f, file, flag != 0, fromArg, toArg)
                            : call.FP().DetailDateAudit(f, file, flag != 0, fromArg, toArg);
        });
    });
}

KELT_API(int) kelt_audit_by_z(kelt_printer* printer, int counters, int format, const char* path, int flag, int from,
                              int to, kelt_progress_fn progress, void* context)
{
    return Guarded(printer, [&](TCall& call) {
        // The Z numbers are narrowed to 16 bits. A refused one is caught by Audit's Refused check.
        const int16_t fromArg = call.Int16(from, "from");
        const int16_t toArg = call.Int16(to, "to");
        return Audit(call, counters, format, path, progress, context, [&](kelt::TAuditFormat f, const std::string& file) {
            return counters ? call.FP().DetailZAcntAudit(f, file, flag != 0, fromArg, toArg)
                            : call.FP().DetailZAudit(f, file, flag != 0, fromArg, toArg);
        });
    });
}

KELT_API(int) kelt_scan_image(kelt_printer* printer, int format, const char* path, int value,
                              kelt_progress_fn progress, void* context)
{
    return Guarded(printer, [&](TCall& call) {
        const std::string file = path ? path : "";
        const auto formatArg = call.Small<kelt::TScanFormat>(format, "format");
        // Format and value are converted first, and the single Refused check after them covers
        // both.
        const int16_t valueArg = call.Int16(value, "value");
        if (call.Refused())
            return call.Finish(call.RefusedStatus());
        const int status = RunOperation(
            call, progress, context, [&] { return call.FP().ScanImage(formatArg, file, valueArg); },
            [&] { return call.FP().CmdCancelScan(); });
        if (status == KELT_E_OPEN_FILE)
            return call.Finish(status, "no se pudo crear la imagen «" + file +
                                           "»: el archivo ya existe, o la carpeta no admite escribir en ella");
        return status;
    });
}

KELT_API(int) kelt_cancel(kelt_printer* printer)
{
    // There is no handle whose flag could be set.
    if (!printer)
        return KELT_E_MISUSE;
    // This is not gated, so it works while another thread's call holds the handle. The atomic flag
    // is acted on only by Pump, on that call's own thread.
    printer->cancelRequested = true;
    // The wake cuts short the wait of up to 250 ms in Pump's DispatchOne, so the flag is seen at
    // once.
    printer->Wake();
    // This succeeds even with no call running. The flag is cleared by RunOperation after a
    // cancelled operation.
    return KELT_OK;
}

KELT_API(int) kelt_set_log_file(kelt_printer* printer, const char* path, int append)
{
    return Guarded(printer, [&](TCall& call) {
        kelt::TFPMirraHostControl& fp = call.FP();
        // A null path only switches logging off; the file setting is left as it was.
        if (!path) {
            fp.SetLogHostPort(false);
            return call.Finish(KELT_OK);
        }
        // Logging is off while the file changes. If SetLogFile fails, it stays off.
        fp.SetLogHostPort(false);
        if (!fp.SetLogFile(path, append != 0))
            return call.Finish(KELT_E_OPEN_FILE, std::string("no se puede escribir el registro de tráfico «") + path +
                                                     "»: revise la carpeta y sus permisos");
        // The setting is read back after switching on, because turning logging on can fail even
        // after the file was accepted.
        fp.SetLogHostPort(true);
        if (!fp.LogHostPort())
            return call.Finish(KELT_E_OPEN_FILE, std::string("no se puede escribir el registro de tráfico «") + path +
                                                     "»: revise la carpeta y sus permisos");
        return call.Finish(KELT_OK);
    });
}

KELT_API(int) kelt_set_traffic_callback(kelt_printer* printer, kelt_traffic_fn traffic, void* context)
{
    return Guarded(printer, [&](TCall& call) {
        // The OnWrite and OnRead hooks check this pointer on every frame, so NULL stops the calls
        // at once. The context is passed back unchanged.
        call.Printer().traffic = traffic;
        call.Printer().trafficContext = context;
        return call.Finish(KELT_OK);
    });
}

} // extern "C"
