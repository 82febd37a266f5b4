// The progress the host control reports while a multi-step operation runs:
// one event per answered data command, on the owner's thread, against the
// printer emulator over a pseudo-terminal.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/mirra_host_control.h"
#include "sim/logo_commands.h"
#include "sim/printer_state.h"
#include "sim_harness.h"
#include "temp_dir.h"
#include "z_closings.h"

namespace kelt {
namespace {

// Builds the fixture path with std::filesystem, so the directory in KELT_BMP_FIXTURES and the name
// are joined with one separator.
std::string Fixture(const std::string& name)
{
    return (std::filesystem::path(KELT_BMP_FIXTURES) / name).string();
}

// One progress event as the handler receives it. The defaulted equality lets whole vectors of
// events be compared with EXPECT_EQ.
struct TProgress {
    int step;
    int steps;
    bool operator==(const TProgress&) const = default;
};

struct ProgressCase {
    const char* name;
    uint16_t dataCode;
    int steps;  // what every event says; 0 when the printer decides
    // Starts the operation on the given control, with the test's temporary directory for any
    // output file, and returns whether it succeeded.
    std::function<bool(TFPMirraHostControl&, const std::string& dir)> run;
    // Lets gtest print a failing case by its name instead of by its bytes.
    friend void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }
};

class ProgressFixture : public ::testing::Test {
protected:
    // Every case gets a fresh emulator and a fresh control. The device resolver sends any port to
    // the pseudo-terminal's slave path, so the control talks to the emulator whatever port it is
    // set to.
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Start());
        RegisterLogoCommands(sim_.Sim(), sim_->Printer());
        sim_->Printer().With([](TPrinterData& d) {
            // A pre-scanned scanner lets the Scan case get past its start command and into data
            // commands.
            d.scanner.preScanned = true;
            // Provides closings for the ranges the audit cases ask for: Z 1 to 8, and dates 010324
            // to 080324.
            d.zClosings = kelt::testing::DailyZClosings(8, "0324");
        });
        control_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        control_->Port().SetDeviceResolver([path = sim_.SlavePath()](TCommPort) { return path; });
        control_->SetBaudRate(br9600);
        // Sync mode is on, so each run returns only after its operation has finished, and the
        // events can be checked right away.
        control_->SetSyncMode(true);
        ASSERT_TRUE(control_->OpenPort());
    }

    // Counts the recorded frames whose first field is the command code as two big-endian bytes;
    // for example, 0x0531 becomes the characters 0x05 and 0x31.
    size_t Received(uint16_t code)
    {
        const std::string word{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        size_t count = 0;
        for (const auto& frame : sim_->Record().Frames())
            count += !frame.fields.empty() && frame.fields[0] == word;
        return count;
    }

    TTempDir dir_;
    TSimHarness sim_;
    std::unique_ptr<TFPMirraHostControl> control_;
};

class OperationProgress : public ProgressFixture, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(OperationProgress, CountsEveryAnsweredDataCommandOnTheOwnersThread)
{
    const ProgressCase& c = GetParam();
    // The test thread owns the control, because that is the thread that calls it.
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<TProgress> seen;
    bool onOwner = true;
    control_->OnOperationProgress = [&](TFPCustomControl&, int step, int steps) {
        // Once any event arrives on another thread, onOwner stays false.
        onOwner = onOwner && std::this_thread::get_id() == owner;
        seen.push_back({step, steps});
    };
    ASSERT_TRUE(c.run(*control_, dir_.Path())) << control_->LastErrorMsg();

    const size_t data = Received(c.dataCode);
    // More than one data command is required, so a single event cannot pass for a correct count.
    ASSERT_GT(data, 1u);
    std::vector<TProgress> expected;
    // Expects one event per answered data command, numbered from 1, each with the case's steps.
    // For the logo this is {1,12} up to {12,12}; the other cases expect 0 as steps in every event.
    for (size_t i = 1; i <= data; ++i)
        expected.push_back({static_cast<int>(i), c.steps});
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(onOwner);

    // A plain command afterwards reports nothing.
    seen.clear();
    // A status command is not a multi-step operation, so the handler must stay silent.
    ASSERT_TRUE(control_->CmdGetStatus());
    EXPECT_TRUE(seen.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, OperationProgress,
    ::testing::Values(
        // 17280 characters of raster in pieces of 1536.
        ProgressCase{"Logo", 0x0531, 12,
                     [](TFPMirraHostControl& fp, const std::string&) {
                         return fp.LoadLogo(Fixture("logo_576x120_1bit.bmp"), 0);
                     }},
        ProgressCase{"Scan", 0x0748, 0,
                     [](TFPMirraHostControl& fp, const std::string& dir) {
                         // Uses format 1 and resolution 300. The printer decides how many 0x0748
                         // data commands the scan takes, which is why the case declares 0 steps.
                         return fp.ScanImage(1, dir + "/scan.raw", 300);
                     }},
        ProgressCase{"AuditByZ", 0x0814, 0,
                     [](TFPMirraHostControl& fp, const std::string& dir) {
                         return fp.DetailZAudit(0, dir + "/audit.txt", false, 1, 8);
                     }},
        ProgressCase{"CounterAuditByDate", 0x0824, 0,
                     [](TFPMirraHostControl& fp, const std::string& dir) {
                         return fp.DetailDateAcntAudit(0, dir + "/audit.txt", false, "010324", "080324");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// The emulator's handler for the logo piece is replaced, so its third piece is refused.
TEST_F(ProgressFixture, ARefusedPieceIsNotCounted)
{
    // The counter is atomic because the handler may run on a thread other than the test's.
    std::atomic<int> pieces{0};
    sim_->Commands().Register(0x0531, [&pieces](const TSimCommand&) {
        TSimAnswer answer;
        // Only the third piece gets a non-zero return code; every other piece is answered with the
        // default.
        if (++pieces == 3)
            answer.returnCode = 0x0527;
        return answer;
    });
    std::vector<TProgress> seen;
    control_->OnOperationProgress = [&](TFPCustomControl&, int step, int steps) { seen.push_back({step, steps}); };
    EXPECT_FALSE(control_->LoadLogo(Fixture("logo_576x120_1bit.bmp"), 0));
    // The two pieces that were accepted are reported with the full count of 12. The refused third
    // piece is not reported.
    EXPECT_EQ(seen, (std::vector<TProgress>{{1, 12}, {2, 12}}));
}

} // namespace
} // namespace kelt
