/*
 * Keeps a symbolic link at a chosen path, pointing at a target, for as long as this object holds
 * it. Make first drops any link it made before, then replaces any symbolic link already at the
 * path. Remove deletes the link only while it still points where Make left it.
 */
#include "slave_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kelt {

namespace {

// Reads where a link points; gives an empty string when the path cannot be read as a link.
std::string LinkTarget(const std::string& path)
{
    std::vector<char> buf(4096);
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0)
        return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

} // namespace

bool TSlaveLink::Make(const std::string& linkPath, const std::string& target, std::string& error)
{
    // Drops a link this object made earlier, so a second Make leaves no stale name behind.
    Remove();
    struct stat st{};
    if (::lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = "refusing to replace " + linkPath + ": it is not a symbolic link";
        return false;
    }
    // Made beside the final name and renamed over it, so the name never
    // points nowhere while an old link is replaced.
    std::string temporary = linkPath + ".kelt-sim-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0) {
        error = "cannot make the link " + linkPath + ": " + std::strerror(errno);
        return false;
    }
    if (::rename(temporary.c_str(), linkPath.c_str()) != 0) {
        error = "cannot make the link " + linkPath + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    path_ = linkPath;
    target_ = target;
    return true;
}

void TSlaveLink::Remove()
{
    if (path_.empty())
        return;
    if (LinkTarget(path_) == target_)
        ::unlink(path_.c_str());
    path_.clear();
    target_.clear();
}

} // namespace kelt
