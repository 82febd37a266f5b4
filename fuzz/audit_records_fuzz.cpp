// A detailed audit's records as the printer sends them, from arbitrary bytes:
// every record cut into its fields, and a closing's Z number, which names a
// section of an audit file, never carries a character that could end the
// name or the line.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "control/audit_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto records = kelt::ParseAuditRecords(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const kelt::TAuditRecord& record : records)
        for (char c : record.suffix)
            if (c == ']' || c == '[' || c == '\n' || c == '\r' || c == '=')
                std::abort();
    return 0;
}
