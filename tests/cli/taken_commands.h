#pragma once
// What a run of kelt-cli left behind: the commands the emulator took, and the
// program's JSON lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/sim_command.h"
#include "sim/simulator.h"

namespace kelt::testing {

// The codes of the commands the emulator took, in order.
inline std::vector<uint16_t> Codes(const TSimulator& sim)
{
    std::vector<uint16_t> codes;
    for (const TReceivedFrame& frame : sim.Record().Frames())
        if (auto command = DecodeCommand(frame))
            codes.push_back(command->code);
    return codes;
}

inline std::optional<TSimCommand> LastCommand(const TSimulator& sim, uint16_t code)
{
    std::optional<TSimCommand> last;
    for (const TReceivedFrame& frame : sim.Record().Frames())
        if (auto command = DecodeCommand(frame); command && command->code == code)
            last = command;
    return last;
}

inline size_t CommandsTaken(const TSimulator& sim, uint16_t code)
{
    size_t count = 0;
    for (uint16_t taken : Codes(sim))
        count += taken == code;
    return count;
}

inline std::vector<nlohmann::json> JsonLines(const std::string& out)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

} // namespace kelt::testing
