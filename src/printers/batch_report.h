#pragma once
// The report of a batch, for the technician and for the customer: one row per
// printer and procedure (printer, port, procedure, start, end, outcome,
// return code and text, what happened, document numbers, files written), as
// a CSV file for a spreadsheet and a JSON file for programs, side by side.

#include <string>
#include <vector>

#include "printers/batch_procedures.h"

namespace kelt {

struct TBatchReportFiles {
    std::string csv;
    std::string json;
};

// "<folder>/lote-yyyymmdd-hhmmss": the two files take .csv and .json.
std::string BatchReportBase(const std::string& folder, const TFPDateTime& start);

// The CSV text: a header line, then one line per record; UTF-8 with a byte
// order mark, so that a spreadsheet reads the accents right.
std::string BatchReportCsv(const std::vector<TBatchRecord>& records);
// The JSON text: the batch's procedures, start and end, and its records.
std::string BatchReportJson(const std::vector<TBatchRecord>& records, const std::vector<TBatchProcedure>& procedures,
                            const TFPDateTime& start, const TFPDateTime& end);

// Writes both beside each other (base + ".csv" and ".json"), the folder made
// when missing. False, with the reason (Spanish) in error, when either fails.
bool WriteBatchReport(const std::string& base, const std::vector<TBatchRecord>& records,
                      const std::vector<TBatchProcedure>& procedures, const TFPDateTime& start,
                      const TFPDateTime& end, TBatchReportFiles& written, std::string& error);

// "2025-05-12T10:00:03": how the report writes a time.
std::string ReportTimeText(const TFPDateTime& when);

// 0 when every record is ok; 1 when some printer refused; 2 when the port or
// the line failed on some printer (it wins over a refusal); 130 when the
// batch was cancelled and nothing failed.
int BatchExitCode(const std::vector<TBatchRecord>& records);

} // namespace kelt
