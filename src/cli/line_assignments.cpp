/*
 * Turns the command line's "group.number=markup" text into a configuration index and markup in the
 * host's code page, and turns an index back into its key. Group names come from one static table,
 * which also sets the listing order. LineAssignment checks the group, then the number against
 * LineCount, and only then converts the text. LineAssignmentsInFile only splits a file into
 * candidate lines and leaves each one to LineAssignment. Every failure is thrown as a usage
 * ECliError.
 */
#include "cli/line_assignments.h"

#include <fstream>

#include "cli/cli_errors.h"
#include "platform/utf8_path.h"
#include "procedures/host_text.h"

namespace kelt {

const std::vector<TLineGroupName>& LineGroupNames()
{
    // Built once, on the first call; `lines get` with no group walks this order.
    static const std::vector<TLineGroupName> groups = {
        {TLineGroup::lgHeaders, "header"},
        {TLineGroup::lgTrailers, "trailer"},
        {TLineGroup::lgShopLines, "shop"},
    };
    return groups;
}

std::string LineKey(const TLineGroupName& group, int index)
{
    // The number is 1-based within the group: an index of FirstLineIndex(group)+2 gives
    // "header.3".
    return std::string(group.name) + "." + std::to_string(index - FirstLineIndex(group.group) + 1);
}

const TLineGroupName& LineGroupNamed(const std::string& name)
{
    // The plural with a trailing "s" is accepted too, so both "shop" and "shops" name the same
    // group.
    for (const TLineGroupName& group : LineGroupNames())
        if (name == group.name || name == std::string(group.name) + "s")
            return group;
    throw ECliError(kExitUsage, "grupo de líneas desconocido: «" + name + "» (use header, trailer o shop)");
}

std::pair<int, std::string> LineAssignment(const std::string& text)
{
    const size_t equals = text.find('=');
    // The first dot must come before the first '='. "header1=a.b" is rejected, while a dot inside
    // the markup of "header.1=a.b" is fine.
    const size_t dot = text.find('.');
    if (equals == std::string::npos || dot == std::string::npos || dot > equals)
        throw ECliError(kExitUsage, "línea inválida: «" + text + "» (use grupo.número=texto, p. ej. header.1=^eHola)");
    const TLineGroupName& group = LineGroupNamed(text.substr(0, dot));
    const std::string number = text.substr(dot + 1, equals - dot - 1);
    int n = 0;
    try {
        // stoi throws on text with no digits or on overflow; that becomes 0, which the range check
        // below rejects.
        n = std::stoi(number);
    } catch (const std::exception&) {
        n = 0;
    }
    // The round trip through to_string rejects "01", "+1", " 1" and "1x", all of which stoi would
    // accept.
    if (n < 1 || n > LineCount(group.group) || std::to_string(n) != number)
        throw ECliError(kExitUsage, "número de línea inválido en «" + text + "» (1 a " +
                                        std::to_string(LineCount(group.group)) + ")");
    // The markup is everything after the first '=', so it may itself contain '='.
    return {FirstLineIndex(group.group) + n - 1, Utf8ToHostText(text.substr(equals + 1))};
}

std::vector<std::string> LineAssignmentsInFile(const std::string& path)
{
    // Binary mode keeps a CRLF file's '\r', which is stripped below.
    std::ifstream in(Utf8Path(path), std::ios::binary);
    if (!in)
        throw ECliError(kExitUsage, "no se puede leer «" + path + "»: revise la ruta y los permisos");
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a '#' in the first column marks a comment; a line of blanks is kept and fails later
        // in LineAssignment.
        if (!line.empty() && line[0] != '#')
            texts.push_back(line);
    }
    return texts;
}

} // namespace kelt
