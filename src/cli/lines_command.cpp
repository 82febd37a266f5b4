// kelt-cli lines: the printer's header, trailer and establishment lines in
// the line markup, read or written as "group.number=markup".

#include <CLI/CLI.hpp>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "cli/line_assignments.h"
#include "procedures/host_text.h"
#include "procedures/line_procedures.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

// One set of arguments is shared by both subcommands: groups feed get, while assignments and file
// feed set.
struct TLinesArgs {
    std::vector<std::string> groups;
    std::vector<std::string> assignments;
    std::string file;
};

void Get(TCliSession& session, const TLinesArgs& args)
{
    // Every name is resolved before any line is received, so an unknown group fails without
    // reading anything.
    std::vector<const TLineGroupName*> groups;
    for (const std::string& name : args.groups)
        groups.push_back(&LineGroupNamed(name));
    // With no group named, every group is read, in the table's order.
    if (groups.empty())
        for (const TLineGroupName& group : LineGroupNames())
            groups.push_back(&group);

    for (const TLineGroupName* group : groups) {
        // The callback runs once per line received, with its configuration index and its markup in
        // the host's code page.
        ReceiveLines(session.Steps(), group->group, [&](int index, const std::string& markup) {
            const std::string text = HostTextToUtf8(markup);
            session.Output().Text(LineKey(*group, index) + "=" + text);
            // Each line also becomes a result record whose number is 1-based within its group, the
            // same number LineKey prints.
            session.Result({{"command", "lines get"},
                                     {"group", group->name},
                                     {"number", index - FirstLineIndex(group->group) + 1},
                                     {"markup", text}});
        });
    }
}

void Set(TCliSession& session, const TLinesArgs& args)
{
    // Assignments from the command line come first, followed by the file's lines in the file's
    // order.
    std::vector<std::string> texts = args.assignments;
    if (!args.file.empty())
        for (std::string& line : LineAssignmentsInFile(args.file))
            texts.push_back(std::move(line));
    // An empty set is a usage error, with nothing sent.
    if (texts.empty())
        throw ECliError(kExitUsage, "no hay líneas para enviar (grupo.número=texto o --file ARCHIVO)");
    std::vector<std::pair<int, std::string>> lines;
    for (const std::string& text : texts)
        lines.push_back(LineAssignment(text));  // every line is checked before the first is sent

    // The lines are sent one at a time, in the order they were given.
    for (const auto& [index, markup] : lines)
        SendLine(session.Steps(), index, markup);
    session.Output().Text(std::to_string(lines.size()) + " líneas enviadas");
    session.Result({{"command", "lines set"}, {"lines", lines.size()}});
}

} // namespace

void AddLinesCommand(CLI::App& app, TCliContext& context)
{
    // The arguments live in a shared object so that the callbacks, which run after parsing, still
    // hold them once this function returns.
    auto args = std::make_shared<TLinesArgs>();
    CLI::App* lines = app.add_subcommand("lines", "Líneas de encabezado, cola y establecimiento, en el formato de marcas");
    // Exactly one of get or set must follow "lines".
    lines->require_subcommand(1);

    CLI::App* get = lines->add_subcommand("get", "Lee las líneas de la impresora (grupo.número=texto)");
    get->add_option("GROUP", args->groups, "header, trailer o shop (por omisión, todas)");
    // The context is captured by reference, so it must outlive the parse.
    get->callback([&context, args] { WithPrinter(context, [&](TCliSession& s) { Get(s, *args); }); });

    CLI::App* set = lines->add_subcommand("set", "Envía líneas a la impresora");
    set->add_option("LINE", args->assignments, "grupo.número=texto, p. ej. header.1=^eHola");
    set->add_option("--file", args->file, "Archivo con una línea grupo.número=texto por renglón (lo que escribe get)");
    set->callback([&context, args] { WithPrinter(context, [&](TCliSession& s) { Set(s, *args); }); });
}

} // namespace kelt
