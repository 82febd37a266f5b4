#pragma once
// The telnet layer of a network serial port: doubles 0xFF in the bytes that
// go out, and splits what comes in into the line's own bytes and the
// server's telnet commands, which may arrive cut at any byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelt {

namespace telnet {
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kBinary = 0;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kComPort = 44;
} // namespace telnet

// One command the server sent: an option verb (WILL, WONT, DO, DONT) with its
// option, or a subnegotiation (verb SB) with its payload, IAC undoubled.
struct TTelnetCommand {
    uint8_t verb = 0;
    uint8_t option = 0;
    std::string payload;

    bool operator==(const TTelnetCommand&) const = default;
};

class TTelnetFilter {
public:
    // Appends the line's bytes among `count` received bytes to data and each
    // command completed by them to commands. State carries over to the next
    // call, so a command split across reads is still recognised whole.
    void Feed(const uint8_t* bytes, size_t count, std::string& data,
              std::vector<TTelnetCommand>& commands);
    void Reset();

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };

    State state_ = State::Data;
    uint8_t verb_ = 0;
    TTelnetCommand sub_;
};

// The bytes as they travel inside telnet: each 0xFF doubled.
void AppendTelnetEscaped(const uint8_t* bytes, size_t count, std::string& out);

// IAC verb option.
std::string TelnetOption(uint8_t verb, uint8_t option);
// IAC SB option payload IAC SE, 0xFF in the payload doubled.
std::string TelnetSubnegotiation(uint8_t option, const std::string& payload);

} // namespace kelt
