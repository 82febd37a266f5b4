#pragma once
// The client side of the telnet COM-PORT option: what to ask a network serial
// server for the line settings, modem lines, purges and flow control, and
// what its answers mean. No I/O: the network device sends what it returns.

#include <cstdint>
#include <string>

#include "telnet_filter.h"

namespace kelt {

class TComPortClient {
public:
    // Everything the client offers and asks for as the connection starts.
    std::string Greeting();
    // The reply a command of the server calls for (often nothing); the state
    // it reports is kept.
    std::string Answer(const TTelnetCommand& command);

    // 8 data bits, no parity, one stop bit at bitsPerSecond; the answers to
    // these must come back before the line counts as set.
    std::string SetLine(int bitsPerSecond);
    // DTR up and RTS down, unacknowledged on purpose: a line without modem
    // lines may never answer.
    std::string RaiseDtrDropRts() const;
    std::string PurgeReceive() const;
    std::string PurgeBoth() const;

    enum class TLineState { Waiting, Confirmed, Refused };
    // Refused: the server turned COM-PORT down or confirmed other settings.
    TLineState LineState() const;
    // The server has taken COM-PORT on: the line settings may be sent.
    bool ComPortAgreed() const { return comPortAgreed_; }
    bool ComPortRefused() const { return comPortRefused_; }
    // The speed the server said it set (0 before it says); another than the
    // one asked for refuses the settings.
    uint32_t ConfirmedBaud() const { return confirmedBaud_; }
    bool SpeedRefused() const { return confirmedBaud_ != 0 && confirmedBaud_ != askedBaud_; }

    // Writes wait while the server has suspended the flow, and while the
    // printer reports DSR off once it has reported it on at least once.
    bool HoldOutput() const { return FlowSuspended() || DsrOff(); }
    bool FlowSuspended() const { return suspended_; }
    bool DsrOff() const { return dsrSeenOn_ && !dsrOn_; }

private:
    struct TOptionState {
        bool weWill = false;  // WILL sent
        bool weDo = false;    // DO sent
    };
    TOptionState& Option(uint8_t option);
    std::string AnswerComPort(const std::string& payload);

    TOptionState binary_, goAhead_, comPort_, other_;
    bool comPortAgreed_ = false;
    bool comPortRefused_ = false;

    uint32_t askedBaud_ = 0;
    uint32_t confirmedBaud_ = 0;
    bool baudOk_ = false, sizeOk_ = false, parityOk_ = false, stopOk_ = false;
    bool lineRefused_ = false;

    bool suspended_ = false;
    bool dsrOn_ = false;
    bool dsrSeenOn_ = false;
};

namespace comport {
// Client to server; the server answers with the same code plus 100.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyLineState = 6;
constexpr uint8_t kNotifyModemState = 7;
constexpr uint8_t kFlowControlSuspend = 8;
constexpr uint8_t kFlowControlResume = 9;
constexpr uint8_t kSetModemStateMask = 11;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kServerOffset = 100;

constexpr uint8_t kParityNone = 1;
constexpr uint8_t kStopOne = 1;
constexpr uint8_t kControlDtrOn = 8;
constexpr uint8_t kControlRtsOff = 12;
constexpr uint8_t kPurgeReceive = 1;
constexpr uint8_t kPurgeBoth = 3;
constexpr uint8_t kModemDsr = 0x20;
constexpr uint8_t kModemDeltaDsr = 0x02;
} // namespace comport

} // namespace kelt
