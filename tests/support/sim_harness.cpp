/*
 * Builds and owns one emulator for a test. AtLineSpeed sets only the baud of otherwise default
 * options. The harness turns a failed start into a gtest failure that carries the emulator's last
 * error, and stops the emulator when it is destroyed. TSimTest makes a fresh harness for each test
 * from the overridable SimOptions.
 */
#include "sim_harness.h"

namespace kelt {

TSimOptions AtLineSpeed(int baud)
{
    TSimOptions options;
    options.baud = baud;
    return options;
}

TSimHarness::TSimHarness(TSimOptions options)
    : sim_(std::make_unique<TSimulator>(std::move(options)))
{
}

TSimHarness::~TSimHarness()
{
    Stop();
}

::testing::AssertionResult TSimHarness::Start()
{
    if (sim_->Start())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the emulator did not start: " << sim_->LastError();
}

void TSimHarness::Stop()
{
    sim_->Stop();
}

TFieldList TSimHarness::LastReceivedFields() const
{
    const auto frames = sim_->Record().Frames();
    return frames.empty() ? TFieldList{} : frames.back().fields;
}

void TSimTest::SetUp()
{
    harness_ = std::make_unique<TSimHarness>(SimOptions());
    ASSERT_TRUE(harness_->Start());
}

void TSimTest::TearDown()
{
    harness_.reset();
}

} // namespace kelt
