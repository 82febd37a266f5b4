#pragma once
// A file of its own for the targets whose parser reads from disk: one
// folder per process, made on first use and removed at exit. In memory where
// the system has a folder for that: every save syncs the file, and on a disk
// that costs a hundred runs a second.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelt::fuzz {

inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path base =
            ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kelt-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static struct Remover {
            std::string path;
            ~Remover()
            {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } remover{pattern};
        return pattern;
    }();
    return folder;
}

// Writes the bytes to name in the scratch folder; returns its path.
inline std::string ScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    return path;
}

inline std::string ReadScratch(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace kelt::fuzz
