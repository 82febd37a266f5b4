#pragma once
// An emulator and a raw host port on its line, and frames spelled out by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "link/frame_format.h"
#include "raw_port.h"
#include "sim_harness.h"

namespace kelt {

inline std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

inline std::string Byte(uint8_t value)
{
    return std::string(1, static_cast<char>(value));
}

inline std::string ExtendedCommand(uint8_t sequence, uint16_t code, uint16_t extension = 0,
                                   TFieldList data = {})
{
    TFieldList fields{Word(code), Word(extension)};
    fields.insert(fields.end(), data.begin(), data.end());
    return BuildExtendedFrame(sequence, fields);
}

inline std::string ExtendedAnswer(uint8_t sequence, uint16_t printer, uint16_t fiscal, uint16_t code,
                                  uint16_t returnCode, uint16_t extension, TFieldList data = {})
{
    TFieldList fields{Word(printer), Word(fiscal), Word(code), Word(returnCode), Word(extension)};
    fields.insert(fields.end(), data.begin(), data.end());
    return BuildExtendedFrame(sequence, fields);
}

class SimLineTest : public TSimTest {
protected:
    void SetUp() override
    {
        TSimTest::SetUp();
        ASSERT_TRUE(port.Open(SlavePath(), Sim().Baud()));
    }

    // Writes a command and reads until the given number of frames arrived.
    std::string Exchange(const std::string& command, size_t frames = 1, int timeoutMs = 3000)
    {
        EXPECT_TRUE(port.Write(command));
        return port.ReadFrames(frames, timeoutMs);
    }

    // Long enough for an emulator that were going to answer to have done so.
    static constexpr int kSilenceMs = 300;

    TRawPort port;
};

} // namespace kelt
