#pragma once
// A stable name for the emulator's slave device: a symbolic link that lives as
// long as the emulator does.

#include <string>

namespace kelt {

class TSlaveLink {
public:
    TSlaveLink() = default;
    ~TSlaveLink() { Remove(); }
    TSlaveLink(const TSlaveLink&) = delete;
    TSlaveLink& operator=(const TSlaveLink&) = delete;

    // Points linkPath at target. An existing symbolic link is replaced; any
    // other kind of file is left alone and the call fails.
    bool Make(const std::string& linkPath, const std::string& target, std::string& error);
    // Removes the link, unless someone has pointed it elsewhere meanwhile.
    void Remove();

private:
    std::string path_;
    std::string target_;
};

} // namespace kelt
