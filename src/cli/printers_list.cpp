/*
 * Loads and saves the user's printer list, picks printers by name, and runs the printers commands'
 * work so that a thrown ECliError becomes an error message, a JSON record and the context's exit
 * code. Each load and each save opens its own TUserStore. A save therefore reloads the store and
 * replaces only the printer list inside it before writing it back. Commands call LoadUserPrinters,
 * change the vector they get, and hand it to SaveUserPrinters. Only ECliError is caught; any other
 * exception passes through RunPrintersWork.
 */
#include "cli/printers_list.h"

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "platform/user_store.h"

namespace kelt {

std::vector<TPrinterEntry> LoadUserPrinters()
{
    TUserStore store;
    if (!store.Load())
        throw ECliError(kExitUsage, "no se puede leer la configuración " + store.Path() + ": revise sus permisos");
    return LoadPrinterList(store);
}

void SaveUserPrinters(const std::vector<TPrinterEntry>& printers)
{
    TUserStore store;
    // The store is reloaded before saving so that its other settings are kept. A failure to load
    // it, to store the list in it, or to save it throws the same usage error.
    if (!store.Load() || !StorePrinterList(store, printers) || !store.Save())
        throw ECliError(kExitUsage, "no se pudo guardar la lista de impresoras en " + store.Path() +
                                        ": revise los permisos de la carpeta y el espacio libre");
}

std::vector<TPrinterEntry> ChosenPrinters(const std::vector<TPrinterEntry>& list, const std::vector<std::string>& names)
{
    // An empty list is an error even when names were given, so that the message can point at add
    // and discover.
    if (list.empty())
        throw ECliError(kExitUsage, "la lista de impresoras está vacía: agréguelas con «kelt-cli printers add» o "
                                    "«kelt-cli printers discover --add»");
    // Without names the whole list is returned, in stored order.
    if (names.empty())
        return list;
    std::vector<TPrinterEntry> chosen;
    // Each name adds one copy of what it finds, so a name given twice yields that printer twice.
    for (const std::string& name : names) {
        const TPrinterEntry* printer = FindPrinter(list, name);
        if (!printer)
            throw ECliError(kExitUsage, "no hay una impresora llamada «" + name + "» en la lista (kelt-cli printers list)");
        chosen.push_back(*printer);
    }
    return chosen;
}

void RunPrintersWork(TCliContext& context, const std::function<int()>& work)
{
    try {
        // The value returned by the work becomes the command's exit code; it is not changed here.
        context.exitCode = work();
    } catch (const ECliError& e) {
        context.output->Error(e.what());
        // The JSON error kind is "usage" for kExitUsage and "link" for every other exit code.
        context.output->Record({{"ok", false},
                                {"error", e.ExitCode() == kExitUsage ? "usage" : "link"},
                                {"message", e.what()},
                                {"exit_code", e.ExitCode()}});
        context.exitCode = e.ExitCode();
    }
}

} // namespace kelt
