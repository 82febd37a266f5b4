/*
 * Runs one command's work inside a printer session; a session that cannot be opened becomes an
 * error record and an exit code, and nothing is run.
 */
#include <memory>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"

namespace kelt {

void WithPrinter(TCliContext& context, const std::function<void(TCliSession&)>& work)
{
    std::unique_ptr<TCliSession> session;
    try {
        session = std::make_unique<TCliSession>(context.link, *context.output, *context.watch);
    } catch (const ECliError& e) {
        context.output->Error(e.what());
        context.output->Record({{"ok", false}, {"error", "usage"}, {"message", e.what()}, {"exit_code", e.ExitCode()}});
        context.exitCode = e.ExitCode();
        return;
    }
    // The exit code of a session that opened comes from its Run.
    context.exitCode = session->Run([&] { work(*session); });
}

} // namespace kelt
