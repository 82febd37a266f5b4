// Header and trailer lines in both their forms from arbitrary bytes: the
// technician's markup turned into the printer's line and the printer's line
// (as read back from the printer) into markup, and the attributes in effect
// at any place of a line.

#include <cstdint>
#include <string>

#include "procedures/rt_format_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t at = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const kelt::TKELTRTFormatTools tools;
    const std::string printer = tools.ToPrinterText(text);
    tools.FromPrinterText(printer);
    tools.FromPrinterText(text);
    tools.FlagsAt(text, at);
    tools.FlagsAt(tools.FromPrinterText(text), at);
    return 0;
}
