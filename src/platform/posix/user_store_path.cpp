/*
 * Finds the settings file path by the XDG rule: an absolute XDG_CONFIG_HOME, else ~/.config. The
 * home folder comes from a non-empty HOME, then the password database, then the current folder.
 */
#include "platform/user_store.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace kelt {

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

} // namespace

std::string TUserStore::DefaultPath()
{
    std::string base;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        base = config;
    else
        base = HomeFolder() + "/.config";
    return base + "/kelt/registry.ini";
}

} // namespace kelt
