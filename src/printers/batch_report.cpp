/*
 * Turns a batch's records into two reports, a CSV text and a JSON text, and writes them side by
 * side under one base path. BatchReportBase names the base from the batch's start time.
 * WriteBatchReport builds both texts and writes the CSV, then the JSON. BatchExitCode condenses
 * the records' outcomes into one exit code, which the JSON also carries. Both texts write times
 * through ReportTimeText and return codes in the same four-digit hex form, and both leave the code
 * out (an empty cell, or null) when a record has neither a code nor a text.
 */
#include "printers/batch_report.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/utf8_path.h"
#include "platform/whole_file.h"

namespace kelt {

namespace {

// Four upper-case hex digits, zero-padded, so 0x1A gives "001A". The eight-byte buffer holds the
// longest result, "FFFF", and its terminator.
std::string Hex(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// RFC 4180: a field with a comma, a quote or a line break goes in quotes,
// its quotes doubled.
std::string CsvField(const std::string& text)
{
    // A field without any of these characters goes out as it is. Otherwise the text say "hi", ok
    // becomes "say ""hi"", ok".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    // Items are joined by single spaces, so all of a record's document numbers, or all of its
    // paths, fill one cell.
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

} // namespace

std::string ReportTimeText(const TFPDateTime& when)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", when.year, when.month, when.day, when.hour,
                  when.minute, when.second);
    return text;
}

std::string BatchReportBase(const std::string& folder, const TFPDateTime& start)
{
    char name[40];
    std::snprintf(name, sizeof name, "lote-%04d%02d%02d-%02d%02d%02d", start.year, start.month, start.day,
                  start.hour, start.minute, start.second);
    std::error_code ec;
    // An empty folder means the current working directory. The name holds the start time only to
    // the second, so two batches started in the same second get the same base.
    const std::filesystem::path where = folder.empty() ? std::filesystem::current_path(ec) : Utf8Path(folder);
    return PathUtf8(where / name);
}

std::string BatchReportCsv(const std::vector<TBatchRecord>& records)
{
    // A UTF-8 byte order mark comes first, then the header and the records, each line ending in CR
    // LF. The procedure column takes the Spanish name, while the JSON takes the key.
    std::string text = "\xEF\xBB\xBF";
    text += "impresora,puerto,procedimiento,inicio,fin,resultado,codigo,texto,detalle,documentos,archivos\r\n";
    for (const TBatchRecord& r : records) {
        const std::vector<std::string> fields = {
            r.printer,
            r.port,
            BatchProcedureDef(r.procedure).name,
            ReportTimeText(r.start),
            ReportTimeText(r.end),
            OutcomeText(r.outcome),
            r.returnText.empty() && r.returnCode == 0 ? std::string() : Hex(r.returnCode),
            r.returnText,
            r.message,
            Joined(r.documents),
            Joined(r.files),
        };
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i == 0 ? "" : ",") + CsvField(fields[i]);
        text += "\r\n";
    }
    return text;
}

std::string BatchReportJson(const std::vector<TBatchRecord>& records, const std::vector<TBatchProcedure>& procedures,
                            const TFPDateTime& start, const TFPDateTime& end)
{
    nlohmann::json keys = nlohmann::json::array();
    for (TBatchProcedure procedure : procedures)
        keys.push_back(BatchProcedureDef(procedure).key);
    nlohmann::json results = nlohmann::json::array();
    for (const TBatchRecord& r : records) {
        nlohmann::json row{{"printer", r.printer},
                           {"port", r.port},
                           {"procedure", BatchProcedureDef(r.procedure).key},
                           {"procedure_name", BatchProcedureDef(r.procedure).name},
                           {"start", ReportTimeText(r.start)},
                           {"end", ReportTimeText(r.end)},
                           {"outcome", OutcomeKey(r.outcome)},
                           {"message", r.message},
                           {"documents", r.documents},
                           {"files", r.files}};
        // A record with code 0 and an empty text gets null for both fields rather than "0000" and
        // an empty string. The CSV leaves its cell empty in the same case.
        if (!r.returnText.empty() || r.returnCode != 0) {
            row["return_code"] = Hex(r.returnCode);
            row["return_text"] = r.returnText;
        } else {
            row["return_code"] = nullptr;
            row["return_text"] = nullptr;
        }
        results.push_back(std::move(row));
    }
    const nlohmann::json report{{"procedures", keys},
                                {"start", ReportTimeText(start)},
                                {"end", ReportTimeText(end)},
                                {"exit_code", BatchExitCode(records)},
                                {"results", results}};
    // Texts from the printer may hold bytes that are no UTF-8; they are replaced, not fatal.
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool WriteBatchReport(const std::string& base, const std::vector<TBatchRecord>& records,
                      const std::vector<TBatchProcedure>& procedures, const TFPDateTime& start,
                      const TFPDateTime& end, TBatchReportFiles& written, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path folder = Utf8Path(base).parent_path();
    std::error_code ec;
    if (!folder.empty())
        fs::create_directories(folder, ec);
    const std::string csv = base + ".csv";
    const std::string json = base + ".json";
    // The CSV is written first. When the JSON write then fails, the CSV already written stays in
    // place and written is left unchanged.
    if (!WriteFileAtomically(csv, BatchReportCsv(records), 0644)) {
        error = "no se pudo escribir el informe «" + csv + "»: revise que la carpeta exista, sus permisos y el "
                "espacio libre";
        return false;
    }
    if (!WriteFileAtomically(json, BatchReportJson(records, procedures, start, end), 0644)) {
        error = "no se pudo escribir el informe «" + json + "»: revise los permisos de la carpeta y el espacio libre";
        return false;
    }
    // The paths handed back are absolute; a relative base is resolved against the current
    // directory.
    written.csv = PathUtf8(fs::absolute(Utf8Path(csv), ec));
    written.json = PathUtf8(fs::absolute(Utf8Path(json), ec));
    return true;
}

int BatchExitCode(const std::vector<TBatchRecord>& records)
{
    bool refused = false;
    bool cancelled = false;
    for (const TBatchRecord& r : records) {
        // A failure ends the scan at once with 2. Otherwise a refusal anywhere gives 1, even
        // beside cancelled records, and 130 comes only from cancellation without any refusal. Ok
        // and skipped records give 0: the outcomes Ok, Refused, Cancelled yield 1, and Ok, Skipped
        // yield 0.
        if (r.outcome == TStepOutcome::Failed)
            return 2;
        refused = refused || r.outcome == TStepOutcome::Refused;
        cancelled = cancelled || r.outcome == TStepOutcome::Cancelled;
    }
    if (refused)
        return 1;
    return cancelled ? 130 : 0;
}

} // namespace kelt
