// The INI-style section file read from arbitrary bytes, a value written into
// it, and the text it writes read back: the second text is the first.

#include <cstdint>
#include <cstdlib>

#include "platform/ini_file.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = kelt::fuzz::ScratchFile("audit.ini", data, size);
    kelt::TIniFile first(path);
    if (!first.Load())
        std::abort();
    first.WriteString("CierreZ_0001", "Numero", "0001");
    if (!first.UpdateFile())
        std::abort();
    const std::string written = first.Text();
    kelt::TIniFile second(path);
    if (!second.Load() || second.Text() != written)
        std::abort();
    if (second.ReadString("CierreZ_0001", "Numero") != "0001")
        std::abort();
    return 0;
}
