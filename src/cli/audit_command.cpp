// kelt-cli audit: audits of the fiscal journal by dates or by daily closings,
// the detailed one written to a file by the component.

#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "control/mirra_host_control.h"
#include "procedures/audit_procedures.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_cancel.h"
#include "platform/utf8_path.h"

namespace kelt {

namespace {

// The options shared by both audit subcommands. dates and z each hold two values when given, and
// Check rejects a run where both or neither are filled.
struct TAuditArgs {
    std::vector<std::string> dates;
    std::vector<int> z;
    bool counter = false;
    std::string out;
    std::string format;
};

// True only for a non-empty run of ASCII digits; passing unsigned char keeps isdigit defined for
// bytes above 127.
bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "ddmmyy", "dd/mm/yyyy" or "yyyy-mm-dd", as the printer's "ddmmyy".
std::string PrinterDate(const std::string& text)
{
    // If no layout matches, these stay empty, AllDigits then fails and the usage error is thrown,
    // so stoi never sees an empty string.
    std::string day, month, year;
    if (text.size() == 6 && AllDigits(text)) {
        day = text.substr(0, 2), month = text.substr(2, 2), year = text.substr(4, 2);
    } else if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        // Only the last two digits of the year are kept: "05/03/2024" becomes "050324".
        day = text.substr(0, 2), month = text.substr(3, 2), year = text.substr(8, 2);
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        // "2024-03-05" gives year "24", month "03" and day "05", returned as "050324".
        year = text.substr(2, 2), month = text.substr(5, 2), day = text.substr(8, 2);
    }
    // The || stops at the digit check, so stoi only runs once all six characters are digits; the
    // separator layouts do not check their other characters until here.
    if (!AllDigits(day + month + year) || std::stoi(day) < 1 || std::stoi(day) > 31 || std::stoi(month) < 1 ||
        std::stoi(month) > 12)
        throw ECliError(kExitUsage, "fecha inválida: «" + text + "» (use ddmmaa, dd/mm/aaaa o aaaa-mm-dd)");
    return day + month + year;
}

// An empty --format falls back to the extension of --out: "a.ini" gives ini, anything else gives
// csv. An explicit --format wins over the extension, and csv maps to 0 and ini to 1, as
// DetailedToFile reads it back.
TAuditFormat FormatOf(const TAuditArgs& args)
{
    std::string format = args.format;
    if (format.empty())
        format = Utf8Path(args.out).extension() == ".ini" ? "ini" : "csv";
    if (format == "csv")
        return 0;
    if (format == "ini")
        return 1;
    throw ECliError(kExitUsage, "formato de auditoría desconocido: «" + args.format + "» (use csv o ini)");
}

// The component creates the audit file as it starts; a run that does not
// finish (a refusal, a failed line, Ctrl+C) must not leave a file that looks
// like an audit. A file that was there before is the user's: it stays.
class TNewFileGuard {
public:
    // symlink_status looks at the link itself, so a link already at the path counts as there
    // before and is never removed.
    explicit TNewFileGuard(std::string path) : path_(std::move(path))
    {
        std::error_code ec;
        existed_ = std::filesystem::exists(std::filesystem::symlink_status(Utf8Path(path_), ec));
    }
    // Removes the path only when it was absent at construction and Keep was never called. Errors
    // go to ec, so the destructor does not throw during unwinding.
    ~TNewFileGuard()
    {
        if (kept_ || existed_)
            return;
        std::error_code ec;
        std::filesystem::remove(Utf8Path(path_), ec);
    }
    // Not copyable, so no two guards can hold the same path.
    TNewFileGuard(const TNewFileGuard&) = delete;
    TNewFileGuard& operator=(const TNewFileGuard&) = delete;
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool existed_ = true;
    bool kept_ = false;
};

void DetailedToFile(TCliSession& session, const TAuditArgs& args)
{
    // The format and both dates are converted before the printer is touched, so a bad argument
    // ends the run as a usage error with no file created.
    const TAuditFormat format = FormatOf(args);
    const bool byDate = !args.dates.empty();
    std::string from, to;
    if (byDate) {
        from = PrinterDate(args.dates[0]);
        to = PrinterDate(args.dates[1]);
    }
    TFPMirraHostControl& fp = session.FP();
    TPrinterSteps& steps = session.Steps();
    steps.SyncFP();

    const bool counter = args.counter;
    // The handler copies pointers and the counter flag into the lambda, and sends the cancel that
    // matches the audit kind through RunQuiet.
    session.OnInterrupt([fp = &fp, steps = &steps, counter] {
        steps->RunQuiet([fp, counter] { return counter ? fp->CmdCancelDetailAcntAudit() : fp->CmdCancelDetailAudit(); });
    });
    int blocks = 0;
    // If steps.Run throws, the guard's destructor removes a file the component created, because
    // Keep below is never reached.
    TNewFileGuard file(args.out);
    {
        // The component tells each answered block; the handler goes with the scope.
        struct TProgressScope {
            // Clearing the callback on any exit from the block, an exception included, means the
            // component is never left holding a lambda that refers to this function's locals.
            TFPMirraHostControl& fp;
            ~TProgressScope() { fp.OnOperationProgress = nullptr; }
        } scope{fp};
        // step is the number of blocks answered so far; the last value reported becomes the
        // result's block count.
        fp.OnOperationProgress = [&](TFPCustomControl&, int step, int) {
            blocks = step;
            session.Output().Progress("Auditoría detallada: " + std::to_string(step) + " bloques recibidos");
        };
        steps.Run([&] {
            // With a date range the Z numbers are unused and left at 0; AddRange limits --z to
            // 1–9999, which fits in int16_t.
            const auto z1 = static_cast<int16_t>(byDate ? 0 : args.z[0]);
            const auto z2 = static_cast<int16_t>(byDate ? 0 : args.z[1]);
            if (counter)
                return byDate ? fp.DetailDateAcntAudit(format, args.out, true, from, to)
                              : fp.DetailZAcntAudit(format, args.out, true, z1, z2);
            return byDate ? fp.DetailDateAudit(format, args.out, true, from, to)
                          : fp.DetailZAudit(format, args.out, true, z1, z2);
        });
    }
    // Reached only when steps.Run returned without throwing, so only a finished audit keeps its
    // file.
    file.Keep();
    session.Output().EndProgress();
    // The absolute path with native separators shows where a relative --out ended up.
    const std::string written = PathUtf8(std::filesystem::absolute(Utf8Path(args.out)).make_preferred());
    session.Output().Text("Auditoría detallada escrita en " + written);
    session.Result({{"command", "audit detailed"},
                    {"file", written},
                             {"format", format == 1 ? "ini" : "csv"},
                             {"counter", counter},
                             {"blocks", blocks}});
}

TAuditRange Range(const TAuditArgs& args)
{
    if (!args.dates.empty())
        return AuditRangeByDate(PrinterDate(args.dates[0]), PrinterDate(args.dates[1]));
    // Z numbers go as decimal text: --z 12 40 gives "12" and "40".
    return AuditRangeByZ(std::to_string(args.z[0]), std::to_string(args.z[1]));
}

void Summary(TCliSession& session, const TAuditArgs& args)
{
    PrintAuditSummary(session.Steps(), Range(args), args.counter);
    session.Output().Text("Auditoría resumida impresa");
    session.Result({{"command", "audit summary"}, {"counter", args.counter}});
}

void DetailedOnPaper(TCliSession& session, const TAuditArgs& args)
{
    TProcedureCancel cancel;
    // Handing the cancel to the session lets an interruption reach the paper procedure while it
    // prints.
    session.UseCancel(&cancel);
    int pages = 0;
    const TAuditOutcome outcome =
        PrintAuditDetail(session.Steps(), Range(args), args.counter, &cancel, [&](int asked) {
            pages = asked;
            session.Output().Progress("Auditoría detallada: " + std::to_string(asked) + " páginas");
        });
    session.Output().EndProgress();
    // A cancelled run prints no success text and records no result; the session reports the cancel
    // instead.
    if (outcome == TAuditOutcome::Cancelled) {
        session.CancelledInPrinter();
        return;
    }
    session.Output().Text("Auditoría detallada impresa (" + std::to_string(pages) + " páginas)");
    session.Result({{"command", "audit detailed"}, {"counter", args.counter}, {"pages", pages}});
}

void Check(const TAuditArgs& args)
{
    // Equal emptiness means both ranges or neither were given, and either is a usage error; CLI11
    // alone cannot require exactly one of two options.
    if (args.dates.empty() == args.z.empty())
        throw ECliError(kExitUsage, "indique el rango con --dates DESDE HASTA o con --z DESDE HASTA");
    // --format only means something for a file, so it is refused without --out.
    if (args.out.empty() && !args.format.empty())
        throw ECliError(kExitUsage, "--format va con --out ARCHIVO");
}

void AddRange(CLI::App& command, TAuditArgs& args)
{
    // expected(2) makes each option take exactly two values, so index 0 and 1 exist whenever the
    // vector is not empty.
    auto* dates = command.add_option("--dates", args.dates, "Rango de fechas (ddmmaa, dd/mm/aaaa o aaaa-mm-dd)")
                      ->expected(2);
    auto* z = command.add_option("--z", args.z, "Rango de cierres Z")->expected(2)->check(CLI::Range(1, 9999));
    dates->excludes(z);
    command.add_flag("--counter", args.counter, "Usar los comandos de auditoría por contador");
}

} // namespace

