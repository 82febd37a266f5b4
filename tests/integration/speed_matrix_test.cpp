// Every printer procedure the workbench and the command line share, run on
// the paced emulator at the workbench's 1200 bit/s and at the top speed, and
// the longest frame of each kind at the speeds between: each succeeds, and
// each document reaches the paper exactly once. At 1200 bit/s a long frame
// takes seconds on the wire, longer than the read time itself, so the link's
// real time-outs are kept.
//
// Chosen so the suite stays short: at 115200 bit/s every case; at 1200 bit/s
// the longest homologated frames ("Pagaré", 613 bytes, and "Tarjeta de
// Crédito", 471), a logo of three blocks (frames of about 800 bytes), a
// ticket and the header and trailer lines; at 2400, 4800 and 9600 bit/s
// "Pagaré", the logo and the ticket-invoice, whose opening frame is the
// longest fiscal one.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "procedures/line_procedures.h"
#include "procedures/logo_procedures.h"
#include "procedures/printer_steps.h"
#include "procedures/sample_documents.h"
#include "sim/sim_command.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

constexpr int kLogoWidth = 576;
constexpr int kLogoHeight = 24;   // three rows of bytes: 1728 bytes, three blocks

void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// A 1-bit bitmap of dots scattered so its bytes take every value, as a real
// picture's do, escaped bytes among them.
void WriteLogo(const std::string& path)
{
    const uint32_t stride = (kLogoWidth + 31) / 32 * 4;
    const uint32_t offset = 14 + 40 + 8;
    std::string bmp = "BM";
    Put(bmp, offset + stride * kLogoHeight, 4);
    Put(bmp, 0, 4);
    Put(bmp, offset, 4);
    Put(bmp, 40, 4);
    Put(bmp, kLogoWidth, 4);
    Put(bmp, kLogoHeight, 4);
    Put(bmp, 1, 2);
    Put(bmp, 1, 2);
    Put(bmp, 0, 4);
    Put(bmp, stride * kLogoHeight, 4);
    Put(bmp, 2835, 4);
    Put(bmp, 2835, 4);
    Put(bmp, 2, 4);
    Put(bmp, 0, 4);
    Put(bmp, 0x00000000, 4);  // index 0 black
    Put(bmp, 0x00FFFFFF, 4);  // index 1 white
    uint32_t seed = 12345;
    for (int row = 0; row < kLogoHeight; ++row)
        for (uint32_t i = 0; i < stride; ++i) {
            seed = seed * 1103515245u + 12345u;
            bmp.push_back(static_cast<char>(seed >> 16));
        }
    std::ofstream(path, std::ios::binary) << bmp;
}

struct TMatrixWork {
    const char* name;
    // Runs the procedure; dir is the test's own folder.
    std::function<void(TPrinterSteps&, const std::string& dir)> run;
    size_t documents;     // what reaches the paper
    const char* printed;  // a text the document carries
};

TMatrixWork Sample(const char* name, void (*print)(TPrinterSteps&, bool), bool complete, const char* printed)
{
    return {name, [print, complete](TPrinterSteps& s, const std::string&) { print(s, complete); }, 1, printed};
}

TMatrixWork Invoice(const char* name, bool complete, bool debitNote)
{
    return {name,
            [complete, debitNote](TPrinterSteps& s, const std::string&) {
                PrintSampleTicketInvoice(s, complete, debitNote);
            },
            1, debitNote ? "TIQUE NOTA DE DEBITO" : "TIQUE FACTURA"};
}

TMatrixWork Homologated(const char* name, int kind)
{
    return {name, [kind](TPrinterSteps& s, const std::string&) { PrintSampleHomologated(s, kind); }, 1,
            "DOCUMENTO NO VALIDO COMO FACTURA"};
}

TMatrixWork Report(const char* name, void (*print)(TPrinterSteps&), const char* printed)
{
    return {name, [print](TPrinterSteps& s, const std::string&) { print(s); }, 1, printed};
}

const TMatrixWork kLines{"HeaderAndTrailerLines",
                         [](TPrinterSteps& s, const std::string&) {
                             for (TLineGroup group : {TLineGroup::lgHeaders, TLineGroup::lgTrailers})
                                 SendLines(s, group, [](int index) {
                                     return "^eLinea " + std::to_string(index) + " ^Ede prueba del banco";
                                 });
                         },
                         0, nullptr};

const TMatrixWork kLogo{"LogoOfThreeBlocks",
                        [](TPrinterSteps& s, const std::string& dir) {
                            const std::string file = dir + "/logo.bmp";
                            WriteLogo(file);
                            ASSERT_EQ(SendLogo(s, file, 0), TLogoOutcome::Sent);
                            PrintLogoTest(s);
                        },
                        1, "DOCUMENTO NO FISCAL"};

