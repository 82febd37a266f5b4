#pragma once
// The host's end of a pseudo-terminal at the byte level, for tests that drive
// the printer emulator by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "link/link_types.h"
#include "sim/unique_fd.h"

namespace kelt {

class TRawPort {
public:
    // Raw mode at the given speed; stale input discarded.
    bool Open(const std::string& path, int baud = 9600);
    void Close() { fd_.Reset(); }
    bool IsOpen() const { return fd_.Valid(); }
    int Fd() const { return fd_.Get(); }

    bool SetBaud(int baud);
    bool Write(const std::string& bytes);

    // Whatever arrives within the time.
    std::string ReadFor(int ms);
    // Reads until count complete frames have arrived (handshake bytes before
    // and between them included) or the time runs out.
    std::string ReadFrames(size_t count, int timeoutMs);
    // Reads until count bytes have arrived or the time runs out.
    std::string ReadBytes(size_t count, int timeoutMs);
    // True when the device hangs up or a read fails within the time.
    bool ReadFails(int timeoutMs);

private:
    // Appends what one wait brings; false on a read failure or hang-up.
    bool ReadSome(std::string& into, int timeoutMs);

    TUniqueFd fd_;
};

// A frame as the host reads it off the line.
struct TLineFrame {
    uint8_t sequence = 0;
    TFieldList fields;      // unescaped
    bool checksumOk = false;
    std::string raw;        // from STX to the last checksum digit
};

// The complete frames in a stretch of received bytes; the bytes outside
// frames (ACK, NAK, DC2, noise) go to between when given.
std::vector<TLineFrame> SplitFrames(const std::string& bytes, std::string* between = nullptr);

} // namespace kelt
