// The per-user settings store read from an arbitrary file: reading never
// fails on a file that is there, and what it saves reads back as itself, so
// a second save writes the same bytes as the first.

#include <cstdint>
#include <cstdlib>

#include "platform/user_store.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = kelt::fuzz::ScratchFile("registry.ini", data, size);
    kelt::TUserStore first(path);
    if (!first.Load() || !first.Save())
        std::abort();
    const std::string saved = kelt::fuzz::ReadScratch(path);
    kelt::TUserStore second(path);
    if (!second.Load() || !second.Save())
        std::abort();
    if (kelt::fuzz::ReadScratch(path) != saved)
        std::abort();
    return 0;
}
