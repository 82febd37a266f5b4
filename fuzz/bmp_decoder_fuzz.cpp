// Feeds arbitrary bytes to the bitmap decoder and, when they decode, to the
// logo conversion: either a clean EBmpError or a raster of the right length.

#include "control/logo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kelt::TLogo logo;
    try {
        logo.LoadFromMemory(std::span<const uint8_t>(data, size));
    } catch (const kelt::EBmpError&) {
        if (!logo.Empty())
            std::abort();
        return 0;
    }
    const std::string text = logo.GetLogoData();
    const size_t expected =
        2 * static_cast<size_t>(logo.Width()) * static_cast<size_t>(std::min(logo.Height(), 2304) / 8);
    if (text.size() != expected)
        std::abort();
    return 0;
}
