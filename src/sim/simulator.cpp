#include "simulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "line_speed.h"
#include "audit_commands.h"
#include "audit_summary_commands.h"
#include "logo_commands.h"
#include "mirra_commands.h"
#include "mirra_test_documents.h"
#include "link/frame_format.h"

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// How long a write may wait for a host that does not read before the rest of
// it is dropped, as on a line with nobody at the other end.
constexpr int kStalledWriteMs = 1000;
// Pause after a forced hang-up of the slave, so a line that stays hung up
// is not polled in a busy loop.
constexpr std::chrono::milliseconds kHangUpPause{50};
// The last stretch of a wait is an absolute sleep that a stop request does not
// cut short; the rest of it watches for one.
constexpr std::chrono::milliseconds kDeafStretch{2};

timespec ToTimespec(std::chrono::nanoseconds d)
{
    if (d.count() < 0)
        d = std::chrono::nanoseconds(0);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(d.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(d.count() % 1000000000);
    return ts;
}

} // namespace

TSimulator::TSimulator(TSimOptions options)
    : options_(std::move(options)),
      baud_(options_.baud),
      pace_(options_.pace),
      printerStatus_(options_.printerStatus),
      fiscalStatus_(options_.fiscalStatus),
      workTime_(options_.workTime),
      record_(options_.keepTraffic)
{
    RegisterMirraCommands(*this, printer_);
    RegisterLogoCommands(*this, printer_);
    RegisterAuditCommands(*this, printer_);
    RegisterAuditSummaryCommands(*this, printer_);
    RegisterMirraTestDocuments(*this, printer_);
    if (options_.dipSwitches)
        diagnostics_->SetDipSwitches(*options_.dipSwitches);
}

TSimulator::~TSimulator()
{
    Stop();
}

bool TSimulator::Start()
{
    if (Running()) {
        lastError_ = "el emulador ya está en marcha";
        return false;
    }
    auto speed = SpeedCode(baud_);
    if (!speed) {
        lastError_ = "velocidad de línea no admitida: " + std::to_string(baud_.load());
        return false;
    }
    wake_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.Valid()) {
        lastError_ = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    if (!pty_.Open(*speed, lastError_))
        return false;
    if (!options_.linkPath.empty() && !link_.Make(options_.linkPath, pty_.SlavePath(), lastError_)) {
        pty_.Close();
        return false;
    }
    for (const auto& fault : options_.faults)
        faults_.Arm(fault);
    for (const auto& refusal : options_.refusals)
        Refuse(refusal);
    parser_.Reset();
    awaitingHandshake_.clear();
    previousSequence_ = -1;
    stopping_ = false;
    try {
        thread_ = std::thread(&TSimulator::Run, this);
    } catch (const std::system_error& e) {
        lastError_ = std::string("no se pudo arrancar el hilo del emulador: ") + e.what();
        link_.Remove();
        pty_.Close();
        return false;
    }
    return true;
}

void TSimulator::Stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_.Get(), &one, sizeof one);
        thread_.join();
    }
    link_.Remove();
    pty_.Close();
    wake_.Reset();
}

bool TSimulator::SetBaud(int baud)
{
    if (!SpeedCode(baud))
        return false;
    baud_ = baud;
    return true;
}

void TSimulator::ForceReturnCode(uint16_t code, int commands)
{
    std::lock_guard guard(settingsLock_);
    forcedCode_ = code;
    forcedCommands_ = commands;
}

void TSimulator::ClearForcedReturnCode()
{
    std::lock_guard guard(settingsLock_);
    forcedCode_.reset();
}

void TSimulator::Refuse(const TSimRefusal& refusal)
{
    std::lock_guard guard(settingsLock_);
    refusals_[refusal.command] = refusal;
}

bool TSimulator::Refuse(const std::string& text)
{
    auto refusals = ParseRefusals(text, lastError_);
    if (!refusals)
        return false;
    for (const auto& refusal : *refusals)
        Refuse(refusal);
    return true;
}

void TSimulator::ClearRefusals()
{
    std::lock_guard guard(settingsLock_);
    refusals_.clear();
}

void TSimulator::SetWorkTime(std::optional<TWorkTime> work)
{
    std::lock_guard guard(settingsLock_);
    workTime_ = work;
}

void TSimulator::SetCommandWorkTime(uint16_t code, std::optional<TWorkTime> work)
{
    std::lock_guard guard(settingsLock_);
    if (work)
        commandWork_[code] = *work;
    else
        commandWork_.erase(code);
}

void TSimulator::InjectFault(const TSimFault& fault)
{
    faults_.Arm(fault);
}

bool TSimulator::InjectFaults(const std::string& text)
{
    auto faults = ParseFaults(text, lastError_);
    if (!faults)
        return false;
    for (const auto& fault : *faults)
        faults_.Arm(fault);
    return true;
}

void TSimulator::ClearFaults()
{
    faults_.Clear();
}

