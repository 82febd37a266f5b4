#pragma once
// Every action of the main window: name, category, caption and hint, in the
// order the action manager lists them.

#include <span>

namespace kelt {

struct TActionDef {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;  // "short|long" or one text for both
};

std::span<const TActionDef> MainActionTable();

} // namespace kelt
