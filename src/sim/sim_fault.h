#pragma once
// Faults the emulator can be told to commit, for testing the host.
//
// Text form (the --fault option; items separated by commas):
//   badsum[=K]             the answer goes out first with a wrong checksum;
//                          the host's NAK brings the good one
//   nak[=K]                NAK the command instead of ACK; no answer
//   silent[=K]             neither ACK nor answer
//   acksilent[=K]          ACK, then no answer
//   stale[=K]              answer first with the previous command's sequence
//                          number, then with the right one
//   chunk=N:D[:K]          write in pieces of N bytes, D ms apart
//   dc2=T:E[:K]            DC2 every E ms for T ms before the final answer
//   intermediate=T:E[:K]   intermediate answers every E ms for T ms
//   garbled[=K]            every copy of the answer goes out with a wrong
//                          checksum, the repeats the host's NAKs ask for too
//   noise=T:E[:K]          a stray byte (0x00) every E ms for T ms before the
//                          final answer, as a line that picks up noise
// K is the number of commands the fault applies to (default 1), or * to keep
// it until it is cleared.

#include <optional>
#include <string>
#include <vector>

namespace kelt {

enum class TFaultKind : unsigned char {
    BadChecksum, Nak, Silent, AckSilent, Stale, Chunk, Dc2, Intermediate, Garbled, Noise
};
constexpr int kFaultKinds = 10;

constexpr int kUntilCleared = 0;

struct TSimFault {
    TFaultKind kind = TFaultKind::Nak;
    int commands = 1;      // commands it applies to; kUntilCleared keeps it
    int first = 0;         // chunk: bytes; dc2, intermediate, noise: total ms
    int second = 0;        // chunk: ms between pieces; dc2, intermediate, noise: ms between bytes sent

    bool operator==(const TSimFault&) const = default;
};

// nullopt (and a message in error) when the text is not a fault list.
std::optional<std::vector<TSimFault>> ParseFaults(const std::string& text, std::string& error);
// The text form of one fault, as ParseFaults reads it.
std::string FaultText(const TSimFault& fault);

} // namespace kelt
