#pragma once
// The bench's printer list as the command line reads and changes it: the
// user's own store, which the workbench shares.

#include <functional>
#include <string>
#include <vector>

#include "printers/printer_list.h"

namespace kelt {

struct TCliContext;

// The user's list; throws ECliError (usage) when the store cannot be read.
std::vector<TPrinterEntry> LoadUserPrinters();
// Saves it; throws ECliError (usage) when the store cannot be written.
void SaveUserPrinters(const std::vector<TPrinterEntry>& printers);
// The printers named (ignoring case), in the order named; all when none is.
// Throws ECliError (usage) for a name the list lacks, or an empty list.
std::vector<TPrinterEntry> ChosenPrinters(const std::vector<TPrinterEntry>& list, const std::vector<std::string>& names);

// Runs work of the printers commands and leaves its exit code in the
// context; an ECliError it throws is printed (and its JSON line) instead.
void RunPrintersWork(TCliContext& context, const std::function<int()>& work);

} // namespace kelt
