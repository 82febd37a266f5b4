/*
 * POSIX file helpers for the settings store: reading a whole file into a string, writing a buffer
 * in full to a descriptor, and replacing a file atomically. WriteFileAtomically writes through
 * WriteAllBytes to a hidden temporary file beside the target, flushes it, and then renames it over
 * the target. Readers therefore see either the old file or the new one. Both loops retry calls
 * that a signal interrupts.
 */
#include "platform/whole_file.h"
#include "platform/posix/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kelt {

TFileReadResult ReadWholeFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file is told apart from other failures so that the caller can treat it as an empty
    // store.
    if (fd < 0)
        return errno == ENOENT ? TFileReadResult::Missing : TFileReadResult::Failed;
    // text is cleared only after the open succeeds, so a failed open leaves it untouched, while a
    // read error midway leaves it partly filled.
    text.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            text.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ::close(fd);
        return n == 0 ? TFileReadResult::Ok : TFileReadResult::Failed;
    }
}

bool WriteAllBytes(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns zero would loop forever, so it fails like an error.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned newMode)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // Appended piece by piece: "." + a temporary string makes GCC 12 warn of an overlap that cannot happen.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temporary = (folder / name).string();
    // mkstemp fills in the XXXXXX in place and creates the file; for "a/b.ini" the temporary is
    // "a/.b.ini." followed by six random characters.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // Keep the permissions a user gave the old file.
    struct stat old{};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : static_cast<mode_t>(newMode));

    // The data is flushed before the rename, so after a crash the target name never points at
    // unwritten bytes.
    bool ok = WriteAllBytes(fd, text) && ::fsync(fd) == 0;
    // close runs even when writing failed, and an error from close also fails the save.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already safe either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace kelt
