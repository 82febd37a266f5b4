#pragma once
// How an emulator starts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim_fault.h"
#include "sim_refusal.h"
#include "work_time.h"

namespace kelt {

// Online, covers closed, paper in both rolls.
constexpr uint16_t kDefaultPrinterStatus = 0x0000;
// Fiscal mode, fiscal memory fine, no document open, fiscal day closed.
constexpr uint16_t kDefaultFiscalStatus = 0xC000;

struct TSimOptions {
    int baud = 1200;                  // the printer's own line speed, the workbench's first
    // Take and give bytes no faster than the line carries them, as a UART
    // does; off only for benchmarks and tests of pure logic.
    bool pace = true;
    std::string linkPath;             // a symbolic link to the slave device, kept while running
    std::string paperPath;            // where printed documents go
    std::vector<TSimFault> faults;    // armed at start
    std::vector<TSimRefusal> refusals;  // armed at start
    // What "Carac. fiscales" answers as the dip-switch state; nothing: the
    // emulator's own (0x0005, which forbids changing the line speed).
    std::optional<uint16_t> dipSwitches;
    std::optional<TWorkTime> workTime;  // for every command
    uint16_t printerStatus = kDefaultPrinterStatus;
    uint16_t fiscalStatus = kDefaultFiscalStatus;
    bool keepTraffic = true;          // record every byte and frame (tests); counts are always kept
};

} // namespace kelt
