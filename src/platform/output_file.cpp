/*
 * Creates and writes a file through a POSIX descriptor. CreateNew and Replace both end in an
 * exclusive create, and Write passes bytes on only while a descriptor is held. Close sets the
 * descriptor back to -1, so a second Close returns true.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "whole_file.h"

namespace kelt {

TCreateResult TOutputFile::CreateNew(const std::string& path)
{
    Close();
    // With O_EXCL the create fails with EEXIST when any entry of that name exists, a symlink
    // included, and that becomes Exists.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ >= 0)
        return TCreateResult::Created;
    return errno == EEXIST ? TCreateResult::Exists : TCreateResult::Failed;
}

bool TOutputFile::Replace(const std::string& path)
{
    Close();
    struct stat info{};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return false;
        if (::unlink(path.c_str()) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return CreateNew(path) == TCreateResult::Created;
}

bool TOutputFile::Write(std::string_view bytes)
{
    return fd_ >= 0 && WriteAllBytes(fd_, bytes);
}

bool TOutputFile::Close()
{
    if (fd_ < 0)
        return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

} // namespace kelt
