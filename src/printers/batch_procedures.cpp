/*
 * Runs a chosen list of procedures, in order, on one printer session and keeps a record of the
 * outcome of each. kProcedures pairs each procedure with its key and texts; BatchProcedureDef
 * indexes the table by enum value. RunBatchOnPrinter calls RunOne for each procedure and turns a
 * cancel or a procedure error into the record's outcome. After a line failure, it marks the
 * remaining procedures as skipped. When a procedure that opens documents is refused or cancelled,
 * it then closes what was left open. BatchInputsProblem checks the inputs before any printer is
 * used.
 */
#include "printers/batch_procedures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>

#include "control/logo.h"
#include "control/mirra_host_control.h"
#include "platform/utf8_path.h"
#include "printers/printer_worker.h"
#include "procedures/diagnostic_data.h"
#include "procedures/diagnostic_procedures.h"
#include "procedures/logo_procedures.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_error.h"
#include "procedures/sample_documents.h"

namespace kelt {

namespace {

// BatchProcedureDef indexes this table by enum value, so the rows must stay in the enum's order;
// the second column is the key that BatchProcedureByKey matches.
constexpr TBatchProcedureDef kProcedures[] = {
    {TBatchProcedure::Clock, "clock", "Fecha y hora de la PC", "Reloj"},
    {TBatchProcedure::Lines, "lines", "Encabezados, colas y líneas de establecimiento", "Líneas"},
    {TBatchProcedure::Logo, "logo", "Logo", "Logo"},
    {TBatchProcedure::FullTest, "diag", "Testeo completo", "Testeo"},
    {TBatchProcedure::SampleTicket, "ticket", "Tique de ejemplo", "Tique"},
    {TBatchProcedure::XReport, "x", "Informe X", "Informe X"},
};

// Procedures that open a document or a process in the printer: one stopped
// or refused half way leaves it open, and the batch closes it.
bool OpensDocuments(TBatchProcedure procedure)
{
    // Clock and Lines only send settings; every other procedure can leave a document or a process
    // open.
    return procedure != TBatchProcedure::Clock && procedure != TBatchProcedure::Lines;
}

std::string ClockText(const TFPDateTime& t)
{
    char text[32];
    // Day, month and year as "dd/mm/yyyy", then the time as "hh:mm:ss", each padded with zeros.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

// The number the printer gave the document its last command closed: the
// first answer field, when it is a number.
void TakeDocumentNumber(TFPMirraHostControl& fp, TBatchRecord& record)
{
    if (fp.GetExtraFieldsCount() < 1)
        return;
    const std::string& first = fp.ExtraFields()[0];
    // Only a field made entirely of digits is recorded; an empty or non-numeric field adds no
    // document number.
    if (!first.empty() && std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c); }))
        record.documents.push_back(first);
}

