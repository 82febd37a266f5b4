// kelt-cli lines: the printer's header, trailer and establishment lines in
// the line markup, read or written as "group.number=markup".

#include <CLI/CLI.hpp>

#include <fstream>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "procedures/host_text.h"
#include "procedures/line_procedures.h"
#include "procedures/printer_steps.h"
#include "platform/utf8_path.h"

namespace kelt {

namespace {

struct TGroupName {
    TLineGroup group;
    const char* name;
};

constexpr TGroupName kGroups[] = {
    {TLineGroup::lgHeaders, "header"},
    {TLineGroup::lgTrailers, "trailer"},
    {TLineGroup::lgShopLines, "shop"},
};

struct TLinesArgs {
    std::vector<std::string> groups;
    std::vector<std::string> assignments;
    std::string file;
};

std::string Key(const TGroupName& group, int index)
{
    return std::string(group.name) + "." + std::to_string(index - FirstLineIndex(group.group) + 1);
}

const TGroupName& GroupNamed(const std::string& name)
{
    for (const TGroupName& group : kGroups)
        if (name == group.name || name == std::string(group.name) + "s")
            return group;
    throw ECliError(kExitUsage, "grupo de líneas desconocido: «" + name + "» (use header, trailer o shop)");
}

// "header.3=^eTexto": the configuration index and the markup (host code page).
std::pair<int, std::string> Assignment(const std::string& text)
{
    const size_t equals = text.find('=');
    const size_t dot = text.find('.');
    if (equals == std::string::npos || dot == std::string::npos || dot > equals)
        throw ECliError(kExitUsage, "línea inválida: «" + text + "» (use grupo.número=texto, p. ej. header.1=^eHola)");
    const TGroupName& group = GroupNamed(text.substr(0, dot));
    const std::string number = text.substr(dot + 1, equals - dot - 1);
    int n = 0;
    try {
        n = std::stoi(number);
    } catch (const std::exception&) {
        n = 0;
    }
    if (n < 1 || n > LineCount(group.group) || std::to_string(n) != number)
        throw ECliError(kExitUsage, "número de línea inválido en «" + text + "» (1 a " +
                                        std::to_string(LineCount(group.group)) + ")");
    return {FirstLineIndex(group.group) + n - 1, Utf8ToHostText(text.substr(equals + 1))};
}

void Get(TCliSession& session, const TLinesArgs& args)
{
    std::vector<const TGroupName*> groups;
    for (const std::string& name : args.groups)
        groups.push_back(&GroupNamed(name));
    if (groups.empty())
        for (const TGroupName& group : kGroups)
            groups.push_back(&group);

    for (const TGroupName* group : groups) {
        ReceiveLines(session.Steps(), group->group, [&](int index, const std::string& markup) {
            const std::string text = HostTextToUtf8(markup);
            session.Output().Text(Key(*group, index) + "=" + text);
            session.Result({{"command", "lines get"},
                                     {"group", group->name},
                                     {"number", index - FirstLineIndex(group->group) + 1},
                                     {"markup", text}});
        });
    }
}

void Set(TCliSession& session, const TLinesArgs& args)
{
    std::vector<std::string> texts = args.assignments;
    if (!args.file.empty()) {
        std::ifstream in(Utf8Path(args.file), std::ios::binary);
        if (!in)
            throw ECliError(kExitUsage, "no se puede leer «" + args.file + "»: revise la ruta y los permisos");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] != '#')
                texts.push_back(line);
        }
    }
    if (texts.empty())
        throw ECliError(kExitUsage, "no hay líneas para enviar (grupo.número=texto o --file ARCHIVO)");
    std::vector<std::pair<int, std::string>> lines;
    for (const std::string& text : texts)
        lines.push_back(Assignment(text));  // every line is checked before the first is sent

    for (const auto& [index, markup] : lines)
        SendLine(session.Steps(), index, markup);
    session.Output().Text(std::to_string(lines.size()) + " líneas enviadas");
    session.Result({{"command", "lines set"}, {"lines", lines.size()}});
}

} // namespace

void AddLinesCommand(CLI::App& app, TCliContext& context)
{
    auto args = std::make_shared<TLinesArgs>();
    CLI::App* lines = app.add_subcommand("lines", "Líneas de encabezado, cola y establecimiento, en el formato de marcas");
    lines->require_subcommand(1);

    CLI::App* get = lines->add_subcommand("get", "Lee las líneas de la impresora (grupo.número=texto)");
    get->add_option("GROUP", args->groups, "header, trailer o shop (por omisión, todas)");
    get->callback([&context, args] { WithPrinter(context, [&](TCliSession& s) { Get(s, *args); }); });

    CLI::App* set = lines->add_subcommand("set", "Envía líneas a la impresora");
    set->add_option("LINE", args->assignments, "grupo.número=texto, p. ej. header.1=^eHola");
    set->add_option("--file", args->file, "Archivo con una línea grupo.número=texto por renglón (lo que escribe get)");
    set->callback([&context, args] { WithPrinter(context, [&](TCliSession& s) { Set(s, *args); }); });
}

} // namespace kelt
