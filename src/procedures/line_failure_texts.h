#pragma once
// What the technician reads when the line's device could tell why it failed:
// a headline in place of the component's generic message, and what to check.

#include <string>
#include <vector>

#include "platform/line_failure.h"

namespace kelt {

struct TLineFailureText {
    std::string headline;             // empty: the component's message stands
    std::vector<std::string> causes;  // empty: the error's own causes stand
};

// device is the port's device or address as the technician gave it.
TLineFailureText LineFailureText(const TLineFailure& failure, const std::string& device);

} // namespace kelt
