/*
 * Reads and writes a pseudo-terminal from the host side through one non-blocking descriptor. Open
 * sets the line to raw mode and sets its speed. Write loops until every byte is out, waiting on
 * poll whenever the output queue is full. Each Read helper repeats ReadSome, which is one poll and
 * at most one read, against a single deadline, stops early on failure or hang-up, and differs from
 * the others only in its stop condition. SplitFrames parses the collected bytes afterwards and
 * never touches the port.
 */
#include "raw_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "link/frame_format.h"
#include "sim/line_speed.h"

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left for poll, clamped at 0. A deadline already passed gives a poll that returns at
// once, instead of a negative time-out, which would make poll wait without end.
int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

bool TRawPort::Open(const std::string& path, int baud)
{
    // O_NONBLOCK keeps open from waiting and makes Write and ReadSome rely on poll. O_NOCTTY keeps
    // the terminal from becoming the test process's controlling terminal.
    fd_.Reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_.Valid())
        return false;
    termios tio{};
    if (::tcgetattr(fd_.Get(), &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    // cfmakeraw does not set these. CLOCAL ignores the modem-control lines and CREAD turns on the
    // receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(fd_.Get(), TCSANOW, &tio) != 0 || !SetBaud(baud))
        return false;
    // Only what waits for us: discarding our output queue would also drop
    // what an earlier host wrote and the emulator has not read yet.
    ::tcflush(fd_.Get(), TCIFLUSH);
    return true;
}

bool TRawPort::SetBaud(int baud)
{
    // SpeedCode gives no value for a speed it does not know, and the call then fails before the
    // port is touched.
    auto code = SpeedCode(baud);
    termios tio{};
    if (!code || ::tcgetattr(fd_.Get(), &tio) != 0)
        return false;
    ::cfsetispeed(&tio, *code);
    ::cfsetospeed(&tio, *code);
    return ::tcsetattr(fd_.Get(), TCSANOW, &tio) == 0;
}

bool TRawPort::Write(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The output queue is full: wait up to one second for room, then fail, so a reader that
        // stalls cannot hang the test.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_.Get(), POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        // A write of 0 bytes or any other error fails the call; bytes written before it stay sent.
        return false;
    }
    return true;
}

bool TRawPort::ReadSome(std::string& into, int timeoutMs)
{
    pollfd p{fd_.Get(), POLLIN, 0};
    int ready = ::poll(&p, 1, timeoutMs);
    // A time-out counts as success with nothing appended, and so does an interrupted poll, so the
    // caller's loop tries again with the time left.
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    if (p.revents & POLLIN) {
        char buffer[1024];
        ssize_t n = ::read(fd_.Get(), buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            return true;
        }
        // A read of 0 (end of file) is a failure; EAGAIN after a wake-up with nothing to read is
        // not.
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
    return false;   // hang-up or error without data
}

std::string TRawPort::ReadFor(int ms)
{
    std::string bytes;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline)
        if (!ReadSome(bytes, MsLeft(deadline)))
            break;
    return bytes;
}

std::string TRawPort::ReadFrames(size_t count, int timeoutMs)
{
    std::string bytes;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Everything collected so far is parsed again after each read, so a frame split over several
    // reads counts only once its four checksum digits are in.
    while (SplitFrames(bytes).size() < count && Clock::now() < deadline)
        if (!ReadSome(bytes, MsLeft(deadline)))
            break;
    return bytes;
}

std::string TRawPort::ReadBytes(size_t count, int timeoutMs)
{
    std::string bytes;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count && Clock::now() < deadline)
        if (!ReadSome(bytes, MsLeft(deadline)))
            break;
    return bytes;
}

bool TRawPort::ReadFails(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string ignored;
    while (Clock::now() < deadline)
        if (!ReadSome(ignored, MsLeft(deadline)))
            return true;
    return false;
}

std::vector<TLineFrame> SplitFrames(const std::string& bytes, std::string* between)
{
    std::vector<TLineFrame> frames;
    size_t i = 0;
    while (i < bytes.size()) {
        // Bytes outside a frame go to between one at a time.
        if (static_cast<uint8_t>(bytes[i]) != STX) {
            if (between)
                between->push_back(bytes[i]);
            ++i;
            continue;
        }
        TLineFrame frame;
        size_t j = i + 1;
        // An STX as the last byte is an unfinished frame: parsing stops, and that STX is not added
        // to between.
        if (j >= bytes.size())
            break;
        // The byte after STX is the sequence number, taken as it is, with no escape handling.
        frame.sequence = static_cast<uint8_t>(bytes[j++]);
        std::string field;
        bool ended = false;
        while (j < bytes.size()) {
            uint8_t c = static_cast<uint8_t>(bytes[j++]);
            // ESC makes the next byte literal, so an escaped FS, ETX or ESC ends up inside the
            // field.
            if (c == ESC) {
                if (j >= bytes.size())
                    break;
                field.push_back(bytes[j++]);
            } else if (c == FS) {
                frame.fields.push_back(field);
                field.clear();
            } else if (c == ETX) {
                frame.fields.push_back(field);
                ended = true;
                break;
            } else {
                field.push_back(static_cast<char>(c));
            }
        }
        if (!ended || j + 4 > bytes.size())
            break;   // incomplete: the rest has not arrived yet
        // The checksum covers the bytes as sent, still escaped, from STX through ETX. For STX, a
        // sequence byte, 'A', ETX and four digits, body is the first four bytes, the frame has the
        // single field "A", and parsing resumes at byte 8.
        std::string body = bytes.substr(i, j - i);
        std::string digits = bytes.substr(j, 4);
        frame.checksumOk = digits == ChecksumDigits(FrameChecksum(body));
        frame.raw = body + digits;
        frames.push_back(std::move(frame));
        i = j + 4;
    }
    return frames;
}

} // namespace kelt