void RunOne(TPrinterSession& session, TBatchProcedure procedure, const TBatchInputs& inputs, TBatchRecord& record,
            const std::function<void(int, int)>& step)
{
    TPrinterSteps& steps = session.Steps();
    TFPMirraHostControl& fp = session.FP();
    // Each case fills the record's message; any failure leaves as an exception that
    // RunBatchOnPrinter turns into the record's outcome.
    switch (procedure) {
    case TBatchProcedure::Clock: {
        const TFPDateTime now = inputs.now();
        SendDateTime(steps, now);
        record.message = "reloj puesto en " + ClockText(now);
        return;
    }
    case TBatchProcedure::Lines:
        for (int index = 0; index < kConfigLineCount; ++index) {
            // Checking before every line lets a cancel take effect between lines; progress reports
            // the lines sent so far out of kConfigLineCount.
            session.StopIfCancelled();
            SendLine(steps, index, inputs.lines[static_cast<size_t>(index)]);
            step(index + 1, kConfigLineCount);
        }
        record.message = std::to_string(kConfigLineCount) + " líneas enviadas";
        return;
    case TBatchProcedure::Logo: {
        // A logo upload left half way before (or a document) would refuse this one.
        steps.SyncFP();
        TPrinterSession::TSafeStop stop(session);
        const TLogoOutcome outcome =
            SendLogo(steps, inputs.logoFile, inputs.logoQuality, stop.Cancel(), [&](int block, int blocks) {
                step(block, blocks);
            });
        // A cancelled upload comes back as an outcome, not as an exception, so the record is
        // marked Cancelled here.
        if (outcome == TLogoOutcome::Cancelled) {
            record.outcome = TStepOutcome::Cancelled;
            record.message = "carga del logo cancelada; la impresora salió del modo de carga";
            return;
        }
        record.message = "logo cargado: " + PathUtf8(Utf8Path(inputs.logoFile).filename());
        return;
    }
    case TBatchProcedure::FullTest: {
        TKELTDiagnosticData data(fp);
        TFullTestContext context;
        // Uses the chosen folder, or the current directory when none is chosen, plus a folder
        // named from the printer; the error_code overload of absolute does not throw.
        const std::filesystem::path folder =
            Utf8Path(inputs.diagDir.empty() ? std::string(".") : inputs.diagDir) / Utf8Path(FolderNameFor(session.Printer().name));
        std::error_code error;
        context.diagDir = PathUtf8(std::filesystem::absolute(folder, error));
        context.printFiscalCharsDoc = inputs.printFiscalCharsDoc;
        int queries = 0;
        // Progress has no known total here, so each data change reports a rising count with a
        // total of 0.
        context.dataChanged = [&] { step(++queries, 0); };
        record.files.push_back(RunFullDiagnosticTest(steps, data, context));
        record.message = "número de serie " + context.fpSerialNumber;
        return;
    }
    case TBatchProcedure::SampleTicket:
        PrintSampleTicket(steps, false);
        TakeDocumentNumber(fp, record);
        record.message = "tique impreso";
        return;
    case TBatchProcedure::XReport:
        PrintXReport(steps);
        TakeDocumentNumber(fp, record);
        record.message = "informe X impreso";
        return;
    }
}

// Leaves nothing open in the printer after a procedure that opens documents
// ended half way; says what it did, or why it could not (briefly when the
// reason is the one that ended the procedure).
std::string CloseWhatIsOpen(TPrinterSession& session, const std::string& ended)
{
    TPrinterSession::TCleanup cleanup(session);
    TFPMirraHostControl& fp = session.FP();
    try {
        // Asks for the status first; when no document is open and the printer is not in the
        // logo-configuration substate, the empty return adds nothing to the message.
        session.Steps().RunQuiet([&] { return fp.CmdGetStatus(); });
        if (fp.Document() == dctNothing && fp.FiscalSubStates() != fsLogoConfig)
            return {};
        session.Steps().SyncFP();
        return "se canceló lo que quedó abierto en la impresora";
    } catch (const EProcedureError& e) {
        const std::string why = DescribeFailure(session, e.what()).message;
        // When the cleanup fails for the same reason that ended the procedure, a short note avoids
        // repeating that reason.
        if (why == ended)
            return "lo que quedó abierto sigue abierto en la impresora";
        return "no se pudo cancelar lo que quedó abierto: " + why;
    }
}

} // namespace

std::span<const TBatchProcedureDef> BatchProcedures()
{
    return kProcedures;
}

const TBatchProcedureDef& BatchProcedureDef(TBatchProcedure procedure)
{
    // There is no range check: the value must be one of the rows of kProcedures.
    return kProcedures[static_cast<size_t>(procedure)];
}

std::optional<TBatchProcedure> BatchProcedureByKey(const std::string& key)
{
    // Keys match exactly, including case; an unknown key gives nullopt.
    for (const TBatchProcedureDef& def : kProcedures)
        if (key == def.key)
            return def.procedure;
    return std::nullopt;
}

// Returns the first problem found as text, or an empty string when the batch can run; only the
// logo procedure has inputs to check.
std::string BatchInputsProblem(const std::vector<TBatchProcedure>& procedures, const TBatchInputs& inputs)
{
    if (procedures.empty())
        return "elija al menos un procedimiento";
    for (TBatchProcedure procedure : procedures) {
        if (procedure != TBatchProcedure::Logo)
            continue;
        if (inputs.logoFile.empty())
            return "elija el bitmap del logo";
        if (inputs.logoQuality > 5)
            return "la resolución del logo va de 0 (180 x 180 dpi) a 5 (72 x 80 dpi)";
        // Read here first, so that a file that is no bitmap never reaches a printer.
        try {
            TLogo logo;
            // Loading throws for a file that is not a usable bitmap; that error's text is shown to
            // the user.
            logo.LoadFromFile(inputs.logoFile);
        } catch (const std::exception& e) {
            return "«" + inputs.logoFile + "» no es un bitmap que se pueda usar como logo: " + e.what();
        }
    }
    return {};
}

