/*
 * Builds an audit range from typed dates or daily-closing numbers and sends the printer the
 * summary or detailed audit commands for that range. counterSet chooses between the by-counter and
 * the fiscal commands, and byDate chooses between the date and the Z commands. Both print calls
 * sync the component first and send each command through steps.Run. A detailed report is one start
 * command, then one continue command per page while the printer's second extra field says more
 * pages remain, then an end or a cancel command.
 */
#include "procedures/audit_procedures.h"

#include <charconv>
#include <cstdio>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_cancel.h"
#include "procedures/procedure_error.h"

namespace kelt {

namespace {

// Rejects an empty text, anything from_chars cannot read, trailing characters and values outside
// 0..INT16_MAX; "12a" stops at 'a' and throws, and "-1" parses but then fails the range check.
int16_t ZNumber(const std::string& text)
{
    int value = -1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc() || end != last || value < 0 || value > INT16_MAX)
        throw EProcedureError("\"" + text + "\" no es un número de Z válido");
    return static_cast<int16_t>(value);
}

} // namespace

std::string AuditDate(int year, int month, int day)
{
    char text[16];
    // Each part keeps only its last two digits, so a year of 1234 is written as 34.
    std::snprintf(text, sizeof text, "%02d%02d%02d", day % 100, month % 100, year % 100);
    return text;
}

TAuditRange AuditRangeByDate(const std::string& fromDate, const std::string& toDate)
{
    TAuditRange range;
    range.byDate = true;
    range.fromDate = fromDate;
    range.toDate = toDate;
    return range;
}

TAuditRange AuditRangeByZ(const std::string& fromText, const std::string& toText)
{
    TAuditRange range;
    range.byDate = false;
    range.toZ = ZNumber(toText);
    range.fromZ = ZNumber(fromText);
    return range;
}

void PrintAuditSummary(TPrinterSteps& steps, const TAuditRange& r, bool counterSet)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.SyncFP();
    steps.Run([&] {
        if (counterSet)
            return r.byDate ? fp.CmdAuditDateAcntResume(true, r.fromDate, r.toDate)
                            : fp.CmdAuditZAcntResume(true, r.fromZ, r.toZ);
        return r.byDate ? fp.CmdAuditDateResume(true, r.fromDate, r.toDate) : fp.CmdAuditZResume(true, r.fromZ, r.toZ);
    });
}

TAuditOutcome PrintAuditDetail(TPrinterSteps& steps, const TAuditRange& r, bool counterSet, TProcedureCancel* cancel,
                               const std::function<void(int)>& pagesAsked)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.SyncFP();
    steps.Run([&] {
        if (counterSet)
            return r.byDate ? fp.CmdStartDetailDateAcntAudit(true, r.fromDate, r.toDate)
                            : fp.CmdStartDetailZAcntAudit(true, r.fromZ, r.toZ);
        return r.byDate ? fp.CmdStartDetailDateAudit(true, r.fromDate, r.toDate)
                        : fp.CmdStartDetailZAudit(true, r.fromZ, r.toZ);
    });

    int pages = 0;
    bool more = true;
    while (more) {
        steps.Run([&] { return counterSet ? fp.CmdContDetailAcntAudit() : fp.CmdContDetailAudit(); });
        more = fp.GetExtraBoolField(2);
        ++pages;
        if (pagesAsked)
            pagesAsked(pages);
        // Cancel is checked only while pages remain; once the last page is in, the report is ended
        // normally even if a cancel was requested.
        if (more && cancel && cancel->Requested()) {
            steps.Run([&] { return counterSet ? fp.CmdCancelDetailAcntAudit() : fp.CmdCancelDetailAudit(); });
            return TAuditOutcome::Cancelled;
        }
    }
    steps.Run([&] { return counterSet ? fp.CmdEndDetailAcntAudit() : fp.CmdEndDetailAudit(); });
    return TAuditOutcome::Finished;
}

} // namespace kelt
