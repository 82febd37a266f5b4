// kelt-cli printers [status], run and speed: the same work on many printers
// at once, each on its own worker; this thread only waits, prints and passes
// Ctrl+C on as a stop request.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <mutex>
#include <optional>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/line_assignments.h"
#include "cli/printers_list.h"
#include "printers/batch_procedures.h"
#include "printers/batch_report.h"
#include "printers/printer_run.h"
#include "printers/printer_status.h"
#include "printers/printer_worker.h"
#include "printers/speed_search.h"
#include "traffic/traffic_frame.h"

namespace kelt {

namespace {

// How often the waiting thread wakes to check Ctrl+C and refresh the progress text.
constexpr std::chrono::milliseconds kWaitSlice{100};

// One argument set per command (status, run, speed). names and jobs are shared by all three; the
// fields from procedures down are read only by run. A jobs value of 0 is passed as is to
// TPrinterRun.
struct TWorkArgs {
    std::vector<std::string> names;
    int jobs = 0;
    // run
    std::string procedures;
    std::string linesFile;
    std::string logoFile;
    int resolution = 0;
    std::string diagDir;
    std::string reportDir;
    std::string report;
    bool noFiscalCharsDoc = false;
};

// Waits for the run, passing Ctrl+C on and showing how far it got; true
// when it was interrupted.
bool WaitForRun(TPrinterRun& run, TCliContext& context, const std::function<std::string()>& progress)
{
    // Cancel is called once, on the first Ctrl+C, but the loop still waits for every worker to end
    // so that the results gathered so far can be printed. The result is also true when Ctrl+C
    // arrives after the last slice.
    bool interrupted = false;
    while (!run.WaitFor(kWaitSlice)) {
        if (context.watch->Interrupted() && !interrupted) {
            interrupted = true;
            run.Cancel();
        }
        context.output->Progress(progress());
    }
    context.output->EndProgress();
    return interrupted || context.watch->Interrupted();
}

// Counts the bytes that do not have the form 10xxxxxx. "Caño" is 5 bytes, but the 0xB1 after 0xC3
// is a continuation byte, so it counts as 4 characters.
size_t DisplayWidth(const std::string& text)
{
    // UTF-8: every byte but a continuation byte starts a character.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                             [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// Pads to a character width, never cutting: "abc" at width 6 becomes "abc   ", and any width of 0
// returns the text unchanged.
std::string Padded(const std::string& text, size_t width)
{
    const size_t shown = DisplayWidth(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

// Maps a tone to its JSON mark; any tone other than Caution or Alarm is "plain".
const char* ToneKey(TRowTone tone)
{
    switch (tone) {
    case TRowTone::Caution: return "caution";
    case TRowTone::Alarm: return "alarm";
    default: return "plain";
    }
}

// Builds one cell per status column for each printer; a printer without a status passes nullptr to
// StatusCell. In text mode each column is as wide as its title or its widest cell. In JSON mode
// one record per printer is written, with every column's text under its key.
void PrintStatusTable(TCliContext& context, const std::vector<TPrinterEntry>& printers,
                      const std::vector<std::optional<TPrinterStatus>>& statuses)
{
    std::vector<std::vector<TStatusCell>> rows;
    for (size_t i = 0; i < printers.size(); ++i) {
        std::vector<TStatusCell> row;
        for (int c = 0; c < kStatusColumns; ++c)
            row.push_back(StatusCell(printers[i], statuses[i] ? &*statuses[i] : nullptr, static_cast<TStatusColumn>(c)));
        rows.push_back(std::move(row));
    }
    if (!context.output->Json()) {
        std::vector<size_t> widths;
        for (int c = 0; c < kStatusColumns; ++c) {
            size_t width = DisplayWidth(StatusColumnTitle(static_cast<TStatusColumn>(c)));
            for (const auto& row : rows)
                width = std::max(width, DisplayWidth(row[static_cast<size_t>(c)].text));
            widths.push_back(width);
        }
        std::string header;
        for (int c = 0; c < kStatusColumns; ++c)
            header += Padded(StatusColumnTitle(static_cast<TStatusColumn>(c)), c + 1 < kStatusColumns ? widths[c] + 2 : 0);
        context.output->Text(header);
        for (const auto& row : rows) {
            std::string line;
            for (int c = 0; c < kStatusColumns; ++c)
                line += Padded(row[static_cast<size_t>(c)].text, c + 1 < kStatusColumns ? widths[c] + 2 : 0);
            // Trailing spaces left by short or empty cells near the end of the row are trimmed.
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            context.output->Text(line);
        }
        return;
    }
    for (size_t i = 0; i < printers.size(); ++i) {
        nlohmann::json record{{"command", "printers status"},
                              {"baud", BitsPerSecond(printers[i].baud)},
                              {"read", statuses[i].has_value()}};
        // marks holds only the columns whose tone is Caution or Alarm, so an all-plain row gives
        // an empty object.
        nlohmann::json marks = nlohmann::json::object();
        for (int c = 0; c < kStatusColumns; ++c) {
            const TStatusCell& cell = rows[i][static_cast<size_t>(c)];
            const char* key = StatusColumnKey(static_cast<TStatusColumn>(c));
            record[key] = cell.text;
            if (cell.tone == TRowTone::Caution || cell.tone == TRowTone::Alarm)
                marks[key] = ToneKey(cell.tone);
        }
        record["marks"] = marks;
        // The port as the list keeps it, not as the table shows it.
        record["port"] = printers[i].port;
        // For a printer that was read, ok means an empty failure, and the printer, fiscal and
        // return words appear only when the printer answered.
        if (const auto& status = statuses[i]) {
            record["ok"] = status->failure.empty();
            record["icon_state"] = status->iconState;
            if (status->answered) {
                record["printer_status"] = WordText(status->printerStatus);
                record["fiscal_status"] = WordText(status->fiscalStatus);
                record["return_code"] = WordText(status->returnCode);
                record["return_text"] = status->returnText;
            }
            if (!status->failure.empty())
                record["failure"] = status->failure;
            if (const auto offset = ClockOffsetSeconds(*status))
                record["clock_offset_s"] = *offset;
        } else {
            // A printer that was never read, for example one cancelled or not run, is written with
            // ok false and no status fields.
            record["ok"] = false;
        }
        context.output->Record(record);
    }
}

// Reads every chosen printer's status on TPrinterRun workers and prints the table once all have
// ended. Results are stored by printer index, so the rows follow the list order whatever order the
// workers finish in. lock guards statuses, read and notRun between the workers and the progress
// callback.
int Status(TCliContext& context, const TWorkArgs& args)
{
    const std::vector<TPrinterEntry> printers = ChosenPrinters(LoadUserPrinters(), args.names);
    std::vector<std::optional<TPrinterStatus>> statuses(printers.size());
    std::vector<std::string> notRun(printers.size());
    std::mutex lock;
    size_t read = 0;
    TPrinterRun run(
        printers, args.jobs,
        [&](TPrinterSession& session, size_t index) {
            // A cancelled read is swallowed, so that printer simply has no status and is shown as
            // not read.
            try {
                TPrinterStatus status = ReadPrinterStatus(session);
                std::lock_guard guard(lock);
                statuses[index] = std::move(status);
                ++read;
            } catch (const EJobCancelled&) {
            }
        },
        [&](size_t index, const std::string& why) {
            // Called for a printer the run did not process, with the reason. The reasons are
            // printed as errors after the table.
            std::lock_guard guard(lock);
            notRun[index] = why;
        });
    run.Start();
    const bool interrupted = WaitForRun(run, context, [&] {
        std::lock_guard guard(lock);
        return "Leyendo impresoras: " + std::to_string(read) + " de " + std::to_string(printers.size());
    });
    PrintStatusTable(context, printers, statuses);
    for (size_t i = 0; i < printers.size(); ++i)
        if (!notRun[i].empty())
            context.output->Error(printers[i].name + ": " + notRun[i]);
    // An interruption is reported ahead of any failed reads.
    if (interrupted)
        return kExitInterrupted;
    // kExitDone only when every printer was read with an empty failure; any missing or failed read
    // gives kExitLink.
    const bool allRead = std::all_of(statuses.begin(), statuses.end(),
                                     [](const auto& s) { return s && s->failure.empty(); });
    return allRead ? kExitDone : kExitLink;
}

// Splits the text on commas, skips empty pieces and keeps the first mention of each procedure.
// With keys a and b known, "a,,b,a" gives a then b. The <= bound lets the piece after the last
// comma be read; an empty text yields no procedures and throws.
std::vector<TBatchProcedure> ParseProcedures(const std::string& text)
{
    std::vector<TBatchProcedure> procedures;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string key = text.substr(start, end - start);
        start = end + 1;
        if (key.empty())
            continue;
        // These three keys are refused before the lookup, whatever BatchProcedureByKey would
        // return for them.
        if (key == "z" || key == "fiscalize" || key == "block")
            throw ECliError(kExitUsage, "«" + key + "» no se hace en lote: un cierre Z, la fiscalización y el bloqueo "
                                        "cambian la memoria fiscal para siempre; hágalo impresora por impresora");
        const std::optional<TBatchProcedure> procedure = BatchProcedureByKey(key);
        if (!procedure) {
            // The error message lists every key BatchProcedures knows, comma separated.
            std::string known;
            for (const TBatchProcedureDef& def : BatchProcedures())
                known += (known.empty() ? "" : ", ") + std::string(def.key);
            throw ECliError(kExitUsage, "procedimiento desconocido: «" + key + "» (use " + known + ")");
        }
        if (std::find(procedures.begin(), procedures.end(), *procedure) == procedures.end())
            procedures.push_back(*procedure);
    }
    if (procedures.empty())
        throw ECliError(kExitUsage, "nombre al menos un procedimiento, p. ej. clock,lines");
    return procedures;
}

// Gathers what the chosen procedures need and checks it with BatchInputsProblem. The lines file is
// required only when Lines is among the procedures. Each assignment in the file sets the markup at
// its own index, so lines the file omits keep their default value.
TBatchInputs Inputs(const TWorkArgs& args, const std::vector<TBatchProcedure>& procedures)
{
    TBatchInputs inputs;
    const bool lines = std::find(procedures.begin(), procedures.end(), TBatchProcedure::Lines) != procedures.end();
    if (lines) {
        if (args.linesFile.empty())
            throw ECliError(kExitUsage, "las líneas salen de un archivo: --lines-file ARCHIVO (grupo.número=texto, "
                                        "como lo escribe «kelt-cli lines get»); las que falten se envían vacías");
        for (const std::string& text : LineAssignmentsInFile(args.linesFile)) {
            const auto [index, markup] = LineAssignment(text);
            inputs.lines[static_cast<size_t>(index)] = markup;
        }
    }
    inputs.logoFile = args.logoFile;
    // The resolution is clamped to 0..255 before the cast: -3 becomes 0 and 300 becomes 255.
    inputs.logoQuality = static_cast<TLogoQlty>(std::clamp(args.resolution, 0, 255));
    inputs.diagDir = args.diagDir;
    inputs.printFiscalCharsDoc = !args.noFiscalCharsDoc;
    if (const std::string problem = BatchInputsProblem(procedures, inputs); !problem.empty())
        throw ECliError(kExitUsage, problem);
    return inputs;
}

// Writes one batch step as a text line and as a JSON record. The return code and text are included
// only for Ok and Refused outcomes.
void PrintRecord(TCliContext& context, const TBatchRecord& r)
{
    std::string line = r.printer + ": " + BatchProcedureDef(r.procedure).name + ": " + OutcomeText(r.outcome);
    if (!r.message.empty())
        line += " — " + r.message;
    for (const std::string& number : r.documents)
        line += " (documento " + number + ")";
    for (const std::string& file : r.files)
        line += " [" + file + "]";
    context.output->Text(line);
    nlohmann::json record{{"command", "printers run"},
                          {"printer", r.printer},
                          {"port", r.port},
                          {"procedure", BatchProcedureDef(r.procedure).key},
                          {"outcome", OutcomeKey(r.outcome)},
                          {"ok", r.outcome == TStepOutcome::Ok},
                          {"start", ReportTimeText(r.start)},
                          {"end", ReportTimeText(r.end)},
                          {"message", r.message},
                          {"documents", r.documents},
                          {"files", r.files}};
    if (r.outcome == TStepOutcome::Ok || r.outcome == TStepOutcome::Refused) {
        record["return_code"] = WordText(r.returnCode);
        record["return_text"] = r.returnText;
    }
    context.output->Record(record);
}

// Parses the procedures, chooses the printers and checks the inputs before any printer is
// contacted, so a usage error sends nothing. The workers then run the batch, and the records are
// printed as printers finish. Finally the CSV and JSON report is written with the records in list
// order.
int RunBatch(TCliContext& context, const TWorkArgs& args)
{
    const std::vector<TBatchProcedure> procedures = ParseProcedures(args.procedures);
    const std::vector<TPrinterEntry> printers = ChosenPrinters(LoadUserPrinters(), args.names);
    const TBatchInputs inputs = Inputs(args, procedures);
    const TFPDateTime start = LocalDateTimeNow();

    std::mutex lock;
    // results is indexed by printer; finished lists indices in the order the printers ended. Both
    // are written under lock.
    std::vector<std::vector<TBatchRecord>> results(printers.size());
    std::vector<size_t> finished;  // in the order printers ended
    TPrinterRun run(
        printers, args.jobs,
        [&](TPrinterSession& session, size_t index) {
            std::vector<TBatchRecord> records = RunBatchOnPrinter(session, procedures, inputs);
            std::lock_guard guard(lock);
            results[index] = std::move(records);
            finished.push_back(index);
        },
        [&](size_t index, const std::string& why) {
            // A printer that could not be run gets one Failed record per procedure carrying the
            // reason, so the report has a row for every printer and procedure.
            std::vector<TBatchRecord> records;
            for (TBatchProcedure procedure : procedures) {
                TBatchRecord record;
                record.printer = printers[index].name;
                record.port = printers[index].port;
                record.procedure = procedure;
                record.start = record.end = LocalDateTimeNow();
                record.outcome = TStepOutcome::Failed;
                record.message = why;
                records.push_back(std::move(record));
            }
            std::lock_guard guard(lock);
            results[index] = std::move(records);
            finished.push_back(index);
        });
    run.Start();

    size_t printed = 0;
    // Copies the indices that have not yet been printed while holding the lock, then prints them
    // without it. A worker fills results[index] before pushing index, under the same lock, so
    // every index seen here has complete records. printed is touched only by this thread.
    auto printFinished = [&] {
        std::vector<size_t> now;
        {
            std::lock_guard guard(lock);
            now.assign(finished.begin() + static_cast<long>(printed), finished.end());
        }
        for (size_t index : now)
            for (const TBatchRecord& record : results[index])
                PrintRecord(context, record);
        printed += now.size();
    };
    // The progress callback also prints each printer's records as it ends. The call after the wait
    // catches printers that ended after the last slice.
    WaitForRun(run, context, [&] {
        printFinished();
        return "Impresoras terminadas: " + std::to_string(printed) + " de " + std::to_string(printers.size());
    });
    printFinished();

    // Records are flattened in list order, not in finishing order.
    std::vector<TBatchRecord> records;
    for (const auto& printerRecords : results)
        records.insert(records.end(), printerRecords.begin(), printerRecords.end());
    // A trailing ".csv" or ".json" is stripped from --report when the path is longer than 5
    // characters: "out.csv" gives "out", while ".json" alone is kept.
    std::string base = args.report;
    for (const char* extension : {".csv", ".json"})
        if (base.size() > 5 && base.rfind(extension) == base.size() - std::string(extension).size())
            base.resize(base.size() - std::string(extension).size());
    // Without --report the base comes from --report-dir and the start time.
    if (base.empty())
        base = BatchReportBase(args.reportDir, start);
    TBatchReportFiles files;
    std::string error;
    // The exit code is computed from the records first, so the report-failure record can carry it
    // too.
    const int exitCode = BatchExitCode(records);
    if (!WriteBatchReport(base, records, procedures, start, LocalDateTimeNow(), files, error)) {
        context.output->Error(error);
        context.output->Record({{"ok", false}, {"error", "report"}, {"message", error}, {"exit_code", exitCode}});
        // A report that cannot be written never ends in kExitDone: an otherwise clean run becomes
        // kExitLink.
        return exitCode == kExitDone ? kExitLink : exitCode;
    }
    context.output->Text("Informe: " + files.csv);
    context.output->Text("         " + files.json);
    context.output->Record({{"command", "printers run"},
                            {"report_csv", files.csv},
                            {"report_json", files.json},
                            {"exit_code", exitCode}});
    return exitCode;
}

// Searches each chosen printer's speed on the workers, then copies any found speed that differs
// into the full loaded list and saves it. Printers the run did not search are reported as "no se
// buscó".
int Speed(TCliContext& context, const TWorkArgs& args)
{
    std::vector<TPrinterEntry> list = LoadUserPrinters();
    const std::vector<TPrinterEntry> printers = ChosenPrinters(list, args.names);
    std::mutex lock;
    std::vector<std::optional<TSpeedSearch>> searches(printers.size());
    TPrinterRun run(printers, args.jobs, [&](TPrinterSession& session, size_t index) {
        TSpeedSearch search = SearchPrinterSpeed(session);
        std::lock_guard guard(lock);
        searches[index] = std::move(search);
    });
    run.Start();
    const bool interrupted = WaitForRun(run, context, [] { return std::string("Buscando velocidades..."); });

    bool allFound = true;
    bool changed = false;
    for (size_t i = 0; i < printers.size(); ++i) {
        const std::optional<TSpeedSearch>& search = searches[i];
        const bool found = search && search->found;
        allFound = allFound && found;
        std::string line = printers[i].name + ": " + (search ? search->message : std::string("no se buscó"));
        // Only a found speed that differs from the entry's counts as a change. The matching
        // entries of the full list are updated by name, so unchosen entries stay as they were.
        if (found && search->baud != printers[i].baud) {
            for (TPrinterEntry& entry : list)
                if (entry.name == printers[i].name)
                    entry.baud = search->baud;
            changed = true;
            line += " (guardada en la lista)";
        }
        context.output->Text(line);
        nlohmann::json record{{"command", "printers speed"}, {"name", printers[i].name}, {"found", found},
                              {"message", search ? search->message : "no se buscó"}};
        if (found)
            record["baud"] = BitsPerSecond(search->baud);
        context.output->Record(record);
    }
    // Found speeds are saved even after an interruption, before the interrupted exit code is
    // returned.
    if (changed)
        SaveUserPrinters(list);
    if (interrupted)
        return kExitInterrupted;
    return allFound ? kExitDone : kExitLink;
}

// NAME is optional and takes any number of names; none means every printer of the list.
void AddJobs(CLI::App& command, TWorkArgs& args)
{
    command.add_option("NAME", args.names, "Impresoras de la lista (por omisión, todas)");
    command.add_option("--jobs", args.jobs, "Cuántas impresoras a la vez (por omisión, todas)");
}

} // namespace

// Each subcommand gets its own TWorkArgs in a shared_ptr, so the parsed values outlive this
// function and are not shared between commands.
void AddPrintersWorkCommands(CLI::App& printers, TCliContext& context)
{
    auto status = std::make_shared<TWorkArgs>();
    CLI::App* statusCommand =
        printers.add_subcommand("status", "El estado de cada impresora de un vistazo (lo que hace «printers» solo)");
    AddJobs(*statusCommand, *status);
    statusCommand->callback([&context, status] { RunPrintersWork(context, [&] { return Status(context, *status); }); });
    // Alone, the command shows the table of every printer.
    auto all = std::make_shared<TWorkArgs>();
    // When no subcommand was given, the callback of the printers App runs Status with default
    // arguments: every printer, jobs 0. The check keeps it from running again after a subcommand's
    // own callback.
    printers.callback([&context, &printers, all] {
        if (printers.get_subcommands().empty())
            RunPrintersWork(context, [&] { return Status(context, *all); });
    });

    auto run = std::make_shared<TWorkArgs>();
    // The help for PROCEDURES lists each key with its name, e.g. "key (name), key (name)".
    std::string keys;
    for (const TBatchProcedureDef& def : BatchProcedures())
        keys += (keys.empty() ? "" : ", ") + std::string(def.key) + " (" + def.name + ")";
    CLI::App* runCommand = printers.add_subcommand(
        "run", "El mismo trabajo en muchas impresoras a la vez, con un informe CSV y JSON. Nunca un cierre Z ni la "
               "fiscalización");
    runCommand->add_option("PROCEDURES", run->procedures, "Separados por comas: " + keys)->required();
    AddJobs(*runCommand, *run);
    runCommand->add_option("--lines-file", run->linesFile,
                           "Las líneas de encabezado, cola y establecimiento (grupo.número=texto); las que falten van vacías");
    runCommand->add_option("--logo", run->logoFile, "El bitmap del logo");
    runCommand->add_option("--resolution", run->resolution, "Del logo: 0 (180 x 180 dpi) a 5 (72 x 80 dpi); 0 por omisión");
    runCommand->add_option("--diag-dir", run->diagDir, "Donde el testeo completo deja el XML, en una carpeta por impresora");
    runCommand->add_flag("--no-fiscal-chars-doc", run->noFiscalCharsDoc,
                         "El testeo completo no imprime las características fiscales");
    runCommand->add_option("--report-dir", run->reportDir, "Carpeta del informe (la actual por omisión)");
    runCommand->add_option("--report", run->report, "Ruta del informe, sin extensión: se escriben .csv y .json");
    runCommand->callback([&context, run] { RunPrintersWork(context, [&] { return RunBatch(context, *run); }); });

    auto speed = std::make_shared<TWorkArgs>();
    CLI::App* speedCommand = printers.add_subcommand(
        "speed", "Busca a qué velocidad responde cada impresora (las cinco de la impresora) y la guarda en la lista");
    AddJobs(*speedCommand, *speed);
    speedCommand->callback([&context, speed] { RunPrintersWork(context, [&] { return Speed(context, *speed); }); });
}

} // namespace kelt