void AddAuditCommand(CLI::App& app, TCliContext& context)
{
    // Both subcommands' callbacks hold this shared pointer, so the parsed values outlive this
    // function. require_subcommand(1) lets only one of them run.
    auto args = std::make_shared<TAuditArgs>();
    CLI::App* audit = app.add_subcommand("audit", "Auditorías de la memoria fiscal");
    audit->require_subcommand(1);

    CLI::App* summary = audit->add_subcommand("summary", "Auditoría resumida, impresa");
    AddRange(*summary, *args);
    summary->callback([&context, args] {
        WithPrinter(context, [&](TCliSession& s) {
            Check(*args);
            Summary(s, *args);
        });
    });

    CLI::App* detailed = audit->add_subcommand(
        "detailed", "Auditoría detallada: impresa, o escrita en un archivo con --out (puede usar mucho papel)");
    AddRange(*detailed, *args);
    detailed->add_option("--out", args->out, "Archivo donde escribir la auditoría en vez de imprimirla");
    detailed->add_option("--format", args->format, "csv (por omisión) o ini");
    detailed->callback([&context, args] {
        WithPrinter(context, [&](TCliSession& s) {
            Check(*args);
            // An empty --out prints the audit on paper; any path writes it to that file.
            if (args->out.empty())
                DetailedOnPaper(s, *args);
            else
                DetailedToFile(s, *args);
        });
    });
}

} // namespace kelt
