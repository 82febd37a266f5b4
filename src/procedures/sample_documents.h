#pragma once
// The sample documents a technician prints to prove that the printer prints
// every kind of document after installation or repair. Each first brings the
// printer out of whatever it was doing (SyncFP), then sends its fixed
// commands; the first failure throws EProcedureError and leaves the document
// open for the next sample to cancel.

#include <array>

namespace kelt {

class TPrinterSteps;

// complete: five items, subtotal, surcharge, discount and payment instead of one item.
void PrintSampleTicket(TPrinterSteps& steps, bool complete);
// A ticket-invoice, or with debitNote the ticket debit note built the same way.
void PrintSampleTicketInvoice(TPrinterSteps& steps, bool complete, bool debitNote);
void PrintSampleCreditNote(TPrinterSteps& steps, bool complete);
// A non-fiscal document of one dashed line; it also shows a logo just sent.
void PrintSampleNonFiscal(TPrinterSteps& steps);

void PrintXReport(TPrinterSteps& steps);
void PrintZReport(TPrinterSteps& steps);
void PrintJournalReport(TPrinterSteps& steps);

// The homologated non-fiscal documents, in the order the workbench lists them.
inline constexpr int HomologatedSampleCount = 11;
// The kinds' names as the technician reads them (UTF-8).
const std::array<const char*, HomologatedSampleCount>& HomologatedSampleNames();
// kind: 0 to HomologatedSampleCount - 1; anything else throws EProcedureError.
void PrintSampleHomologated(TPrinterSteps& steps, int kind);

} // namespace kelt