struct TMatrixCase {
    TMatrixWork work;
    int baud;
};

void PrintTo(const TMatrixCase& c, std::ostream* os) { *os << c.work.name << "At" << c.baud; }

class SpeedMatrix : public ::testing::TestWithParam<TMatrixCase> {
protected:
    void SetUp() override
    {
        TSimOptions options = AtLineSpeed(GetParam().baud);
        options.paperPath = dir_.File("paper.txt");
        sim_ = std::make_unique<TSimHarness>(options);
        ASSERT_TRUE(sim_->Start());
        fp_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        fp_->Port().SetDeviceResolver([path = sim_->SlavePath()](TCommPort) { return path; });
        fp_->SetBaudRate(BaudOf(GetParam().baud));
        fp_->SetSyncMode(true);
        steps_ = std::make_unique<TPrinterSteps>(*fp_);
    }
    void TearDown() override
    {
        steps_.reset();
        fp_.reset();
        if (sim_)
            sim_->Stop();
    }

    static TBaudRate BaudOf(int bitsPerSecond)
    {
        for (int ordinal = br1200; ordinal <= br115200; ++ordinal)
            if (BitsPerSecondFor(ordinal) == bitsPerSecond)
                return static_cast<TBaudRate>(ordinal);
        return br9600;
    }

    TTempDir dir_;
    std::unique_ptr<TSimHarness> sim_;
    std::unique_ptr<TFPMirraHostControl> fp_;
    std::unique_ptr<TPrinterSteps> steps_;
};

TEST_P(SpeedMatrix, SucceedsAndPrintsEachDocumentOnce)
{
    const TMatrixWork& work = GetParam().work;
    work.run(*steps_, dir_.Path());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(fp_->LastError(), EFP_Success) << fp_->LastErrorMsg();
    const auto printed = sim_->Sim().Printer().With([](const TPrinterData& d) { return d.printed; });
    ASSERT_EQ(printed.size(), work.documents);
    for (const std::string& document : printed)
        EXPECT_NE(document.find(work.printed), std::string::npos) << document;
    // Every frame arrived whole, long ones included.
    for (const TReceivedFrame& frame : sim_->Sim().Record().Frames())
        EXPECT_TRUE(frame.checksumOk);
}

const std::vector<TMatrixWork>& EveryProcedure()
{
    static const std::vector<TMatrixWork> all = [] {
        std::vector<TMatrixWork> w = {
            Sample("Ticket", PrintSampleTicket, false, "descripcion"),
            Sample("TicketComplete", PrintSampleTicket, true, "descripcion extra #4"),
            Invoice("TicketInvoice", false, false),
            Invoice("TicketInvoiceComplete", true, false),
            Invoice("DebitNote", false, true),
            Invoice("DebitNoteComplete", true, true),
            Sample("CreditNote", PrintSampleCreditNote, false, "TIQUE NOTA DE CREDITO"),
            Sample("CreditNoteComplete", PrintSampleCreditNote, true, "TIQUE NOTA DE CREDITO"),
            Report("NonFiscal", PrintSampleNonFiscal, "DOCUMENTO NO FISCAL"),
            Report("XReport", PrintXReport, "Nro. X:"),
            Report("ZReport", PrintZReport, "Nro. Z:"),
            Report("JournalReport", PrintJournalReport, "Ultimo cierre Z:"),
        };
        const char* names[HomologatedSampleCount] = {
            "CreditCard", "Pharmacy", "Parking", "Delivery", "ServicePayment", "CashInOut",
            "Exchange", "CurrentAccount", "Pagare", "ReceiptX", "CreditOperation"};
        for (int kind = 0; kind < HomologatedSampleCount; ++kind)
            w.push_back(Homologated(names[kind], kind));
        w.push_back(kLines);
        w.push_back(kLogo);
        return w;
    }();
    return all;
}

const TMatrixWork& Named(const std::string& name)
{
    for (const TMatrixWork& w : EveryProcedure())
        if (name == w.name)
            return w;
    static const TMatrixWork none{"Missing", [](TPrinterSteps&, const std::string&) { FAIL(); }, 0, ""};
    return none;
}

std::vector<TMatrixCase> Cases()
{
    std::vector<TMatrixCase> cases;
    for (const TMatrixWork& w : EveryProcedure())
        cases.push_back({w, 115200});
    for (const char* name : {"Pagare", "CreditCard", "LogoOfThreeBlocks", "Ticket", "HeaderAndTrailerLines"})
        cases.push_back({Named(name), 1200});
    for (int baud : {2400, 4800, 9600})
        for (const char* name : {"Pagare", "LogoOfThreeBlocks", "TicketInvoice"})
            cases.push_back({Named(name), baud});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedMatrix, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.work.name) + "At" + std::to_string(info.param.baud);
});

} // namespace
} // namespace kelt::testing
