#pragma once
// Refusals the emulated printer can be told to give: a command answered with
// a return code of choice instead of its work, as a printer that lacks paper,
// sits in the wrong state or finds a field wrong answers it. For classes and
// for tests of how the host shows a refusal.
//
// Text form (the --refuse option; items separated by commas):
//   COMMAND=CODE[:K]   both in hexadecimal, with or without 0x ("0A01=0304",
//                      "0x0A01=0x0304"); CODE is not 0000
// K is the number of such commands refused (every one by default), or * for
// every one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim_fault.h"

namespace kelt {

struct TSimRefusal {
    uint16_t command = 0;
    uint16_t returnCode = 0;
    int commands = kUntilCleared;   // refusals left; kUntilCleared: every one

    bool operator==(const TSimRefusal&) const = default;
};

// nullopt (and a message in error) when the text is not a refusal list.
std::optional<std::vector<TSimRefusal>> ParseRefusals(const std::string& text, std::string& error);
// The text form of one refusal, as ParseRefusals reads it.
std::string RefusalText(const TSimRefusal& refusal);

} // namespace kelt
