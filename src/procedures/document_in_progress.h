#pragma once
// What the printer has open: a ticket's totals, counters and phase, or a
// non-fiscal document's number and printed lines. Every function throws
// EProcedureError.

#include <optional>
#include <string>

namespace kelt {

class TPrinterSteps;

// A ticket's phase, as the ticket information reports it.
enum TTicketPhase : int { tphInitial = 0, tphSale = 1, tphAdjust = 2, tphPayment = 3, tphFinal = 4 };

struct TTicketInfo {
    // The ticket information answer, fields as the printer sends them.
    std::string number;
    std::string total;
    std::string itemCount, itemMax;
    std::string adjustCount, adjustMax;
    std::string taxCount, taxMax;
    std::string paymentCount, paymentMax;
    std::string donationCount, donationMax;
    int phase = -1;          // -1: not a phase the printer names
    std::string exempt;
    std::string vatSubject;

    // From the payment and VAT information, when the printer gives them;
    // empty otherwise. Amounts in the printer's own units.
    std::string paid;
    std::string toPay;       // total less paid, never below 0
    std::string change;
    std::string donations;   // "0" when nothing was donated; the printer names no total
    std::string taxes;       // the sum of the taxes of every rate
};

// The open ticket's information, then (quietly: a refusal leaves them empty)
// its payments and taxes.
TTicketInfo GetTicketInfo(TPrinterSteps& steps);

struct TNonFiscalInfo {
    std::string number;
    std::string lines;
};

// Asks the printer for the open non-fiscal document.
TNonFiscalInfo GetNonFiscalInfo(TPrinterSteps& steps);
// Fields 1 and 2 of the last answer, without asking.
TNonFiscalInfo LastNonFiscalInfo(TPrinterSteps& steps);

} // namespace kelt
