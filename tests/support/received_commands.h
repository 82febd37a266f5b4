#pragma once
// What the emulator received, read back as commands: code, extension word and
// data fields, counted from a mark so a test sees only what its step sent.

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace kelt::testing {

struct TReceived {
    uint16_t code = 0;
    uint16_t extension = 0;
    std::vector<std::string> data;
    bool operator==(const TReceived&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TReceived& r)
{
    char head[32];
    std::snprintf(head, sizeof head, "%04X/%04X", r.code, r.extension);
    out << head;
    for (const std::string& field : r.data)
        out << " [" << field << "]";
    return out;
}

// A two-byte field as a word; 0xFFFF for any other length.
inline uint16_t Word(const std::string& field)
{
    if (field.size() != 2)
        return 0xFFFF;
    return static_cast<uint16_t>(static_cast<uint8_t>(field[0]) << 8 | static_cast<uint8_t>(field[1]));
}

class TReceivedCommands {
public:
    explicit TReceivedCommands(TSimulator& sim) : sim_(sim) {}

    // Everything received since the last Forget().
    std::vector<TReceived> Received() const
    {
        std::vector<TReceived> out;
        const auto frames = sim_.Record().Frames();
        for (size_t i = mark_; i < frames.size(); ++i) {
            const TFieldList& f = frames[i].fields;
            if (f.size() >= 2)
                out.push_back({Word(f[0]), Word(f[1]), std::vector<std::string>(f.begin() + 2, f.end())});
        }
        return out;
    }
    std::vector<uint16_t> Codes() const
    {
        std::vector<uint16_t> codes;
        for (const TReceived& r : Received())
            codes.push_back(r.code);
        return codes;
    }
    void Forget() { mark_ = sim_.Record().Frames().size(); }

private:
    TSimulator& sim_;
    size_t mark_ = 0;
};

} // namespace kelt::testing
