/*
 * Turns the client's half of telnet negotiation and the COM-PORT option into byte strings and
 * reads the server's replies into flags, doing no I/O itself. Greeting opens negotiation and marks
 * what it sent in the per-option states; Answer, called for each parsed command, replies only when
 * an option's state changes and routes COM-PORT subnegotiations to AnswerComPort. AnswerComPort
 * records the confirmed line settings, DSR and flow suspension. SetLine clears the confirmation
 * flags that LineState reads, so its answers are judged only after it is sent.
 */
#include "com_port_client.h"

namespace kelt {

using namespace telnet;
using namespace comport;

namespace {

// The payload is the code byte followed by its value, wrapped as a subnegotiation of option
// kComPort.
std::string ComPort(uint8_t code, const std::string& value)
{
    std::string payload(1, static_cast<char>(code));
    payload += value;
    return TelnetSubnegotiation(kComPort, payload);
}

std::string Byte(uint8_t value)
{
    return std::string(1, static_cast<char>(value));
}

bool Supported(uint8_t option)
{
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

} // namespace

TComPortClient::TOptionState& TComPortClient::Option(uint8_t option)
{
    switch (option) {
    case kBinary: return binary_;
    case kSuppressGoAhead: return goAhead_;
    case kComPort: return comPort_;
    // Every unsupported option shares this slot; Answer never sets it, so DONT and WONT for such
    // options go unanswered.
    default: return other_;
    }
}

std::string TComPortClient::Greeting()
{
    // Binary both ways: the frames carry every byte value, and a telnet line
    // in text mode would add a NUL after each carriage return.
    std::string out;
    for (uint8_t option : {kBinary, kSuppressGoAhead}) {
        out += TelnetOption(kWill, option);
        out += TelnetOption(kDo, option);
        // Marking both sent means the server's matching DO and WILL replies find the state already
        // set and get no second reply.
        Option(option).weWill = Option(option).weDo = true;
    }
    out += TelnetOption(kWill, kComPort);
    comPort_.weWill = true;
    return out;
}

std::string TComPortClient::Answer(const TTelnetCommand& command)
{
    if (command.verb == kSb)
        return command.option == kComPort ? AnswerComPort(command.payload) : std::string();

    // Only a change of state is answered, so two sides never loop on an option.
    TOptionState& state = Option(command.option);
    switch (command.verb) {
    case kDo:
        // Set whether or not a reply follows: after Greeting, weWill is already true, so the usual
        // DO COM-PORT sends nothing yet still marks the option agreed.
        if (command.option == kComPort)
            comPortAgreed_ = true;
        if (!Supported(command.option))
            return TelnetOption(kWont, command.option);
        if (state.weWill)
            return {};
        state.weWill = true;
        return TelnetOption(kWill, command.option);
    case kDont:
        // comPortRefused_ is never cleared here, so once the server sends DONT, LineState returns
        // Refused even if a later DO sets comPortAgreed_.
        if (command.option == kComPort) {
            comPortAgreed_ = false;
            comPortRefused_ = true;
        }
        if (!state.weWill)
            return {};
        state.weWill = false;
        return TelnetOption(kWont, command.option);
    case kWill:
        if (command.option == kComPort)
            return {};  // a server offering to be a client: not ours to take
        if (!Supported(command.option))
            return TelnetOption(kDont, command.option);
        if (state.weDo)
            return {};
        state.weDo = true;
        return TelnetOption(kDo, command.option);
    case kWont:
        if (!state.weDo)
            return {};
        state.weDo = false;
        return TelnetOption(kDont, command.option);
    default:
        return {};
    }
}

std::string TComPortClient::AnswerComPort(const std::string& payload)
{
    if (payload.empty())
        return {};
    const uint8_t code = static_cast<uint8_t>(payload[0]);
    const std::string value = payload.substr(1);
    // -1 for a missing value byte, which matches neither 8, kParityNone nor kStopOne, so an empty
    // answer counts as refusing that setting.
    auto firstByte = [&] { return value.empty() ? -1 : static_cast<uint8_t>(value[0]); };
    switch (code) {
    case kServerOffset + kSetBaudRate:
        // The speed arrives as four big-endian bytes: 00 00 25 80 gives 9600. A value of any other
        // length is ignored, leaving baudOk_ as it was.
        if (value.size() == 4) {
            uint32_t baud = 0;
            for (char c : value)
                baud = baud << 8 | static_cast<uint8_t>(c);
            confirmedBaud_ = baud;
            baudOk_ = baud == askedBaud_;
            // lineRefused_ only ever turns on until the next SetLine, so one mismatching answer
            // refuses the line even if a later one matches.
            lineRefused_ = lineRefused_ || !baudOk_;
        }
        break;
    case kServerOffset + kSetDataSize:
        sizeOk_ = firstByte() == 8;
        lineRefused_ = lineRefused_ || !sizeOk_;
        break;
    case kServerOffset + kSetParity:
        parityOk_ = firstByte() == kParityNone;
        lineRefused_ = lineRefused_ || !parityOk_;
        break;
    case kServerOffset + kSetStopSize:
        stopOk_ = firstByte() == kStopOne;
        lineRefused_ = lineRefused_ || !stopOk_;
        break;
    case kServerOffset + kNotifyModemState:
        if (!value.empty()) {
            dsrOn_ = (firstByte() & kModemDsr) != 0;
            // dsrSeenOn_ latches, so DsrOff holds output only after DSR has been on at least once;
            // a line that never reports DSR is not held.
            dsrSeenOn_ = dsrSeenOn_ || dsrOn_;
        }
        break;
    case kServerOffset + kFlowControlSuspend:
        suspended_ = true;
        break;
    case kServerOffset + kFlowControlResume:
        suspended_ = false;
        break;
    default:
        break;
    }
    return {};
}

std::string TComPortClient::SetLine(int bitsPerSecond)
{
    askedBaud_ = static_cast<uint32_t>(bitsPerSecond);
    confirmedBaud_ = 0;
    // Clearing every confirmation puts LineState back to Waiting (unless COM-PORT itself was
    // refused) until the server answers these requests.
    baudOk_ = sizeOk_ = parityOk_ = stopOk_ = false;
    lineRefused_ = false;
    std::string baud;
    // Big-endian, highest byte first: 9600 becomes 00 00 25 80, the form AnswerComPort decodes.
    for (int shift = 24; shift >= 0; shift -= 8)
        baud.push_back(static_cast<char>(askedBaud_ >> shift & 0xFF));
    return ComPort(kSetBaudRate, baud) + ComPort(kSetDataSize, Byte(8)) +
           ComPort(kSetParity, Byte(kParityNone)) + ComPort(kSetStopSize, Byte(kStopOne)) +
           ComPort(kSetModemStateMask, Byte(kModemDsr | kModemDeltaDsr));
}

std::string TComPortClient::RaiseDtrDropRts() const
{
    return ComPort(kSetControl, Byte(kControlDtrOn)) + ComPort(kSetControl, Byte(kControlRtsOff));
}

std::string TComPortClient::PurgeReceive() const
{
    return ComPort(kPurgeData, Byte(kPurgeReceive));
}

std::string TComPortClient::PurgeBoth() const
{
    return ComPort(kPurgeData, Byte(kPurgeBoth));
}

TComPortClient::TLineState TComPortClient::LineState() const
{
    // A refusal outranks everything; Confirmed needs COM-PORT agreed and all four settings
    // answered as asked.
    if (comPortRefused_ || lineRefused_)
        return TLineState::Refused;
    if (comPortAgreed_ && baudOk_ && sizeOk_ && parityOk_ && stopOk_)
        return TLineState::Confirmed;
    return TLineState::Waiting;
}

} // namespace kelt
