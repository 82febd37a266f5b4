#pragma once
// A file written from start to end by one owner: the scan data and the
// comma-separated audit. Closed when it goes.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelt {

enum class TCreateResult { Created, Exists, Failed };

class TOutputFile {
public:
    TOutputFile() = default;
    ~TOutputFile() { Close(); }
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // A new file; an existing one (or anything else of that name) is left as it was.
    TCreateResult CreateNew(const std::string& path);
    // A fresh file in place of a regular file of that name. Anything else of
    // that name (a device, a folder) is refused rather than removed.
    bool Replace(const std::string& path);

    // All the bytes or false; false as well when no file is open.
    bool Write(std::string_view bytes);
    bool IsOpen() const { return handle_ != kNoFile; }
    // False when the last data could not be written out.
    bool Close();

private:
    // A descriptor or a Windows handle, whichever the platform has.
    static constexpr std::intptr_t kNoFile = -1;
    std::intptr_t handle_ = kNoFile;
};

} // namespace kelt
