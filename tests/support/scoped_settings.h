#pragma once
// Process-wide settings changed for one test and put back as they were: the
// component's language, the link's read time-out, an environment variable.

#include <cstdlib>
#include <optional>
#include <string>

#include "link/link_timeouts.h"
#include "platform/message_catalog.h"

namespace kelt::testing {

class TLanguageScope {
public:
    explicit TLanguageScope(const std::string& language) : saved_(CurrentLanguage())
    {
        SelectLanguage(language);
    }
    ~TLanguageScope() { SelectLanguage(saved_); }
    TLanguageScope(const TLanguageScope&) = delete;
    TLanguageScope& operator=(const TLanguageScope&) = delete;

private:
    std::string saved_;
};

// Shorter link time-outs, so a test of a silent printer does not wait long.
class TTimeoutScope {
public:
    explicit TTimeoutScope(int readMs) : saved_(LinkTimeouts())
    {
        TLinkTimeouts shorter = saved_;
        shorter.readMs = readMs;
        SetLinkTimeouts(shorter);
    }
    ~TTimeoutScope() { SetLinkTimeouts(saved_); }
    TTimeoutScope(const TTimeoutScope&) = delete;
    TTimeoutScope& operator=(const TTimeoutScope&) = delete;

private:
    TLinkTimeouts saved_;
};

// setenv and unsetenv, which Windows spells otherwise.
inline void SetEnvironmentVariable(const char* name, const std::string& value)
{
#ifdef _WIN32
    ::_putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

inline void RemoveEnvironmentVariable(const char* name)
{
#ifdef _WIN32
    ::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

class TEnvScope {
public:
    TEnvScope(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        SetEnvironmentVariable(name, value);
    }
    ~TEnvScope()
    {
        if (saved_)
            SetEnvironmentVariable(name_, *saved_);
        else
            RemoveEnvironmentVariable(name_);
    }
    TEnvScope(const TEnvScope&) = delete;
    TEnvScope& operator=(const TEnvScope&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace kelt::testing
