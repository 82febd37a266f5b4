// kelt-cli decode: a traffic log in words, one row per exchange.

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "traffic/traffic_columns.h"
#include "traffic/traffic_pairer.h"
#include "platform/utf8_path.h"

namespace kelt {

namespace {

struct TDecodeArgs {
    std::string file;
    bool csv = false;
};

nlohmann::json FieldTexts(const TDecodedFrame& frame)
{
    nlohmann::json texts = nlohmann::json::array();
    for (const TDecodedField& field : frame.fields)
        texts.push_back(field.text);
    return texts;
}

// Keys appear only when the row has them. The code and name come from the command frame, or from
// the answer when the row has no command.
nlohmann::json RowJson(const TTrafficRecord& row)
{
    nlohmann::json json{{"time", TimeText(row.timeMs, row.exactTime)},
                        {"kind", KindId(row.kind)},
                        {"highlighted", row.Highlighted()}};
    if (!row.text.empty())
        json["text"] = row.text;
    if (row.durationMs)
        json["duration_ms"] = *row.durationMs;
    const TDecodedFrame* named = row.command ? &*row.command : row.answer ? &*row.answer : nullptr;
    if (named && named->hasCode) {
        json["code"] = WordText(named->code);
        json["name"] = named->commandName;
    }
    if (named && named->hasExtension)
        json["extension"] = WordText(named->extension);
    if (row.command) {
        json["fields"] = FieldTexts(*row.command);
        // A frame that did not decode cleanly keeps its row, with the decoder's error added beside
        // the fields.
        if (!row.command->Good())
            json["command_error"] = row.command->error;
    }
    if (row.answer) {
        const TDecodedFrame& answer = *row.answer;
        json["answer_fields"] = FieldTexts(answer);
        if (answer.hasReturnCode) {
            json["return_code"] = WordText(answer.returnCode);
            json["return_text"] = answer.returnText;
        }
        if (answer.hasStatus) {
            json["printer_status"] = WordText(answer.printerStatus);
            json["fiscal_status"] = WordText(answer.fiscalStatus);
            // flags lists only the ids of the status flags the answer carries.
            nlohmann::json flags = nlohmann::json::array();
            for (const TStatusFlag& flag : answer.flags)
                flags.push_back(flag.id);
            json["flags"] = flags;
        }
        if (!answer.Good())
            json["answer_error"] = answer.error;
    }
    return json;
}

std::string RowText(const TTrafficRecord& row)
{
    const TTrafficColumns c = RecordColumns(row);
    // Highlighted rows start with "! " so they stand out, and other rows get two spaces so the
    // columns stay aligned.
    std::string line = (row.Highlighted() ? "! " : "  ") + c.time + "  " + c.name;
    if (!c.code.empty())
        line += " [" + c.code + "]";
    if (!c.fields.empty())
        line += "  " + c.fields;
    // The result is left out when it only repeats the name.
    if (!c.result.empty() && c.result != c.name)
        line += "  = " + c.result;
    if (!c.flags.empty())
        line += "  {" + c.flags + "}";
    if (!c.duration.empty())
        line += "  (" + c.duration + ")";
    return line;
}

void Decode(TCliContext& context, const TDecodeArgs& args)
{
    TCliOutput& out = *context.output;
    std::ostringstream text;
    // "-" reads the whole log from standard input. A file is opened in binary mode, so its line
    // ends reach the decoder untranslated on Windows.
    if (args.file == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(Utf8Path(args.file), std::ios::binary);
        // decode needs no printer session, so an unreadable file writes its own error record and
        // sets the usage exit code directly.
        if (!in) {
            const std::string why = "no se puede leer el registro de tráfico «" + args.file + "»: revise la ruta y los permisos";
            out.Error(why);
            out.Record({{"ok", false}, {"error", "usage"}, {"message", why}, {"exit_code", kExitUsage}});
            context.exitCode = kExitUsage;
            return;
        }
        text << in.rdbuf();
    }
    const std::vector<TTrafficRecord> rows = DecodeTrafficLog(text.str());
    // CSV goes straight to stdout with CRLF line ends, and only in text mode; in JSON mode --csv
    // is ignored.
    if (args.csv && !out.Json()) {
        std::cout << CsvHeader() << "\r\n";
        for (const TTrafficRecord& row : rows)
            std::cout << CsvLine(row) << "\r\n";
        std::cout.flush();
    } else {
        // Each row is handed to the output both as a text line and as a JSON record.
        for (const TTrafficRecord& row : rows) {
            out.Text(RowText(row));
            out.Record(RowJson(row));
        }
    }
    context.exitCode = kExitDone;
}

} // namespace

void AddDecodeCommand(CLI::App& app, TCliContext& context)
{
    auto args = std::make_shared<TDecodeArgs>();
    CLI::App* decode = app.add_subcommand("decode", "Muestra en palabras un registro de tráfico (KELT_FP.log)");
    decode->add_option("LOGFILE", args->file, "El registro de tráfico; - para la entrada estándar")->required();
    decode->add_flag("--csv", args->csv, "Filas en CSV en vez de texto");
    decode->callback([&context, args] { Decode(context, *args); });
}

} // namespace kelt
