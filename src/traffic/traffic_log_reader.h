#pragma once
// Reads the traffic log back, line by line, into link events. The log's fixed
// texts are recognised in English and in Spanish, whichever language wrote them.

#include <optional>
#include <string>

#include "traffic/traffic_event.h"

namespace kelt {

class TTrafficLogReader {
public:
    // nullopt for the date line and blank lines. A line ending in CR is taken
    // without it.
    std::optional<TTrafficEvent> ReadLine(std::string line);

private:
    int64_t lastTimeMs_ = -1;
    int64_t dayOffsetMs_ = 0;
};

} // namespace kelt
