// The batch's report: the CSV a spreadsheet opens and the JSON a program
// reads say the same, and the exit code ranks a line failure over a refusal.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "file_text.h"
#include "printers/batch_report.h"
#include "temp_dir.h"

namespace kelt {
namespace {

// Every record gets the same port and a six-second run; each test changes only the fields it
// checks.
TBatchRecord Record(const std::string& printer, TBatchProcedure procedure, TStepOutcome outcome)
{
    TBatchRecord record;
    record.printer = printer;
    record.port = "/dev/ttyUSB0";
    record.procedure = procedure;
    record.start = {2025, 5, 12, 10, 0, 3};
    record.end = {2025, 5, 12, 10, 0, 9};
    record.outcome = outcome;
    return record;
}

TEST(BatchReport, CsvQuotesWhatWouldSplitAField)
{
    TBatchRecord ticket = Record("Caja \"Norte\", 1", TBatchProcedure::SampleTicket, TStepOutcome::Ok);
    ticket.returnText = "Resultado exitoso";
    ticket.message = "tique impreso";
    ticket.documents = {"17"};
    const std::string csv = BatchReportCsv({ticket});
    // The CSV starts with the UTF-8 byte order mark, then the header row ended by CRLF; rfind at
    // position 0 tests that the text starts with it.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFimpresora,puerto,procedimiento,inicio,fin,resultado,codigo,texto,detalle,"
                        "documentos,archivos\r\n", 0), 0u) << csv;
    // A field holding quotes and a comma is wrapped in quotes with each inner quote doubled;
    // return code 0 prints as "0000"; an empty files field still leaves its comma.
    EXPECT_NE(csv.find("\"Caja \"\"Norte\"\", 1\",/dev/ttyUSB0,Tique de ejemplo,2025-05-12T10:00:03,"
                       "2025-05-12T10:00:09,correcto,0000,Resultado exitoso,tique impreso,17,\r\n"),
              std::string::npos) << csv;
}

TEST(BatchReport, BothFilesAreWrittenSideBySide)
{
    TTempDir dir;
    TBatchRecord refused = Record("Caja 2", TBatchProcedure::Clock, TStepOutcome::Refused);
    refused.returnCode = 0x0101;
    refused.returnText = "Comando inválido para el estado actual";
    TBatchRecord diag = Record("Caja 3", TBatchProcedure::FullTest, TStepOutcome::Ok);
    diag.files = {"/tmp/d/Caja 3/EMK0000001_20250512_1000.xml"};
    const std::vector<TBatchProcedure> procedures = {TBatchProcedure::Clock, TBatchProcedure::FullTest};
    const std::string base = BatchReportBase(dir.File("Informes"), {2025, 5, 12, 10, 0, 3});
    // The base name is the given folder plus "lote-" and the start time as year-month-day, a dash,
    // then hours-minutes-seconds.
    EXPECT_EQ(base, dir.File("Informes/lote-20250512-100003"));
    TBatchReportFiles files;
    std::string error;
    ASSERT_TRUE(WriteBatchReport(base, {refused, diag}, procedures, {2025, 5, 12, 10, 0, 3}, {2025, 5, 12, 10, 1, 0},
                                 files, error))
        << error;
    EXPECT_EQ(files.csv, base + ".csv");
    EXPECT_EQ(files.json, base + ".json");

    const nlohmann::json json = nlohmann::json::parse(ReadFileText(files.json));
    EXPECT_EQ(json["procedures"], nlohmann::json({"clock", "diag"}));
    // Exit code 1 because the only outcome that is not Ok is a refusal.
    EXPECT_EQ(json["exit_code"], 1);
    ASSERT_EQ(json["results"].size(), 2u);
    EXPECT_EQ(json["results"][0]["outcome"], "refused");
    // The return code goes into the JSON as four hex digits in a string, 0x0101 becoming "0101".
    EXPECT_EQ(json["results"][0]["return_code"], "0101");
    EXPECT_EQ(json["results"][0]["return_text"], "Comando inválido para el estado actual");
    EXPECT_EQ(json["results"][1]["files"][0], "/tmp/d/Caja 3/EMK0000001_20250512_1000.xml");
    EXPECT_NE(ReadFileText(files.csv).find("Caja 2,/dev/ttyUSB0,Fecha y hora de la PC"), std::string::npos);
}

TEST(BatchReport, AFolderThatCannotBeMadeIsSaid)
{
    TTempDir dir;
    WriteFileText(dir.File("taken"), "a file where the folder would go");
    TBatchReportFiles files;
    std::string error;
    // With a regular file where the folder must go, writing fails and the error text says so.
    EXPECT_FALSE(WriteBatchReport(dir.File("taken/lote"), {}, {}, {}, {}, files, error));
    EXPECT_NE(error.find("no se pudo escribir el informe"), std::string::npos) << error;
}

TEST(BatchExit, LineFailureWinsOverRefusalWhichWinsOverCancel)
{
    using O = TStepOutcome;
    auto code = [](std::vector<O> outcomes) {
        std::vector<TBatchRecord> records;
        for (O o : outcomes)
            records.push_back(Record("x", TBatchProcedure::Clock, o));
        return BatchExitCode(records);
    };
    // Failed gives 2 whatever else is there, Refused gives 1, Cancelled gives 130 only when
    // nothing was refused or failed, and all Ok gives 0.
    EXPECT_EQ(code({O::Ok, O::Ok}), 0);
    EXPECT_EQ(code({O::Ok, O::Refused}), 1);
    EXPECT_EQ(code({O::Refused, O::Failed, O::Skipped}), 2);
    EXPECT_EQ(code({O::Ok, O::Cancelled}), 130);
    EXPECT_EQ(code({O::Cancelled, O::Refused}), 1);
}

} // namespace
} // namespace kelt
