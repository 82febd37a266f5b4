// The printer's system-event records from arbitrary bytes: each record
// decoded and written out as the diagnostics show it, or the whole answer
// refused with the procedures' error.

#include <cstdint>
#include <string>
#include <vector>

#include "procedures/diagnostic_data.h"
#include "procedures/procedure_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<kelt::TKELTDiagSysEvent> events;
    try {
        kelt::DecodeSystemEvents(std::string(reinterpret_cast<const char*>(data), size), events);
    } catch (const kelt::EProcedureError&) {
    }
    for (const kelt::TKELTDiagSysEvent& event : events)
        event.EventText();
    return 0;
}
