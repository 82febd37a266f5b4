/*
 * Output file on a POSIX descriptor: CreateNew creates only a file that does not exist yet, and
 * Replace removes the old entry first and then creates the file. Write sends every byte through
 * WriteAllBytes, and Close releases the descriptor. Both ways of opening close any file already
 * held.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/fd_io.h"

namespace kelt {

TCreateResult TOutputFile::CreateNew(const std::string& path)
{
    Close();
    // O_EXCL fails with EEXIST when the path exists, even as a link, so an existing file is never
    // truncated and no link is followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        handle_ = fd;
        return TCreateResult::Created;
    }
    return errno == EEXIST ? TCreateResult::Exists : TCreateResult::Failed;
}

bool TOutputFile::Replace(const std::string& path)
{
    Close();
    struct stat info{};
    // lstat looks at a link itself. Only regular files and links are unlinked; anything else makes
    // Replace fail, and a missing path (ENOENT) goes straight to creation.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return false;
        if (::unlink(path.c_str()) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    // If the path reappears between unlink and open, CreateNew reports Exists and Replace returns
    // false.
    return CreateNew(path) == TCreateResult::Created;
}

bool TOutputFile::Write(std::string_view bytes)
{
    return handle_ != kNoFile && WriteAllBytes(static_cast<int>(handle_), bytes);
}

bool TOutputFile::Close()
{
    if (handle_ == kNoFile)
        return true;
    const bool ok = ::close(static_cast<int>(handle_)) == 0;
    // Cleared even when close fails, so a second Close returns true.
    handle_ = kNoFile;
    return ok;
}

} // namespace kelt
