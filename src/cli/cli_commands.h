#pragma once
// The subcommands of kelt-cli. Each adds itself to the application; its
// callback leaves the run's exit code in the context.

#include <string>

#include "cli/cli_output.h"
#include "cli/cli_session.h"

namespace CLI {
class App;
}

namespace kelt {

struct TCliContext {
    TLinkOptions link;
    bool json = false;
    TCliOutput* output = nullptr;
    TInterruptWatch* watch = nullptr;
    int exitCode = 0;
};

// Opens a session on the printer and runs the work in it; the exit code goes
// into the context.
void WithPrinter(TCliContext& context, const std::function<void(TCliSession&)>& work);

void AddStatusCommand(CLI::App& app, TCliContext& context);
void AddSendCommand(CLI::App& app, TCliContext& context);
void AddDecodeCommand(CLI::App& app, TCliContext& context);
void AddLogoCommand(CLI::App& app, TCliContext& context);
void AddAuditCommand(CLI::App& app, TCliContext& context);
void AddLinesCommand(CLI::App& app, TCliContext& context);
void AddDateTimeCommand(CLI::App& app, TCliContext& context);
void AddAutodetectCommand(CLI::App& app, TCliContext& context);
void AddSampleCommand(CLI::App& app, TCliContext& context);
void AddDiagCommand(CLI::App& app, TCliContext& context);
void AddPortsCommand(CLI::App& app, TCliContext& context);
void AddPrintersCommand(CLI::App& app, TCliContext& context);


} // namespace kelt
