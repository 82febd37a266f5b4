#pragma once
// The fiscal-memory audits the printer prints: a summary, or the detailed
// report that the printer hands out page by page, over a range of dates or of
// daily closings, in the fiscal or the by-counter command set.

#include <cstdint>
#include <functional>
#include <string>

namespace kelt {

class TPrinterSteps;
class TProcedureCancel;

struct TAuditRange {
    bool byDate = true;
    std::string fromDate;  // ddmmyy
    std::string toDate;
    int16_t fromZ = 0;
    int16_t toZ = 0;
};

// "ddmmyy".
std::string AuditDate(int year, int month, int day);
TAuditRange AuditRangeByDate(const std::string& fromDate, const std::string& toDate);
// The Z numbers as typed; the "to" text is read first. A text that is not a
// number from 0 to 32767 throws EProcedureError before anything is sent.
TAuditRange AuditRangeByZ(const std::string& fromText, const std::string& toText);

void PrintAuditSummary(TPrinterSteps& steps, const TAuditRange& range, bool counterSet);

enum class TAuditOutcome { Finished, Cancelled };

// Starts the report, asks for pages while the printer says more remain, then
// ends it. pagesAsked: after every page, the pages asked for so far. A cancel
// request is honoured after the page being asked for; the report is then
// cancelled in the printer, so no audit is left open.
TAuditOutcome PrintAuditDetail(TPrinterSteps& steps, const TAuditRange& range, bool counterSet,
                               TProcedureCancel* cancel = nullptr,
                               const std::function<void(int pagesAsked)>& pagesAsked = {});

} // namespace kelt