// For example, "Caja 1/A." becomes "Caja 1_A." and then loses its trailing dot to give "Caja 1_A";
// bytes at or above 0x80 are kept, so UTF-8 names survive, and "..." ends up as "impresora".
std::string FolderNameFor(const std::string& printerName)
{
    std::string name;
    for (unsigned char c : printerName)
        name += std::isalnum(c) || c == '-' || c == '_' || c == ' ' || c >= 0x80 ? static_cast<char>(c) : '_';
    // A name of dots alone, or blanks at its ends, makes a poor folder.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    return name.empty() ? std::string("impresora") : name;
}

// Each pass of the loop that does not throw pushes exactly one record, in the order of the
// procedures.
std::vector<TBatchRecord> RunBatchOnPrinter(TPrinterSession& session, const std::vector<TBatchProcedure>& procedures,
                                            const TBatchInputs& inputs, const TBatchProgress& progress)
{
    std::vector<TBatchRecord> records;
    // Once set, the remaining procedures are recorded as skipped without touching the printer.
    bool lineFailed = false;
    for (size_t i = 0; i < procedures.size(); ++i) {
        TBatchRecord record;
        record.printer = session.Printer().name;
        record.port = session.Printer().port;
        record.procedure = procedures[i];
        record.start = LocalDateTimeNow();
        // A procedure that is skipped, or not started because of a cancel, keeps the same start
        // and end time.
        record.end = record.start;
        if (lineFailed) {
            record.outcome = TStepOutcome::Skipped;
            record.message = "no se intentó: la línea falló en un paso anterior";
            records.push_back(std::move(record));
            continue;
        }
        if (session.CancelRequested()) {
            record.outcome = TStepOutcome::Cancelled;
            record.message = "no se empezó: se pidió cancelar";
            records.push_back(std::move(record));
            continue;
        }
        // The call with 0 of 0 marks a procedure's start; the step lambda forwards the procedure's
        // own progress under the same index.
        if (progress)
            progress(i, 0, 0);
        const auto step = [&](int n, int of) {
            if (progress)
                progress(i, n, of);
        };
        TFPMirraHostControl& fp = session.FP();
        record.outcome = TStepOutcome::Ok;
        try {
            RunOne(session, procedures[i], inputs, record, step);
        } catch (const EJobCancelled&) {
            record.outcome = TStepOutcome::Cancelled;
            record.message = "cancelado";
        } catch (const EProcedureError& e) {
            const TStepFailure failure = DescribeFailure(session, e.what());
            // A line failure while a cancel is pending counts as Cancelled, which does not set
            // lineFailed, so the remaining procedures are still tried.
            record.outcome = session.CancelRequested() && failure.outcome == TStepOutcome::Failed
                                 ? TStepOutcome::Cancelled
                                 : failure.outcome;
            record.message = failure.message;
            lineFailed = record.outcome == TStepOutcome::Failed;
        }
        // The last answer's code speaks for the procedure only when it ended
        // on an answer; after a line failure it is an older one's.
        if (record.outcome == TStepOutcome::Ok || record.outcome == TStepOutcome::Refused) {
            record.returnCode = fp.ReturnCode();
            record.returnText = fp.GetReturnCodeMsg();
        }
        // Only refused or cancelled procedures are cleaned up; after a Failed outcome the line is
        // not used again.
        const bool halfWay = record.outcome == TStepOutcome::Refused || record.outcome == TStepOutcome::Cancelled;
        if (halfWay && OpensDocuments(procedures[i])) {
            // The cleanup's note is joined to the procedure's message with "; ".
            if (const std::string closed = CloseWhatIsOpen(session, record.message); !closed.empty())
                record.message += "; " + closed;
        }
        record.end = LocalDateTimeNow();
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace kelt
