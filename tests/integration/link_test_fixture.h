/*
 * Gives each test a fresh emulator on a pseudo-terminal and a LinkHarness on its slave, logging to
 * a per-process file in the test temp directory. The link's read time-out is cut to kReadMs for
 * the test, and the earlier settings are restored in TearDown.
 */
#pragma once
// The link against the emulator over a real pseudo-terminal, with the link's
// time-outs shortened so that silence is detected quickly.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "link/link_timeouts.h"
#include "link_harness.h"
#include "sim_harness.h"

namespace kelt::testing {

inline TFieldList StatusCommand() { return {"x'0001'", "x'0000'"}; }

class LinkOverPty : public ::testing::Test {
protected:
    static constexpr int kReadMs = 600;

    void SetUp() override
    {
        saved_ = LinkTimeouts();
        TLinkTimeouts t = saved_;
        t.readMs = kReadMs;
        SetLinkTimeouts(t);
        sim_ = std::make_unique<TSimHarness>(SimOptions());
        ASSERT_TRUE(sim_->Start());
        link_ = std::make_unique<LinkHarness>(sim_->SlavePath());
        link_->Log().SetFileName(LogPath(), false);
        link_->Log().Open();
    }
    void TearDown() override
    {
        // The link goes before the emulator it talks to, and the log file is removed after both.
        link_.reset();
        sim_.reset();
        std::remove(LogPath().c_str());
        SetLinkTimeouts(saved_);
    }
    virtual TSimOptions SimOptions() const { return AtLineSpeed(); }

    std::string LogPath() const
    {
        return ::testing::TempDir() + "kelt-link-" + std::to_string(::getpid()) + ".log";
    }
    TSimulator& Sim() { return sim_->Sim(); }
    LinkHarness& Link() { return *link_; }

    std::unique_ptr<TSimHarness> sim_;
    std::unique_ptr<LinkHarness> link_;
    TLinkTimeouts saved_;
};

} // namespace kelt::testing
