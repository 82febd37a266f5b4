#pragma once
// A bench of emulated printers for the tests: each a paced emulator on a pty
// of its own in the state asked for, some behind the real ser2net, and the
// list entry that reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/link_timeouts.h"
#include "platform/message_catalog.h"
#include "printers/printer_list.h"
#include "ser2net_server.h"
#include "sim/start_state.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {

// How a test wants one printer of its bench.
struct TBenchPrinter {
    std::string name;
    int lineSpeed = 115200;                 // the emulator's own
    std::vector<std::pair<const char*, const char*>> start = {};  // kelt-sim start options
    TSimStartDocument document = TSimStartDocument::None;
    bool behindSer2net = false;             // reached through ser2net (RFC 2217)
    TBaudRate listed = br115200;            // the speed the list says
};

class BenchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bench speaks Spanish, as both its programs select at start.
        SelectLanguage("es");
        // A printer that says nothing costs a test this long, not 3.5 s.
        saved_ = LinkTimeouts();
        TLinkTimeouts shorter = saved_;
        shorter.readMs = 700;
        SetLinkTimeouts(shorter);
    }
    void TearDown() override
    {
        servers_.clear();
        sims_.clear();
        SetLinkTimeouts(saved_);
    }

    // Starts the printers; the entries reach them in the same order.
    void StartBench(const std::vector<TBenchPrinter>& printers)
    {
        for (const TBenchPrinter& p : printers) {
            TSimOptions options = AtLineSpeed(p.lineSpeed);
            TSimStartDocument ignored = TSimStartDocument::None;
            for (const auto& [option, value] : p.start) {
                std::string error;
                ASSERT_TRUE(ApplyStartStateOption(option, value, options, ignored, error)) << error;
            }
            auto sim = std::make_unique<TSimHarness>(options);
            ASSERT_TRUE(sim->Start());
            std::string error;
            ASSERT_TRUE(OpenStartDocument(sim->Sim(), p.document, error)) << error;
            TPrinterEntry entry{p.name, sim->SlavePath(), p.listed, protocol_Extended, {}};
            if (p.behindSer2net) {
                auto server = std::make_unique<TSer2net>(dir_.Path());
                ASSERT_TRUE(server->Start(sim->SlavePath(), TSer2net::TKind::Rfc2217));
                entry.port = server->Address();
                servers_.push_back(std::move(server));
            }
            entries_.push_back(entry);
            sims_.push_back(std::move(sim));
        }
    }

    TSimulator& Sim(size_t i) { return sims_.at(i)->Sim(); }
    const std::vector<TPrinterEntry>& Entries() const { return entries_; }

    TTempDir dir_;

private:
    TLinkTimeouts saved_;
    std::vector<std::unique_ptr<TSimHarness>> sims_;
    std::vector<std::unique_ptr<TSer2net>> servers_;
    std::vector<TPrinterEntry> entries_;
};

} // namespace kelt::testing
