// The emulator started in the state a technician finds a printer in: the
// words it answers with, a document left open, and the options' complaints.

#include <gtest/gtest.h>

#include <cstdio>

#include "case_name.h"
#include "sim/start_state.h"
#include "sim_harness.h"

namespace kelt {
namespace {

struct StartCase {
    std::vector<std::pair<const char*, const char*>> options;
    uint16_t printerStatus;
    uint16_t fiscalStatus;
};

class StartState : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartState, TheEmulatorAnswersWithIt)
{
    TSimOptions options = AtLineSpeed(115200);
    TSimStartDocument document = TSimStartDocument::None;
    for (const auto& [name, value] : GetParam().options) {
        std::string error;
        ASSERT_TRUE(IsStartStateOption(name));
        ASSERT_TRUE(ApplyStartStateOption(name, value, options, document, error)) << error;
    }
    TSimHarness sim(options);
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(sim->PrinterStatus(), GetParam().printerStatus);
    EXPECT_EQ(sim->Printer().FiscalStatus(), GetParam().fiscalStatus);
}

INSTANTIATE_TEST_SUITE_P(Options, StartState, ::testing::Values(
    StartCase{{}, 0x0000, 0xC000},
    StartCase{{{"--cover", "open"}}, 0x2000, 0xC000},
    StartCase{{{"--cover", "open"}, {"--cover", "closed"}}, 0x0000, 0xC000},
    StartCase{{{"--receipt", "near-end"}}, 0x0001, 0xC000},
    StartCase{{{"--receipt", "out"}, {"--cover", "open"}}, 0x2002, 0xC000},
    StartCase{{{"--memory", "almost-full"}}, 0x0000, 0xC400},
    StartCase{{{"--memory", "failure"}}, 0x0000, 0xCC00},
    StartCase{{{"--mode", "training"}, {"--memory", "full"}}, 0x0000, 0x8800},
    StartCase{{{"--mode", "blocked"}}, 0x0000, 0x0000}),
    testing::NamedBy([](const StartCase& c) {
        std::string name = "default";
        for (const auto& [option, value] : c.options)
            name += std::string(" ") + option + " " + value;
        return name;
    }));

TEST(StartDocument, ATicketLeftOpenIsNumberedAndShowsInTheStatus)
{
    TSimHarness sim(AtLineSpeed(115200));
    ASSERT_TRUE(sim.Start());
    std::string error;
    ASSERT_TRUE(OpenStartDocument(sim.Sim(), TSimStartDocument::Ticket, error)) << error;
    EXPECT_EQ(sim->Printer().Document(), TSimDocKind::Ticket);
    EXPECT_EQ(sim->Printer().FiscalStatus() & 0x000F, 0x0001);
    sim->Printer().With([](TPrinterData& d) { EXPECT_EQ(d.document.number, 1u); });
}

TEST(StartDocument, ANonFiscalOneOpensUnderAnOpenCover)
{
    TSimOptions options = AtLineSpeed(115200);
    TSimStartDocument document = TSimStartDocument::None;
    std::string error;
    ASSERT_TRUE(ApplyStartStateOption("--cover", "open", options, document, error));
    ASSERT_TRUE(ApplyStartStateOption("--document", "nonfiscal", options, document, error));
    TSimHarness sim(options);
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(OpenStartDocument(sim.Sim(), document, error)) << error;
    EXPECT_EQ(sim->Printer().Document(), TSimDocKind::NFRoll);
    // The cover was opened after the document: it is still open.
    EXPECT_EQ(sim->PrinterStatus(), 0x2000);
}

TEST(StartDocument, ABlockedPrinterOpensNoneAndSaysWhy)
{
    TSimOptions options = AtLineSpeed(115200);
    TSimStartDocument document = TSimStartDocument::None;
    std::string error;
    ASSERT_TRUE(ApplyStartStateOption("--mode", "blocked", options, document, error));
    TSimHarness sim(options);
    ASSERT_TRUE(sim.Start());
    EXPECT_FALSE(OpenStartDocument(sim.Sim(), TSimStartDocument::Ticket, error));
    EXPECT_NE(error.find("no se puede empezar con un tique abierto"), std::string::npos) << error;
}

TEST(StartOptions, AValueNotTakenNamesTheOnesThatAre)
{
    TSimOptions options;
    TSimStartDocument document = TSimStartDocument::None;
    std::string error;
    EXPECT_FALSE(ApplyStartStateOption("--receipt", "half", options, document, error));
    EXPECT_EQ(error, "--receipt: valor desconocido «half» (use normal, near-end, out)");
    EXPECT_FALSE(ApplyStartStateOption("--document", "invoice", options, document, error));
    EXPECT_EQ(error, "--document: valor desconocido «invoice» (use none, ticket, nonfiscal)");
    EXPECT_FALSE(IsStartStateOption("--paper"));
}

TEST(StartOptions, TheProgramListsThemInItsHelp)
{
    std::FILE* help = ::popen(KELT_SIM_PROGRAM " --help", "r");
    ASSERT_NE(help, nullptr);
    std::string text;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, help))
        text.append(buffer, n);
    EXPECT_EQ(::pclose(help), 0);
    for (const char* option : {"--cover V", "--receipt V", "--memory V", "--mode V", "--document V"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
} // namespace kelt
