#pragma once
// The printer's answers to the commands every family shares: its start-up
// and internal process errors, line speed, mechanism tests, fiscal
// characteristics, system events, debug and block information.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <functional>

#include "command_table.h"

namespace kelt {

struct TSimSystemEvent {
    int year = 2024;     // 2000 to 2127
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int type = 0;        // 0 to 31
    std::string source;  // four characters
    uint16_t line = 0;
};

// The ten bytes the printer keeps per event: date word, time word (both
// little-endian), the source's four characters, the source line (little-endian).
std::string EncodeSystemEvent(const TSimSystemEvent& event);

// What the base commands answer; tests change it while the emulator runs.
class TSimDiagnostics {
public:
    TSimDiagnostics();

    void SetInitError(uint16_t code);
    void SetProcessError(uint16_t code);
    // Twelve fields: version name, country, major, minor, build, mechanism id
    // and name, fiscal memory, journal and RAM sizes, jumper, dip switches.
    void SetFiscalChars(TFieldList fields);
    // The last of the twelve: the dip switches, two bytes. With bit 0 or 1 on
    // they forbid changing the line speed.
    void SetDipSwitches(uint16_t switches);
    void SetSystemEvents(std::vector<TSimSystemEvent> events);
    void SetDebugInfo(TFieldList fields);
    void SetBlockInfo(const std::string& source, uint16_t line, uint16_t reason, uint16_t command);

    uint16_t InitError() const;
    uint16_t ProcessError() const;
    TFieldList FiscalChars() const;
    std::vector<TSimSystemEvent> SystemEvents() const;
    TFieldList DebugInfo() const;
    TFieldList BlockInfo() const;

private:
    mutable std::mutex lock_;
    uint16_t initError_ = 0;
    uint16_t processError_ = 0;
    TFieldList fiscalChars_;
    std::vector<TSimSystemEvent> events_;
    TFieldList debugInfo_;
    TFieldList blockInfo_;
};

// Registers the handlers of 0x0003, 0x0004, 0x000A, 0x0201, 0x0204, 0x020A,
// 0x0220, 0x0221 and 0x0230; they answer from the returned data.
std::shared_ptr<TSimDiagnostics> RegisterBaseCommands(TCommandTable& table);

} // namespace kelt
