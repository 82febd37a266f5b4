#include "telnet_filter.h"

namespace kelt {

using namespace telnet;

namespace {

// A subnegotiation longer than any COM-PORT message is garbage: cut it short
// rather than let a babbling server grow it without end.
constexpr size_t kMaxPayload = 64;

} // namespace

void TTelnetFilter::Reset()
{
    state_ = State::Data;
    verb_ = 0;
    sub_ = {};
}

void TTelnetFilter::Feed(const uint8_t* bytes, size_t count, std::string& data,
                         std::vector<TTelnetCommand>& commands)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (state_) {
        case State::Data:
            if (b == kIac)
                state_ = State::Iac;
            else
                data.push_back(static_cast<char>(b));
            break;
        case State::Iac:
            if (b == kIac) {
                data.push_back(static_cast<char>(kIac));
                state_ = State::Data;
            } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                verb_ = b;
                state_ = State::Verb;
            } else if (b == kSb) {
                sub_ = {kSb, 0, {}};
                verb_ = 0;  // the option byte comes next
                state_ = State::Sub;
            } else {
                // NOP, GA, a stray SE and the like carry nothing for a serial line.
                state_ = State::Data;
            }
            break;
        case State::Verb:
            commands.push_back({verb_, b, {}});
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == kIac) {
                state_ = State::SubIac;
            } else if (verb_ == 0) {
                sub_.option = b;
                verb_ = kSb;
            } else if (sub_.payload.size() < kMaxPayload) {
                sub_.payload.push_back(static_cast<char>(b));
            }
            break;
        case State::SubIac:
            if (b == kIac) {
                if (verb_ == 0) {
                    sub_.option = b;
                    verb_ = kSb;
                } else if (sub_.payload.size() < kMaxPayload) {
                    sub_.payload.push_back(static_cast<char>(kIac));
                }
                state_ = State::Sub;
            } else if (b == kSe) {
                commands.push_back(std::move(sub_));
                sub_ = {};
                state_ = State::Data;
            } else {
                // A server that forgot the SE: the subnegotiation ends here and
                // the byte is read as the command it starts.
                commands.push_back(std::move(sub_));
                sub_ = {};
                state_ = State::Iac;
                --i;
            }
            break;
        }
    }
}

void AppendTelnetEscaped(const uint8_t* bytes, size_t count, std::string& out)
{
    for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<char>(bytes[i]));
        if (bytes[i] == kIac)
            out.push_back(static_cast<char>(kIac));
    }
}

std::string TelnetOption(uint8_t verb, uint8_t option)
{
    return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

std::string TelnetSubnegotiation(uint8_t option, const std::string& payload)
{
    std::string out{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(option)};
    AppendTelnetEscaped(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), out);
    out.push_back(static_cast<char>(kIac));
    out.push_back(static_cast<char>(kSe));
    return out;
}

} // namespace kelt
