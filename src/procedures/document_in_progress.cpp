/*
 * Reads the open document's state from the printer's answer fields. GetTicketInfo sends the ticket
 * query with Run, so a refusal throws, and copies fields 1 to 15. It then quietly asks for payment
 * and VAT information, and parses each only when the query is accepted and every number it needs
 * is a plain integer. GetNonFiscalInfo asks the printer; LastNonFiscalInfo only reads fields 1 and
 * 2 of the answer fp holds last.
 */
#include "procedures/document_in_progress.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

std::optional<int64_t> Number(const std::string& text)
{
    // At most 18 characters, so the value stays below 10^18 and value * 10 cannot overflow
    // int64_t. A lone "-", "+5" or " 5" gives nothing.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    return text[0] == '-' ? -value : value;
}

// Payment information: the count n, n pairs of description and amount, then
// the amount paid and the change.
void ReadPayments(TFPMirraHostControl& fp, TTicketInfo& info)
{
    const std::optional<int64_t> count = Number(fp.GetExtraField(1));
    if (!count || *count < 0 || *count > 1000)
        return;
    // Field 1 is the count and the pairs fill fields 2 to 2n+1, so paid is field 2n+2. With n = 2,
    // paid is field 6 and change is field 7. The cap of 1000 keeps the field number within
    // int32_t.
    const int32_t paidField = static_cast<int32_t>(2 + *count * 2);
    const std::optional<int64_t> paid = Number(fp.GetExtraField(paidField));
    const std::optional<int64_t> change = Number(fp.GetExtraField(paidField + 1));
    const std::optional<int64_t> total = Number(info.total);
    // A missing paid or change amount leaves all three texts empty. A total that is not a number
    // leaves only toPay empty.
    if (!paid || !change)
        return;
    info.paid = std::to_string(*paid);
    info.change = std::to_string(*change);
    if (total)
        info.toPay = std::to_string(std::max<int64_t>(*total - *paid, 0));
}

// VAT information: the count n, then n triples of rate, amount and tax.
void ReadTaxes(TFPMirraHostControl& fp, TTicketInfo& info)
{
    const std::optional<int64_t> count = Number(fp.GetExtraField(1));
    if (!count || *count < 0 || *count > 1000)
        return;
    int64_t taxes = 0;
    for (int32_t i = 0; i < *count; ++i) {
        // Triple i starts at field 2 + 3i, and the tax is its third member: for i = 1, the tax is
        // field 7.
        const std::optional<int64_t> tax = Number(fp.GetExtraField(2 + i * 3 + 2));
        // One unreadable tax leaves taxes empty rather than holding a partial sum.
        if (!tax)
            return;
        taxes += *tax;
    }
    info.taxes = std::to_string(taxes);
}

} // namespace

TTicketInfo GetTicketInfo(TPrinterSteps& steps)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.Run([&] { return fp.CmdTckGetInfo(); });
    TTicketInfo info;
    std::string* const texts[] = {&info.number,       &info.total,        &info.itemCount,    &info.itemMax,
                                  &info.adjustCount,  &info.adjustMax,    &info.taxCount,     &info.taxMax,
                                  &info.paymentCount, &info.paymentMax,   &info.donationCount, &info.donationMax};
    for (int32_t field = 1; field <= 12; ++field)
        *texts[field - 1] = fp.GetExtraField(field);
    const std::optional<int64_t> phase = Number(fp.GetExtraField(13));
    // No number, or a phase outside 0 to 4, gives -1.
    info.phase = phase && *phase >= tphInitial && *phase <= tphFinal ? static_cast<int>(*phase) : -1;
    // Without a donation there is nothing donated.
    if (Number(info.donationCount) == 0)
        info.donations = std::string(1, '0');
    info.exempt = fp.GetExtraField(14);
    info.vatSubject = fp.GetExtraField(15);

    // A refusal of either quiet query leaves its fields empty without throwing.
    if (steps.RunQuiet([&] { return fp.CmdTckGetPayInfo(); }))
        ReadPayments(fp, info);
    if (steps.RunQuiet([&] { return fp.CmdTckGetVATInfo(false); }))
        ReadTaxes(fp, info);
    return info;
}

TNonFiscalInfo GetNonFiscalInfo(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdNFGetInfo(); });
    return LastNonFiscalInfo(steps);
}

TNonFiscalInfo LastNonFiscalInfo(TPrinterSteps& steps)
{
    return {steps.FP().GetExtraField(1), steps.FP().GetExtraField(2)};
}

} // namespace kelt
