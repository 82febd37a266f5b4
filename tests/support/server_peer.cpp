/*
 * Runs a scripted RFC 2217 or raw TCP server on a loopback port, optionally bridged to a device
 * such as the emulator's pseudo-terminal. One background thread serves one client at a time: Run
 * accepts a connection, and Serve polls the wake eventfd, the client socket and the device until
 * the client leaves or Stop is called. Test-thread calls such as Queue add bytes to a shared
 * buffer under the mutex and write the eventfd so the loop picks them up. The loop records client
 * bytes, line data and COM-port requests under the same mutex and signals changed_, which
 * WaitUntil waits on. The options choose what happens after accept: serve, close at once, or
 * stream data or telnet commands.
 */
#include "server_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "platform/com_port_client.h"
#include "platform/telnet_filter.h"

namespace kelt::testing {

namespace {

using namespace kelt::telnet;

// Sent after IAC, as two-byte pairs, when streaming telnet commands.
constexpr uint8_t kNop = 241;

// B0 marks a speed not in this list; SetDeviceSpeed then leaves the device as it is.
speed_t SpeedConstant(uint32_t bitsPerSecond)
{
    switch (bitsPerSecond) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

std::string Byte(uint8_t value)
{
    return std::string(1, static_cast<char>(value));
}

// Four bytes, most significant first: 9600 becomes 00 00 25 80.
std::string Baud(uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
    return out;
}

// The reverse of Baud, for any length. Bytes 00 00 25 80 give 9600, an empty value gives 0, and a
// value longer than four bytes keeps only its last four.
uint32_t BaudOf(const std::string& value)
{
    uint32_t baud = 0;
    for (char c : value)
        baud = baud << 8 | static_cast<uint8_t>(c);
    return baud;
}

// Leaves fd at -1, so a second call, such as the destructor's after Serve's own close, closes
// nothing twice.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// One client's connection as the server sees it.
struct TServerPeer::TConnection {
    TTelnetFilter filter;
    // Each (verb, option) pair gets only one answer, so the two sides cannot keep echoing the same
    // negotiation back and forth.
    std::set<std::pair<uint8_t, uint8_t>> answered;  // (verb, option) requests already answered
    // Counts set-line requests received, baud rate through stop size, including repeats; the line
    // counts as set at four.
    int confirmed = 0;        // of the four line settings, when they are
    bool lineSet = false;
    bool flooding = false;
    bool floodCommands = false;
    // Device bytes forwarded to the client so far, checked against closeAfterLineBytes.
    size_t lineToClient = 0;
    bool closeWhenSent = false;
    // The earliest time the next streamed piece may be added.
    std::chrono::steady_clock::time_point nextPiece{};
    // Bytes waiting to go to the client; only the server thread touches this buffer.
    std::string out;
};

TServerPeer::TServerPeer(TOptions options) : options_(std::move(options)) {}

TServerPeer::~TServerPeer()
{
    // Stop joins the thread before the descriptors are closed, so the loop is never left polling a
    // closed descriptor.
    Stop();
    CloseFd(listener_);
    CloseFd(wake_);
    CloseFd(device_);
}

::testing::AssertionResult TServerPeer::Start()
{
    if (!options_.device.empty()) {
        // The device is optional; without one, data from the client is only recorded.
        device_ = ::open(options_.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (device_ < 0)
            return ::testing::AssertionFailure() << "cannot open " << options_.device;
        termios tio{};
        ::tcgetattr(device_, &tio);
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(device_, TCSANOW, &tio);
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The eventfd wakes the poll in Run or Serve for Stop and Queue. It is non-blocking, so
    // reading it never stalls the loop.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listener_ < 0 || wake_ < 0)
        return ::testing::AssertionFailure() << "no socket";
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return ::testing::AssertionFailure() << "cannot listen on 127.0.0.1";
    // The listener was bound to port 0, so getsockname gives the port the kernel chose.
    port_ = ntohs(address.sin_port);
    // The thread starts last, once every descriptor is open; Run then reads these fields without
    // the mutex.
    thread_ = std::thread([this] { Run(); });
    return ::testing::AssertionSuccess();
}

void TServerPeer::Stop()
{
    if (!thread_.joinable())
        return;
    // Set before the eventfd is written, so the loop sees it once it wakes and returns.
    stopping_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    thread_.join();
}

std::string TServerPeer::Address() const
{
    return std::string(options_.kind == TKind::Rfc2217 ? "rfc2217" : "tcp") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<TServerPeer::TComPortRequest> TServerPeer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string TServerPeer::LineBytes() const
{
    std::lock_guard lock(mutex_);
    return line_;
}

std::string TServerPeer::WireBytes() const
{
    std::lock_guard lock(mutex_);
    return wire_;
}

int TServerPeer::Connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

// The condition runs without the mutex held, so it may call Requests or LineBytes, which take the
// mutex themselves. Each wait on changed_ lasts at most 5 ms, so a missed notification costs at
// most that much delay.
bool TServerPeer::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

void TServerPeer::Queue(const std::string& bytes)
{
    {
        std::lock_guard lock(mutex_);
        // Bytes queued while no client is connected are dropped by Run when it wakes.
        queued_ += bytes;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void TServerPeer::NotifyModemState(uint8_t state)
{
    // Server-to-client codes are the client codes plus kServerOffset.
    Queue(TelnetSubnegotiation(kComPort, Byte(comport::kServerOffset + comport::kNotifyModemState) + Byte(state)));
}

void TServerPeer::SuspendFlow()
{
    Queue(TelnetSubnegotiation(kComPort, Byte(comport::kServerOffset + comport::kFlowControlSuspend)));
}

void TServerPeer::ResumeFlow()
{
    Queue(TelnetSubnegotiation(kComPort, Byte(comport::kServerOffset + comport::kFlowControlResume)));
}

void TServerPeer::SendLine(const std::string& bytes)
{
    std::string out;
    // For telnet the data goes through AppendTelnetEscaped; raw TCP sends the bytes as they are.
    if (options_.kind == TKind::Rfc2217)
        AppendTelnetEscaped(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    else
        out = bytes;
    Queue(out);
}

void TServerPeer::SetDeviceSpeed(uint32_t speed)
{
    // Does nothing without a device, or for a speed SpeedConstant does not know.
    if (device_ < 0 || SpeedConstant(speed) == B0)
        return;
    termios tio{};
    ::tcgetattr(device_, &tio);
    ::cfsetspeed(&tio, SpeedConstant(speed));
    ::tcsetattr(device_, TCSANOW, &tio);
}

void TServerPeer::Run()
{
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // No time-out: only a connection or the eventfd wakes this poll.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake_, &value, sizeof value);
            std::lock_guard lock(mutex_);
            queued_.clear();  // nobody to send it to
        }
        if (stopping_)
            return;
        // Woken only by the eventfd, so there is no connection to accept.
        if (!(fds[0].revents & POLLIN))
            continue;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            // Counted before serving, even for CloseAtOnce, so a test can wait for the connection
            // through Connections().
            ++connections_;
        }
        changed_.notify_all();
        // One client at a time: further connections wait in the listen backlog of 4 until Serve
        // returns.
        if (options_.atConnect != TAtConnect::CloseAtOnce)
            Serve(client);
        // Closed here on every way out of Serve, so the client sees the end of the stream.
        CloseFd(client);
    }
}

void TServerPeer::Serve(int client)
{
    TConnection c;
    const bool telnet = options_.kind == TKind::Rfc2217;
    const TAtConnect mode = options_.atConnect;
    // The streaming modes start sending at once, without waiting for the client.
    if (mode == TAtConnect::StreamData || mode == TAtConnect::StreamTelnetCommands) {
        c.flooding = true;
        c.floodCommands = mode == TAtConnect::StreamTelnetCommands;
    }
    // Raw TCP has nothing to set: the line is as soon as the client speaks.
    if (mode == TAtConnect::Serve && !telnet)
        c.lineSet = true;
    // At least 2, so a telnet-command piece holds at least one IAC NOP pair. An odd size rounds
    // down to whole pairs: 5 gives two pairs, which is four bytes.
    const size_t piece = std::max<size_t>(options_.streamPiece, 2);
    // The streaming window is measured from the start of Serve. Once it has passed, no more pieces
    // are added for the rest of the connection.
    const auto streamEnd = std::chrono::steady_clock::now() + options_.streamLimit;
    for (;;) {
        int waitMs = -1;
        if (c.flooding && std::chrono::steady_clock::now() >= streamEnd)
            c.flooding = false;
        if (c.flooding) {
            const auto now = std::chrono::steady_clock::now();
            // A new piece is added only when less than one piece is still unsent and the pause has
            // passed, so a slow reader does not face an output buffer that keeps growing.
            if (c.out.size() < piece && now >= c.nextPiece) {
                if (c.floodCommands)
                    for (size_t i = 0; i < piece / 2; ++i)
                        c.out += std::string{static_cast<char>(kIac), static_cast<char>(kNop)};
                else
                    c.out.append(piece, 'y');
                c.nextPiece = now + options_.streamPause;
            }
            // With a pause, poll wakes when the next piece is due, rounded up to whole
            // milliseconds: 2.3 ms left gives 3. Without a pause, waitMs stays -1, and poll
            // returns as soon as the socket can take more output.
            if (options_.streamPause.count() > 0)
                waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                              std::max(c.nextPiece - now, std::chrono::steady_clock::duration::zero()))
                                              .count());
        }
        pollfd fds[3] = {{wake_, POLLIN, 0},
                         {client, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0},
                         {device_, POLLIN, 0}};
        // The device is watched only in Serve mode; the other modes never read it.
        const nfds_t count = device_ >= 0 && mode == TAtConnect::Serve ? 3 : 2;
        if (::poll(fds, count, waitMs) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A wake while stopping_ is unset means Queue added bytes; they move to this connection's
        // output.
        if (fds[0].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake_, &value, sizeof value);
            if (stopping_)
                return;
            std::lock_guard lock(mutex_);
            c.out += queued_;
            queued_.clear();
        }
        // POLLHUP and POLLERR also lead to recv, which then returns 0 or an error and ends the
        // connection.
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            uint8_t buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            // End of stream or a real error ends Serve; EAGAIN and EINTR only skip this round.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return;
            if (n > 0) {
                if (mode == TAtConnect::Serve) {
                    TakeFromClient(c, buffer, static_cast<size_t>(n));
                    // Raw TCP has no set-up to wait for, so streaming starts with the client's
                    // first bytes.
                    if (!telnet && (options_.floodAfterSetUp || options_.floodCommandsAfterSetUp))
                        c.flooding = true;
                    // The four settings confirmed: the line is set.
                    if (telnet && !c.lineSet && options_.settings == TSettings::Confirm && c.confirmed >= 4) {
                        c.lineSet = true;
                        if (options_.floodAfterSetUp || options_.floodCommandsAfterSetUp) {
                            c.flooding = true;
                            c.floodCommands = options_.floodCommandsAfterSetUp;
                        }
                    }
                } else {
                    // In the modes other than Serve, client bytes are only recorded, never parsed
                    // or answered.
                    std::lock_guard lock(mutex_);
                    wire_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
                }
                changed_.notify_all();
            }
        }
        // Device reads stop once the close limit is reached, so nothing past it is queued.
        if (count == 3 && (fds[2].revents & POLLIN) && !c.closeWhenSent) {
            uint8_t buffer[4096];
            ssize_t n = ::read(device_, buffer, sizeof buffer);
            if (n > 0) {
                size_t take = static_cast<size_t>(n);
                // Cuts the read at the limit. With closeAfterLineBytes 10, 7 bytes already sent
                // and 5 just read, only 3 go out, and the connection closes once they are sent.
                if (options_.closeAfterLineBytes > 0 && c.lineToClient + take >= options_.closeAfterLineBytes) {
                    take = options_.closeAfterLineBytes - c.lineToClient;
                    c.closeWhenSent = true;
                }
                c.lineToClient += take;
                // Escaped before it is queued, so a device byte cannot be taken for a telnet
                // command.
                if (telnet)
                    AppendTelnetEscaped(buffer, take, c.out);
                else
                    c.out.append(reinterpret_cast<const char*>(buffer), take);
            }
        }
        if (!c.out.empty()) {
            // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE, which
            // would end the test program.
            const ssize_t n = ::send(client, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0)
                c.out.erase(0, static_cast<size_t>(n));
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
        // Closes only after the buffered output, including the trimmed device bytes, has been
        // sent.
        if (c.closeWhenSent && c.out.empty())
            return;
    }
}

void TServerPeer::TakeFromClient(TConnection& c, const uint8_t* bytes, size_t count)
{
    std::string& out = c.out;
    std::string data;
    {
        std::lock_guard lock(mutex_);
        // wire_ keeps every client byte, telnet commands included; line_ keeps only the data left
        // after filtering.
        wire_.append(reinterpret_cast<const char*>(bytes), count);
    }
    if (options_.kind == TKind::Raw) {
        data.assign(reinterpret_cast<const char*>(bytes), count);
    } else {
        std::vector<TTelnetCommand> commands;
        // The filter belongs to the connection, so any state it keeps between reads stays with
        // this client.
        c.filter.Feed(bytes, count, data, commands);
        for (const TTelnetCommand& command : commands) {
            if (command.verb == kSb) {
                if (command.option == kComPort && !command.payload.empty()) {
                    const uint8_t code = static_cast<uint8_t>(command.payload[0]);
                    // Every set-line request is counted, even when its answer is withheld or
                    // changed below.
                    c.confirmed += code >= comport::kSetBaudRate && code <= comport::kSetStopSize;
                    AnswerComPort(command.payload, out);
                }
                continue;
            }
            // A repeated request for the same verb and option gets no answer.
            if (!c.answered.insert({command.verb, command.option}).second)
                continue;
            // Only binary and suppress-go-ahead are agreed to, in both directions. COM-PORT is
            // accepted from the client unless the settings refuse it. DONT and WONT from the
            // client get no reply.
            const bool ours = command.option == kBinary || command.option == kSuppressGoAhead;
            if (command.verb == kWill) {
                if (command.option == kComPort)
                    out += TelnetOption(options_.settings == TSettings::RefuseComPort ? kDont : kDo, kComPort);
                else
                    out += TelnetOption(ours ? kDo : kDont, command.option);
            } else if (command.verb == kDo) {
                out += TelnetOption(ours ? kWill : kWont, command.option);
            }
        }
    }
    if (data.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        line_ += data;
    }
    // Writes all the data to the device, retrying on EAGAIN and EINTR; any other error drops the
    // rest.
    if (device_ >= 0) {
        size_t written = 0;
        while (written < data.size()) {
            const ssize_t n = ::write(device_, data.data() + written, data.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
    }
}

void TServerPeer::AnswerComPort(const std::string& payload, std::string& out)
{
    if (payload.empty())
        return;
    const uint8_t code = static_cast<uint8_t>(payload[0]);
    // The value is recorded as the client sent it, before any change made below.
    std::string value = payload.substr(1);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({code, value});
    }
    const bool settingsCode = code >= comport::kSetBaudRate && code <= comport::kSetStopSize;
    // NeverConfirm records set-line requests but answers none of them; other codes are still
    // answered.
    if (settingsCode && options_.settings == TSettings::NeverConfirm)
        return;
    if (code == comport::kSetBaudRate) {
        // ConfirmOtherSpeed answers with otherSpeed instead of the requested rate, and the device
        // is set to the rate that is answered.
        if (options_.settings == TSettings::ConfirmOtherSpeed)
            value = Baud(options_.otherSpeed);
        SetDeviceSpeed(BaudOf(value));
    }
    // The answer echoes the value under the server code: a baud request for 9600 is answered with
    // that code followed by 00 00 25 80.
    out += TelnetSubnegotiation(kComPort, Byte(static_cast<uint8_t>(code + comport::kServerOffset)) + value);
}

} // namespace kelt::testing
