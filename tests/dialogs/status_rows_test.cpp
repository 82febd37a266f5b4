// The monitor's value texts for the decoded enumerations that the emulator's
// status words do not reach one by one: documents and sub-states.

#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "control/status_rows.h"

namespace kelt {
namespace {

// One document value and the key its row is expected to show.
struct TDocumentCase {
    TDocument document;
    const char* key;
};

class DocumentRow : public ::testing::TestWithParam<TDocumentCase> {};

TEST_P(DocumentRow, NamesTheDocumentInProgress)
{
    // The look pairs the row's text key with its tone.
    const TRowLook look = DocumentLook(GetParam().document);
    EXPECT_EQ(std::string(look.key), GetParam().key);
    // A document row is painted Plain whatever the document.
    EXPECT_EQ(look.tone, TRowTone::Plain);
}

// Several enumerators share "Reserved", and so does the out-of-range value 200, which names the
// case after it.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentRow, ::testing::Values(
    TDocumentCase{dctNothing, "None"}, TDocumentCase{dctTicket, "Ticket"},
    TDocumentCase{dctTckInv, "Ticket-invoice"}, TDocumentCase{dctCredNote, "Credit note"},
    TDocumentCase{dctAudit, "Audit"}, TDocumentCase{dctNFH, "Non fiscal approved"},
    TDocumentCase{dctNFRoll, "Non fiscal roll"}, TDocumentCase{dctNFSlip, "Non fiscal slip"},
    TDocumentCase{dctReserved, "Reserved"}, TDocumentCase{dctPay, "Reserved"},
    TDocumentCase{dctDebitNote, "Debit note"}, TDocumentCase{dctCredDebit, "Credit/Debit Note"},
    TDocumentCase{dctRetCredDebit, "Return Credit/Debit Note"},
    TDocumentCase{dctGenReport, "General report"}, TDocumentCase{dctDNF, "Non fiscal"},
    TDocumentCase{dctCheck, "Check"}, TDocumentCase{dctMoneyOut, "Reserved"},
    TDocumentCase{dctCrdNtCrdFisc, "Reserved"}, TDocumentCase{static_cast<TDocument>(200), "Reserved"}),
    kelt::testing::NamedBy([](const TDocumentCase& c) { return c.key; }));

struct TSubStateCase {
    TFiscalSubStates subState;
    const char* key;
};

class SubStateRow : public ::testing::TestWithParam<TSubStateCase> {};

TEST_P(SubStateRow, NamesTheSubState)
{
    // Only the key is checked for sub-states, not the tone.
    EXPECT_EQ(std::string(SubStateLook(GetParam().subState).key), GetParam().key);
}

// fsNoSubstates gives "Reserved" rather than "None"; only fsNothing gives "None".
INSTANTIATE_TEST_SUITE_P(SubStates, SubStateRow, ::testing::Values(
    TSubStateCase{fsNothing, "None"}, TSubStateCase{fsAuditPortSel, "DGI Audit"},
    TSubStateCase{fsScannerConfig, "Scan"}, TSubStateCase{fsLogoConfig, "Logo"},
    TSubStateCase{fsAuditInProg, "Audit"}, TSubStateCase{fsReserved, "Reserved"},
    TSubStateCase{fsNoSubstates, "Reserved"}, TSubStateCase{fsEJAuditInProg, "EJAudit"}),
    kelt::testing::NamedBy([](const TSubStateCase& c) { return c.key; }));

TEST(StationRow, ARollSizedToTheSlipHasItsOwnText)
{
    EXPECT_EQ(std::string(StationLook(stRollSizeInSlip).key), "Roll size in slip");
    // A station value outside the enumeration gives "Unknown", where a document outside its range
    // gives "Reserved".
    EXPECT_EQ(std::string(StationLook(static_cast<TStation>(9)).key), "Unknown");
}

} // namespace
} // namespace kelt
