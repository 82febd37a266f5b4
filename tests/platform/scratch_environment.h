/*
 * Gives each test a scratch folder, made from a mkdtemp pattern under the system temp directory,
 * which is deleted with its contents when the object goes. It also gives a guard that records an
 * environment variable's value before its first Set or Unset. On destruction the guard puts each
 * recorded variable back, or unsets it if it was absent.
 */
#pragma once
// A temporary folder removed at the end of a test, and environment variables
// put back as they were.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <stdlib.h>

namespace kelt::test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelt-platform-XXXXXX").string();
        // If mkdtemp fails, path_ stays empty, so Path() is empty and the destructor deletes
        // nothing.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class EnvironmentGuard {
public:
    ~EnvironmentGuard()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    void Set(const std::string& name, const std::string& value)
    {
        Remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Remember(name);
        ::unsetenv(name.c_str());
    }

private:
    void Remember(const std::string& name)
    {
        // Only the first change of a name is recorded, so the restore goes back to the value from
        // before the guard, not to a value set in between.
        if (saved_.count(name))
            return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace kelt::test
