// The frames the host control puts on the line for the workbench's samples are
// the frames the emulator's own tests expect for them: both halves read the
// command set the same way, field by field.

#include <gtest/gtest.h>

#include "mirra_e2e_samples.h"
#include "mirra_samples.h"

namespace kelt::testing {
namespace {

// Splits a 16-bit code into its high byte and then its low byte. For example, 0x0801 becomes the
// bytes 0x08 then 0x01, the way the frame carries a code or extension as one field.
std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// host is what the test sends through the control. printer is the emulator's own expected steps,
// one per frame, in order.
struct TWireCase {
    const char* name;
    std::vector<THostStep> host;
    std::vector<TStep> printer;
};

void PrintTo(const TWireCase& c, std::ostream* os)
{
    *os << c.name;
}

// The pay note as the workbench sends it: with its optional lines.
TStep PayNoteWithOptionalLines()
{
    // Starts from the emulator's pay note sample and writes the workbench's optional lines into
    // its data fields, since the host sends them with the note.
    TStep note = HomologatedSamples()[8];
    const TFieldList optional{"12345678",
                              "lugar y fecha",
                              "lugar y fecha opcional 1",
                              "lugar y fecha opcional 2",
                              "marco legal 1",
                              "marco legal 2",
                              "transferencia o cesion 1",
                              "transferencia o cesion 2",
                              "transferencia o cesion 3",
                              "transferencia o cesion 4",
                              "transferencia o cesion 5",
                              "transferencia o cesion 6",
                              "transferencia o cesion 7",
                              "transferencia o cesion 8",
                              "transferencia o cesion 9",
                              "domicilio",
                              "localidad",
                              "telefono",
                              "010101",
                              "cant cuotas",
                              "000000000100",
                              "Linea de datos libre 1",
                              "Linea de datos libre 2",
                              "Linea de datos libre 3",
                              "Linea de datos libre 4"};
    // Field numbers (from 1) of optional lines 1 to 25.
    const int at[] = {1, 3, 4, 5, 7, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                      25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
    for (size_t i = 0; i < optional.size(); ++i)
        note.data[static_cast<size_t>(at[i] - 1)] = optional[i];
    return note;
}

std::vector<TWireCase> Cases()
{
    std::vector<TWireCase> cases{
        {"SimpleTicket", TicketSteps(false), TicketSample(false)},
        {"CompleteTicket", TicketSteps(true), TicketSample(true)},
        {"SimpleTicketInvoice", InvoiceSteps(false, false), InvoiceSample(false, false)},
        {"CompleteTicketInvoice", InvoiceSteps(true, false), InvoiceSample(true, false)},
        {"SimpleDebitNote", InvoiceSteps(false, true), InvoiceSample(false, true)},
        {"CompleteDebitNote", InvoiceSteps(true, true), InvoiceSample(true, true)},
        {"SimpleCreditNote", CreditNoteSteps(false), CreditNoteSample(false)},
        {"CompleteCreditNote", CreditNoteSteps(true), CreditNoteSample(true)},
        {"NonFiscal", NonFiscalSteps(), NonFiscalSample()},
        {"ZReport", ZReportSteps(), {{0x0801, 0x0C00}}},
        {"XReport", XReportSteps(), {{0x0802, 0x0C01}}},
        {"JournalReport", JournalReportSteps(), {{0x0803, 0x0C00}}},
    };
    // The names follow the index order of HomologatedSteps. The loop below pairs names[i] with
    // steps i and sample i.
    const char* const names[] = {"CreditCard", "Pharmacy",      "Parking",  "Delivery",
                                 "ServicePayment", "MoneyInOut", "ChangeCoupon", "CurrentAccountCoupon",
                                 "PayNote",    "ReceiptX",      "CreditOperationNotice"};
    const auto documents = HomologatedSamples();
    for (size_t i = 0; i < documents.size(); ++i)
        cases.push_back({names[i], HomologatedSteps(i), {i == 8 ? PayNoteWithOptionalLines() : documents[i]}});
    return cases;
}

class MirraWire : public MirraEndToEnd, public ::testing::WithParamInterface<TWireCase> {};

TEST_P(MirraWire, HostFramesAreTheFramesThePrinterExpects)
{
    // The frame count is taken before the run, so frames sent while the fixture started up are
    // left out of the comparison.
    const size_t before = Sim().Record().Frames().size();
    ASSERT_TRUE(RunAll(GetParam().host));
    const auto frames = Sim().Record().Frames();
    const std::vector<TStep>& expected = GetParam().printer;
    // Exactly one frame per expected step must have arrived. Otherwise the loop below would index
    // past the recorded frames.
    ASSERT_EQ(frames.size() - before, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // An expected frame is rebuilt as a code word, then an extension word, then the data
        // fields. This matches the field list the emulator recorded.
        TFieldList wire{Word(expected[i].code), Word(expected[i].extension)};
        wire.insert(wire.end(), expected[i].data.begin(), expected[i].data.end());
        EXPECT_EQ(frames[before + i].fields, wire) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, MirraWire, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelt::testing
