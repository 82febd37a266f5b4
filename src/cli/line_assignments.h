#pragma once
// Lines of the printer as the command line writes them: "group.number=markup"
// ("header.1=^eHola"), one a line in a file, as `lines get` prints them.

#include <string>
#include <utility>
#include <vector>

#include "procedures/line_procedures.h"

namespace kelt {

struct TLineGroupName {
    TLineGroup group;
    const char* name;  // "header", "trailer", "shop"
};

const std::vector<TLineGroupName>& LineGroupNames();
// "header" or "headers"; throws ECliError (usage) for any other name.
const TLineGroupName& LineGroupNamed(const std::string& name);
// "header.3": the name of a configuration index.
std::string LineKey(const TLineGroupName& group, int index);

// "header.3=^eTexto": the configuration index and the markup in the host's
// code page. Throws ECliError (usage) for a line it cannot read.
std::pair<int, std::string> LineAssignment(const std::string& text);

// The assignments of a file, one a line; empty lines and lines starting with
// "#" are skipped. Throws ECliError (usage) when it cannot be read.
std::vector<std::string> LineAssignmentsInFile(const std::string& path);

} // namespace kelt