void TSimulator::ClearFault(TFaultKind kind)
{
    faults_.Clear(kind);
}

// ---- the emulator thread ----

void TSimulator::Run()
{
    // The kernel may otherwise end a timed wait up to 50 us late, a good part
    // of a byte at 115200 bit/s: the line would be slower than its speed.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    char buffer[4096];
    while (!StopRequested()) {
        pollfd fds[2] = {{pty_.Master(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
        int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(pty_.Master(), buffer, sizeof buffer);
            if (n > 0)
                OnBytes(buffer, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                OnHangUp();
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            OnHangUp();
        }
    }
}

void TSimulator::OnHangUp()
{
    // Only a hang-up forced on the slave (a controlling terminal going away)
    // gets here, since the emulator holds a slave of its own: take a new one.
    pty_.ReopenSlave();
    parser_.Reset();
    Sleep(kHangUpPause);
}

bool TSimulator::HostSpeedMatches() const
{
    auto host = pty_.HostSpeed();
    auto own = SpeedCode(baud_);
    return host && own && *host == *own;
}

void TSimulator::OnBytes(const char* bytes, size_t count)
{
    record_.AddReceived(bytes, count);
    // At another speed a printer reads only noise; it answers nothing.
    if (!HostSpeedMatches()) {
        parser_.Reset();
        return;
    }
    if (pace_ && !WaitForLine(count))
        return;
    for (size_t i = 0; i < count && !StopRequested(); ++i) {
        switch (parser_.Feed(static_cast<uint8_t>(bytes[i]))) {
        case TCommandParser::TEvent::None:
            break;
        case TCommandParser::TEvent::Ack:
            record_.AddAck();
            if (!awaitingHandshake_.empty())
                awaitingHandshake_.pop_front();
            break;
        case TCommandParser::TEvent::Nak:
            record_.AddNak();
            // The answer arrived damaged: the printer sends it again.
            if (!awaitingHandshake_.empty())
                Send(awaitingHandshake_.front());
            break;
        case TCommandParser::TEvent::Frame:
            OnFrame(parser_.Frame());
            break;
        }
    }
}

void TSimulator::OnFrame(const TReceivedFrame& frame)
{
    // A new frame means the host has moved on from any earlier answer.
    awaitingHandshake_.clear();
    chunkBytes_ = 0;
    chunkGapMs_ = 0;
    record_.AddFrame(frame);
    if (!frame.checksumOk) {
        Send(std::string(1, static_cast<char>(NAK)));
        return;
    }
    auto command = DecodeCommand(frame);
    if (!command)
        return;   // a sequence number no host uses for commands
    HandleCommand(*command);
}

// Each path counts the command before its last byte leaves: a host that has
// read the answer may look at the count at once.
void TSimulator::HandleCommand(const TSimCommand& command)
{
    TCommandFaults faults = faults_.TakeForCommand();
    uint8_t staleSequence = StaleSequence(command, previousSequence_);
    previousSequence_ = command.sequence;
    chunkBytes_ = faults.chunkBytes;
    chunkGapMs_ = faults.chunkGapMs;

    if (faults.nak) {
        record_.AddCommandHandled();
        Send(std::string(1, static_cast<char>(NAK)));
        return;
    }
    if (faults.silent) {
        record_.AddCommandHandled();
        return;
    }
    if (faults.ackSilent)
        record_.AddCommandHandled();
    if (!Send(std::string(1, static_cast<char>(ACK))) || faults.ackSilent)
        return;

    TSimAnswer answer = Answer(command);
    std::optional<TWorkTime> work = faults.work;
    if (!work)
        work = answer.work;
    if (!work)
        work = ConfiguredWork(command.code);
    if (work && !Work(command, *work))
        return;

    std::string frame = BuildAnswerFrame(command, command.sequence, Status(), answer.returnCode, answer.data);
    if (faults.stale) {
        std::string stale = BuildAnswerFrame(command, staleSequence, Status(), answer.returnCode, answer.data);
        if (!Send(stale))
            return;
        awaitingHandshake_.push_back(stale);
    }
    if (faults.garbled)
        frame = WithBadChecksum(frame);
    record_.AddCommandHandled();
    if (Send(faults.badChecksum ? WithBadChecksum(frame) : frame))
        awaitingHandshake_.push_back(frame);
}

TSimAnswer TSimulator::Answer(const TSimCommand& command)
{
    {
        std::lock_guard guard(settingsLock_);
        if (forcedCode_) {
            TSimAnswer refused;
            refused.returnCode = *forcedCode_;
            if (forcedCommands_ != kUntilCleared && --forcedCommands_ <= 0)
                forcedCode_.reset();
            return refused;
        }
        // Refused before its handler runs: the printer does none of its work.
        if (auto it = refusals_.find(command.code); it != refusals_.end()) {
            TSimAnswer refused;
            refused.returnCode = it->second.returnCode;
            if (it->second.commands != kUntilCleared && --it->second.commands <= 0)
                refusals_.erase(it);
            return refused;
        }
    }
    return commands_.Dispatch(command);
}

std::optional<TWorkTime> TSimulator::ConfiguredWork(uint16_t code)
{
    std::lock_guard guard(settingsLock_);
    auto it = commandWork_.find(code);
    if (it != commandWork_.end())
        return it->second;
    return workTime_;
}

TStatusWords TSimulator::Status() const
{
    return {printerStatus_.load(), fiscalStatus_.load()};
}

bool TSimulator::Work(const TSimCommand& command, const TWorkTime& work)
{
    const auto start = Clock::now();
    const auto every = std::chrono::milliseconds(work.everyMs);
    const auto total = std::chrono::milliseconds(work.totalMs);
    if (work.everyMs > 0) {
        for (auto at = std::chrono::milliseconds(0); at < total; at += every) {
            if (!SleepUntil(start + at))
                return false;
            std::string keepAlive;
            switch (work.keepAlive) {
            case TKeepAlive::Dc2: keepAlive.assign(1, static_cast<char>(DC2)); break;
            case TKeepAlive::Intermediate:
                keepAlive = BuildAnswerFrame(command, kIntermediateSequence, Status(), kReturnOk, {});
                break;
            case TKeepAlive::Noise: keepAlive.assign(1, '\0'); break;
            }
            if (!Send(keepAlive))
                return false;
        }
    }
    return SleepUntil(start + total);
}

// ---- writing ----

bool TSimulator::Send(const std::string& bytes)
{
    if (chunkBytes_ <= 0)
        return Write(bytes.data(), bytes.size());
    const size_t piece = static_cast<size_t>(chunkBytes_);
    for (size_t offset = 0; offset < bytes.size(); offset += piece) {
        if (offset > 0 && !Sleep(std::chrono::milliseconds(chunkGapMs_)))
            return false;
        if (!Write(bytes.data() + offset, std::min(piece, bytes.size() - offset)))
            return false;
    }
    return true;
}

bool TSimulator::Write(const char* bytes, size_t count)
{
    return pace_ ? WritePaced(bytes, count) : WriteAll(bytes, count);
}

// The pseudo-terminal hands over the host's bytes at once; a real line takes
// ten bit times for each, so they are taken only when the last would be in.
bool TSimulator::WaitForLine(size_t count)
{
    const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud_);
    const auto now = Clock::now();
    if (inputLineFree_ < now)
        inputLineFree_ = now;
    inputLineFree_ += byteTime * static_cast<long>(count);
    return SleepUntil(inputLineFree_);
}

// Each byte reaches the host when a line would have carried its ten bits, at
// the end of its own time; the deadlines are absolute, so a late wake-up
// delays one byte, never the rest.
bool TSimulator::WritePaced(const char* bytes, size_t count)
{
    const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud_);
    const auto now = Clock::now();
    if (outputLineFree_ < now)
        outputLineFree_ = now;
    const auto start = outputLineFree_;
    outputLineFree_ += byteTime * static_cast<long>(count);
    size_t sent = 0;
    while (sent < count) {
        if (!SleepUntil(start + byteTime * static_cast<long>(sent + 1)))
            return false;
        // Those whose time has passed meanwhile go together.
        size_t due = static_cast<size_t>((Clock::now() - start) / byteTime);
        due = std::min(std::max(due, sent + 1), count);
        if (!WriteAll(bytes + sent, due - sent))
            return false;
        sent = due;
    }
    return true;
}

bool TSimulator::WriteAll(const char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t n = ::write(pty_.Master(), bytes, count);
        if (n > 0) {
            record_.AddSent(bytes, static_cast<size_t>(n));
            bytes += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return !StopRequested();   // a line error loses the bytes, as on a wire
        pollfd fds[2] = {{pty_.Master(), POLLOUT, 0}, {wake_.Get(), POLLIN, 0}};
        int ready = ::poll(fds, 2, kStalledWriteMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0 && fds[1].revents != 0)
            return false;
        if (ready <= 0)
            return true;   // nobody reads the line: the rest is lost
    }
    return true;
}

bool TSimulator::Sleep(std::chrono::nanoseconds duration)
{
    return SleepUntil(Clock::now() + duration);
}

bool TSimulator::SleepUntil(Clock::time_point deadline)
{
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= kDeafStretch)
            break;
        pollfd wake{wake_.Get(), POLLIN, 0};
        timespec ts = ToTimespec(left - kDeafStretch);
        int ready = ::ppoll(&wake, 1, &ts, nullptr);
        if (ready > 0 || (ready < 0 && errno != EINTR) || StopRequested())
            return false;
    }
    if (deadline <= Clock::now())
        return !StopRequested();
    // steady_clock is CLOCK_MONOTONIC: the deadline is the kernel's own time.
    timespec at = ToTimespec(deadline.time_since_epoch());
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    return !StopRequested();
}

bool TSimulator::StopRequested() const
{
    return stopping_.load();
}

} // namespace kelt
