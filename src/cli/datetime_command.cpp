// kelt-cli datetime: the printer's clock, read, set, or set from this computer's.

#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "procedures/printer_clock.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

struct TDateTimeArgs {
    std::string date;
    std::string time;
};

// The zero-padded yyyy-mm-ddThh:mm:ss form used in the JSON line.
std::string IsoText(const TFPDateTime& when)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", when.year, when.month, when.day, when.hour,
                  when.minute, when.second);
    return text;
}

// The day-first form shown to the technician as text.
std::string Shown(const TFPDateTime& when)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", when.day, when.month, when.year, when.hour,
                  when.minute, when.second);
    return text;
}

// "dd/mm/yyyy" or "yyyy-mm-dd", and "hh:mm:ss" or "hh:mm".
TFPDateTime ParseDateTime(const std::string& date, const std::string& time)
{
    TFPDateTime when;
    // %n records how many characters matched, so trailing text such as stray letters makes the
    // date unreadable. %2d and %4d also cap how many digits each part can take.
    int consumed = 0;
    const bool dateRead =
        (std::sscanf(date.c_str(), "%2d/%2d/%4d%n", &when.day, &when.month, &when.year, &consumed) == 3 ||
         std::sscanf(date.c_str(), "%4d-%2d-%2d%n", &when.year, &when.month, &when.day, &consumed) == 3) &&
        consumed == static_cast<int>(date.size());
    // consumed is reset so a count left over from the date cannot pass the time check. Seconds
    // start at 0, so the hh:mm form, which the three-part pattern leaves unmatched, ends with zero
    // seconds.
    consumed = 0;
    when.second = 0;
    const bool timeRead =
        (std::sscanf(time.c_str(), "%2d:%2d:%2d%n", &when.hour, &when.minute, &when.second, &consumed) == 3 &&
         consumed == static_cast<int>(time.size())) ||
        (std::sscanf(time.c_str(), "%2d:%2d%n", &when.hour, &when.minute, &consumed) == 2 &&
         consumed == static_cast<int>(time.size()));
    if (!dateRead || !timeRead)
        throw ECliError(kExitUsage, "fecha u hora inválida: «" + date + " " + time +
                                        "» (use dd/mm/aaaa o aaaa-mm-dd, y hh:mm:ss)");
    // The printer's own reading of its texts says whether they name a real date.
    bool real = when.year >= 2000 && when.year <= 2099;
    try {
        // Round-tripping through the printer's date and time texts rejects days such as 31/02 that
        // pass the digit patterns, and a parse that throws counts as not real.
        real = real && ParseFPDateTime(FPDateText(when), FPTimeText(when)) == when;
    } catch (const std::exception&) {
        real = false;
    }
    if (!real)
        throw ECliError(kExitUsage, "fecha u hora inválida: «" + date + " " + time +
                                        "» (la impresora acepta fechas reales entre 2000 y 2099)");
    return when;
}

void Report(TCliSession& session, const char* command, const TFPDateTime& when)
{
    session.Output().Text(Shown(when));
    session.Result({{"command", command}, {"datetime", IsoText(when)}});
}

} // namespace

void AddDateTimeCommand(CLI::App& app, TCliContext& context)
{
    // The parsed arguments are held by a shared_ptr captured in the set callback, so they outlive
    // this function.
    auto args = std::make_shared<TDateTimeArgs>();
    CLI::App* datetime = app.add_subcommand("datetime", "Fecha y hora de la impresora");
    // Exactly one of get, set or sync must follow.
    datetime->require_subcommand(1);

    datetime->add_subcommand("get", "Lee la fecha y hora de la impresora")->callback([&context] {
        WithPrinter(context, [](TCliSession& s) { Report(s, "datetime get", GetDateTime(s.Steps())); });
    });

    CLI::App* set = datetime->add_subcommand("set", "Pone la fecha y hora de la impresora");
    set->add_option("DATE", args->date, "dd/mm/aaaa o aaaa-mm-dd")->required();
    set->add_option("TIME", args->time, "hh:mm:ss")->required();
    set->callback([&context, args] {
        WithPrinter(context, [&](TCliSession& s) {
            // The date is parsed inside the printer work, so its ECliError is thrown from the work
            // rather than from the CLI callback itself.
            const TFPDateTime when = ParseDateTime(args->date, args->time);
            SendDateTime(s.Steps(), when);
            Report(s, "datetime set", when);
        });
    });

    datetime->add_subcommand("sync", "Pone en la impresora la fecha y hora de esta computadora")->callback([&context] {
        WithPrinter(context, [](TCliSession& s) {
            // The same value is sent and reported, so the output shows exactly what the printer
            // was given.
            const TFPDateTime now = LocalDateTimeNow();
            SendDateTime(s.Steps(), now);
            Report(s, "datetime sync", now);
        });
    });
}

} // namespace kelt
