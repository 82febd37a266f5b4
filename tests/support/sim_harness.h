#pragma once
// Starting the printer emulator in a test.
//
//   TSimHarness sim;                       // paced, at the hosts' 9600 bit/s
//   TSimHarness sim(AtLineSpeed(19200));
//   ASSERT_TRUE(sim.Start());
//   ... open sim.SlavePath() ...
//
// or derive a fixture from TSimTest and override SimOptions().

#include <gtest/gtest.h>

#include <memory>

#include "sim/simulator.h"

namespace kelt {

// The emulator as tests take it: paced like the line it stands for, at the
// speed their hosts open at unless they say otherwise.
constexpr int kTestLineSpeed = 9600;
TSimOptions AtLineSpeed(int baud = kTestLineSpeed);

class TSimHarness {
public:
    explicit TSimHarness(TSimOptions options = AtLineSpeed());
    ~TSimHarness();

    ::testing::AssertionResult Start();
    void Stop();

    TSimulator& Sim() { return *sim_; }
    TSimulator* operator->() { return sim_.get(); }
    const std::string& SlavePath() const { return sim_->SlavePath(); }
    // The fields of the last command the emulator received, as raw bytes.
    TFieldList LastReceivedFields() const;

private:
    std::unique_ptr<TSimulator> sim_;
};

class TSimTest : public ::testing::Test {
protected:
    virtual TSimOptions SimOptions() const { return AtLineSpeed(); }

    void SetUp() override;
    void TearDown() override;

    TSimulator& Sim() { return harness_->Sim(); }
    const std::string& SlavePath() const { return harness_->SlavePath(); }

private:
    std::unique_ptr<TSimHarness> harness_;
};

} // namespace kelt
