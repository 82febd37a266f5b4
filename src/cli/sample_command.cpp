// kelt-cli sample: the workbench's sample documents and reports.

#include <CLI/CLI.hpp>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "procedures/printer_steps.h"
#include "procedures/sample_documents.h"

namespace kelt {

namespace {

// Options shared by every sample subcommand: complete for the fiscal ones, dnfhKind as the 1-based
// N of dnfh, and yes for z.
struct TSampleArgs {
    bool complete = false;
    int dnfhKind = 0;
    bool yes = false;
};

// Prints the confirmation text and sends the result record. document_number is added only when the
// session has one.
void Printed(TCliSession& session, const std::string& document, const std::string& text, bool complete)
{
    session.Output().Text(text);
    nlohmann::json record{{"command", "sample"}, {"document", document}, {"variant", complete ? "complete" : "simple"}};
    if (const auto number = session.DocumentNumber())
        record["document_number"] = *number;
    session.Result(record);
}

// A sample interrupted half way leaves its document open: SyncFP cancels it.
void Sample(TCliContext& context, const std::string& document, const std::string& text, bool complete,
            std::function<void(TPrinterSteps&)> print)
{
    // The interrupt handler is registered before anything is printed, so Ctrl+C during print
    // reaches SyncFP through the session's steps.
    WithPrinter(context, [&](TCliSession& session) {
        session.OnInterrupt([steps = &session.Steps()] { steps->SyncFP(); });
        print(session.Steps());
        Printed(session, document, text, complete);
    });
}

} // namespace

// Registers "sample" with one subcommand per sample document; each callback reaches the printer
// through Sample.
void AddSampleCommand(CLI::App& app, TCliContext& context)
{
    auto args = std::make_shared<TSampleArgs>();
    CLI::App* sample = app.add_subcommand("sample", "Imprime los documentos de prueba del banco de trabajo");
    // Exactly one sample subcommand must be named.
    sample->require_subcommand(1);

    // A fiscal sample's print function also takes the complete flag. invoice and debit-note share
    // PrintSampleTicketInvoice, told apart by its last argument.
    struct TFiscal {
        const char* name;
        const char* help;
        const char* text;
        void (*print)(TPrinterSteps&, bool complete);
    };
    // static, so the &f each callback captures stays valid after this function returns.
    static const TFiscal fiscal[] = {
        {"ticket", "Tique", "Tique impreso", [](TPrinterSteps& s, bool c) { PrintSampleTicket(s, c); }},
        {"invoice", "Tique-factura", "Tique-factura impreso",
         [](TPrinterSteps& s, bool c) { PrintSampleTicketInvoice(s, c, false); }},
        {"debit-note", "Tique-nota de débito", "Tique-nota de débito impresa",
         [](TPrinterSteps& s, bool c) { PrintSampleTicketInvoice(s, c, true); }},
        {"credit-note", "Tique-nota de crédito", "Tique-nota de crédito impresa",
         [](TPrinterSteps& s, bool c) { PrintSampleCreditNote(s, c); }},
    };
    for (const TFiscal& f : fiscal) {
        CLI::App* command = sample->add_subcommand(f.name, f.help);
        command->add_flag("--complete", args->complete,
                          "Cinco ítems, subtotal, recargo, descuento y pago en vez de un ítem");
        // args->complete is read when the callback runs, after CLI11 has parsed --complete into
        // it.
        command->callback([&context, args, &f] {
            Sample(context, f.name, f.text, args->complete, [&](TPrinterSteps& s) { f.print(s, args->complete); });
        });
    }

    struct TOther {
        const char* name;
        const char* help;
        const char* text;
        void (*print)(TPrinterSteps&);
    };
    // Samples without a --complete variant; their print functions are used directly and Printed
    // always marks them "simple".
    static const TOther others[] = {
        {"nonfiscal", "Documento no fiscal", "Documento no fiscal impreso", PrintSampleNonFiscal},
        {"x", "Reporte X", "Reporte X impreso", PrintXReport},
        {"journal", "Informe de jornada", "Informe de jornada impreso", PrintJournalReport},
    };
    for (const TOther& o : others) {
        sample->add_subcommand(o.name, o.help)->callback([&context, &o] {
            Sample(context, o.name, o.text, false, [&](TPrinterSteps& s) { o.print(s); });
        });
    }

    // The Z closing ends the fiscal day for good: a script must say it means it.
    CLI::App* z = sample->add_subcommand("z", "Reporte Z: cierra la jornada fiscal (no se puede deshacer; pide --yes)");
    z->add_flag("--yes", args->yes, "Confirma el cierre de la jornada fiscal");
    z->callback([&context, args] {
        // Without --yes nothing is sent to the printer. The error is reported in the same JSON
        // form as RunPrintersWork uses for usage errors, with exit code kExitUsage.
        if (!args->yes) {
            const std::string why = "el reporte Z cierra la jornada fiscal y no se puede deshacer: "
                                    "no se envió nada; repita con --yes para cerrarla";
            context.output->Error(why);
            context.output->Record({{"ok", false}, {"error", "usage"}, {"message", why}, {"exit_code", kExitUsage}});
            context.exitCode = kExitUsage;
            return;
        }
        Sample(context, "z", "Reporte Z impreso", false, [](TPrinterSteps& s) { PrintZReport(s); });
    });

    // The help lists the kinds numbered from 1, in the order of HomologatedSampleNames.
    std::string kinds = "Documento no fiscal homologado N:";
    for (int i = 0; i < HomologatedSampleCount; ++i)
        kinds += "\n  " + std::to_string(i + 1) + " " + HomologatedSampleNames()[static_cast<size_t>(i)];
    CLI::App* dnfh = sample->add_subcommand("dnfh", kinds);
    dnfh->add_option("N", args->dnfhKind, "1 a " + std::to_string(HomologatedSampleCount))
        ->required()
        ->check(CLI::Range(1, HomologatedSampleCount));
    dnfh->callback([&context, args] {
        // N is 1-based on the command line and 0-based for the names and for
        // PrintSampleHomologated: N = 1 selects index 0.
        const int kind = args->dnfhKind - 1;
        const std::string name = HomologatedSampleNames()[static_cast<size_t>(kind)];
        Sample(context, "dnfh", name + " impreso", false, [kind](TPrinterSteps& s) { PrintSampleHomologated(s, kind); });
    });
}

} // namespace kelt
