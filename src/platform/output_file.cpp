#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelt {

TCreateResult TOutputFile::CreateNew(const std::string& path)
{
    Close();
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
    if (fd_ < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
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
