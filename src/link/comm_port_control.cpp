/*
 * Owns the line to the printer. It opens a serial, USB or network device, runs a TCommThread that
 * writes frames and reads answers, and lets the window thread read frames and final answers back.
 * The state goes Close to Idle on Open, Idle to Busy on SendFields, back to Idle through
 * WaitEndOfCycle (from GetFinalAnswer and ResumeAfterError) or Purge, and to Close on Close.
 * mutex_ guards the thread pointers, the device path, the open failure and the sent frame text.
 * Close moves the thread into retired_, which is joined by the next Open or destroyed with the
 * object. Sequence numbers are randomised on each open and protocol change, then stepped once per
 * command.
 */
#include "comm_port_control.h"

#include <random>
#include <thread>

#include "frame_format.h"
#include "link_timeouts.h"
#include "platform/device_names.h"
#include "platform/network_address.h"

namespace kelt {

namespace {

TErrorType OpenError(TDeviceOpenResult result)
{
    // Any failure other than NotFound reads as the port being in use.
    return result == TDeviceOpenResult::NotFound ? EFP_E_InvalidCom : EFP_E_ComInUse;
}

// Compatible answers carry the status words as hexadecimal texts.
bool ParseHexWord(const std::string& text, uint16_t& value)
{
    // More than eight digits is refused, so the value fits in unsigned long; only the low 16 bits
    // are kept. For example, "1FFFF" gives 0xFFFF.
    if (text.empty() || text.size() > 8)
        return false;
    unsigned long v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = (v << 4) | static_cast<unsigned long>(d);
    }
    value = static_cast<uint16_t>(v);
    return true;
}

} // namespace

// Ports map to a device path and to TLS files through these two members, which by default call the
// platform lookups.
TCommPortControl::TCommPortControl(TWindowHandle window)
    : window_(std::move(window)),
      resolveDevice_([](TCommPort port) { return DevicePathForPort(port); }),
      resolveTls_([](TCommPort port) { return TlsFilesForPort(port); })
{
}

TCommPortControl::~TCommPortControl()
{
    // Both threads are taken out under the lock and then stopped without holding it; the retired
    // thread was already terminated by Close.
    std::unique_ptr<TCommThread> thread, retired;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(thread_);
        retired = std::move(retired_);
    }
    if (thread) {
        // Discarding the device's buffers is skipped for USB, here as in Close and Purge.
        if (!usb_)
            thread->Device().DiscardBoth();
        thread->Terminate();
        thread->AbortSignaledEvents();
    }
    // The destructors join: the threads end within one cycle.
}

void TCommPortControl::JoinRetiredThread()
{
    std::unique_ptr<TCommThread> retired;
    {
        std::lock_guard lock(mutex_);
        retired = std::move(retired_);
    }
    if (retired)
        retired->Join();
}

TErrorType TCommPortControl::Open(TCommPort port, TBaudRate baudRate, TProtocolType protocol)
{
    if (State() != EFP_S_Close)
        return EFP_E_ComAlreadyOpen;
    // A quick reopen must never meet the old thread's descriptor.
    JoinRetiredThread();

    // Only a network name gets TLS files; other devices get an empty set.
    const std::string path = resolveDevice_(port);
    std::unique_ptr<TLineDevice> device =
        MakeLineDevice(path, IsNetworkName(path) ? resolveTls_(port) : TTlsFiles{});
    {
        std::lock_guard lock(mutex_);
        devicePath_ = path;
        openFailure_ = {};
        // openFailed_ stays true until the thread is published, so LastFailure reports the open's
        // failure rather than an old thread's.
        openFailed_ = true;
    }
    // The device's failure is copied under the lock before the mapped error code is returned.
    auto failed = [&](TDeviceOpenResult result) {
        TLineFailure failure = device->LastFailure();
        std::lock_guard lock(mutex_);
        openFailure_ = std::move(failure);
        return OpenError(result);
    };
    TBaudRate threadBaud = baudRate;
    if (port == USB) {
        usb_ = true;
        // The thread times its writes as for 9600 baud, but the device is opened with the bits per
        // second of the chosen rate.
        threadBaud = br9600;  // only used for write time-outs
        // No line settings, yet the adapter's far side runs at the chosen
        // speed, and says its queue is empty long before the bytes are out.
        TDeviceOpenResult r = device->Open(path, false, BitsPerSecondFor(baudRate));
        if (r != TDeviceOpenResult::Ok)
            return failed(r);
    } else if (port <= Com16) {
        usb_ = false;
        TDeviceOpenResult r = device->Open(path, true, BitsPerSecondFor(baudRate));
        if (r != TDeviceOpenResult::Ok)
            return failed(r);
    } else {
        // A port that is neither USB nor up to Com16 is refused before any device is opened.
        return EFP_E_InvalidCom;
    }

    // Numbered from 1: messages without a session carry 0.
    uint32_t session = session_ + 1;
    if (session == 0)
        session = 1;
    auto thread = std::make_unique<TCommThread>(std::move(device), window_, threadBaud, session);
    session_ = session;
    protocol_ = protocol;
    RandomizeSequence();
    // The state reads Idle before thread_ is published. SendFields checks thread_ under the lock
    // and answers ComClose until then.
    state_ = EFP_S_Idle;
    closing_ = false;
    thread->Start();
    {
        std::lock_guard lock(mutex_);
        thread_ = std::move(thread);
        openFailed_ = false;
    }
    // Yields once so that the new thread may get to run.
    std::this_thread::yield();
    return EFP_Success;
}

std::string TCommPortControl::DevicePath() const
{
    std::lock_guard lock(mutex_);
    return devicePath_;
}

TLineFailure TCommPortControl::LastFailure() const
{
    {
        std::lock_guard lock(mutex_);
        if (openFailed_)
            return openFailure_;
    }
    // When no thread is current this falls back to the retired one, so the failure of a closed
    // line can still be read.
    const TCommThread* t = LastThread();
    return t ? t->GetFailure() : TLineFailure{};
}

TErrorType TCommPortControl::Close()
{
    if (State() == EFP_S_Close)
        return EFP_E_ComAlreadyClose;
    // The state turns to Close before the lock is taken. closing_ keeps Purge and WaitEndOfCycle
    // from setting it back to Idle.
    state_ = EFP_S_Close;
    closing_ = true;
    std::lock_guard lock(mutex_);
    if (thread_) {
        if (!usb_)
            thread_->Device().DiscardBoth();
        // The thread finishes its cycle, closes the device and posts
        // WM_FP_THREAD_END; it is joined before the next open.
        thread_->Terminate();
        thread_->AbortSignaledEvents();
        // Any earlier retired thread was joined by the Open that came before this Close.
        retired_ = std::move(thread_);
    }
    std::this_thread::yield();
    return EFP_Success;
}

void TCommPortControl::Purge()
{
    if (State() == EFP_S_Close)
        return;
    if (TCommThread* thread = Current()) {
        if (!usb_)
            thread->Device().DiscardBoth();
        thread->AbortSignaledEvents();
        // The aborted cycle must be over before the port reads as idle again.
        thread->WaitForCommThreadFreeze(LinkTimeouts().purgeWaitMs);
    }
    if (!closing_)
        state_ = EFP_S_Idle;
}

// Only the window thread replaces or destroys the comm thread, so the pointer
// stays valid there without holding the lock while waiting on the thread.
TCommThread* TCommPortControl::Current() const
{
    std::lock_guard lock(mutex_);
    return thread_.get();
}

const TCommThread* TCommPortControl::LastThread() const
{
    std::lock_guard lock(mutex_);
    // Falls back to the retired thread, so frames and failures stay readable after Close.
    return thread_ ? thread_.get() : retired_.get();
}

void TCommPortControl::WaitEndOfCycle()
{
    if (TCommThread* thread = Current())
        thread->WaitForCommThreadFreeze(LinkTimeouts().purgeWaitMs);
    if (!closing_)
        state_ = EFP_S_Idle;
}

void TCommPortControl::SetProtocol(TProtocolType protocol)
{
    // While a command is busy a protocol change is ignored without an error.
    if (protocol != protocol_ && State() != EFP_S_Busy) {
        protocol_ = protocol;
        RandomizeSequence();
    }
}

void TCommPortControl::RandomizeSequence()
{
    // The generator is a function-local static, seeded once and shared by every instance.
    static std::mt19937 generator(std::random_device{}());
    const unsigned r = generator();
    // Compatible numbers lie in 0x20 to 0x7F (0x20 + 95 at most) and extended numbers in 0x81 to
    // 0xFF (0x81 + 126 at most).
    if (protocol_ == protocol_Compatible)
        sequence_ = static_cast<uint8_t>(0x20 + r % 96);
    else
        sequence_ = static_cast<uint8_t>(0x81 + r % 127);
}

uint8_t TCommPortControl::NextSequence()
{
    uint8_t s = sequence_;
    // Values step up by one and wrap: compatible 0x7F goes to 0x20 and extended 0xFF goes to 0x81.
    // A value outside the range restarts at the bottom.
    if (protocol_ == protocol_Compatible)
        s = (s < 0x20 || s >= 0x7F) ? 0x20 : static_cast<uint8_t>(s + 1);
    else
        s = (s < 0x81 || s == 0xFF) ? 0x81 : static_cast<uint8_t>(s + 1);
    sequence_ = s;
    return s;
}

TErrorType TCommPortControl::EncodeField(const std::string& text, TProtocolType protocol,
                                         std::string& encoded, size_t& dataLength)
{
    // A field whose hex literals cannot be expanded is invalid. dataLength is the expanded length,
    // counted before any escaping.
    std::optional<std::string> expanded = ExpandHexLiterals(text);
    if (!expanded)
        return EFP_E_InvalidDataInField;
    dataLength = expanded->size();
    // Compatible fields are sent as they are and may hold only bytes 0x20 to 0x7F; extended fields
    // are escaped instead.
    if (protocol == protocol_Compatible) {
        for (unsigned char c : *expanded)
            if (c < 0x20 || c > 0x7F)
                return EFP_E_InvalidDataInField;
        encoded = std::move(*expanded);
    } else {
        encoded = EscapeField(*expanded);
    }
    return EFP_Success;
}

TErrorType TCommPortControl::SendFields(const TFieldList& fields)
{
    const TComState state = State();
    if (state == EFP_S_Busy)
        return EFP_E_OperationInProgress;
    if (state != EFP_S_Idle)
        return EFP_E_ComClose;

    const TProtocolType protocol = protocol_;
    // The sequence advances before the fields are checked, so a refused send still uses up a
    // number.
    const uint8_t sequence = NextSequence();
    TFieldList encoded;
    encoded.reserve(fields.size());
    size_t total = 0;
    for (const auto& field : fields) {
        std::string bytes;
        size_t length = 0;
        TErrorType r = EncodeField(field, protocol, bytes, length);
        if (r != EFP_Success)
            return r;
        total += length;
        encoded.push_back(std::move(bytes));
    }
    // Two limits apply: the summed field data, and the whole built frame.
    if (total > kMaxCommandData)
        return EFP_E_MaxDataLengthReached;
    std::string frame = BuildFrame(sequence, encoded);
    if (frame.size() > kFrameBufferSize)
        return EFP_E_MaxDataLengthReached;  // thousands of empty fields

    // The state read above may be stale, so the move to Busy is redone as a compare-exchange under
    // the lock. On failure, expected holds the state that was found.
    std::lock_guard lock(mutex_);
    uint8_t expected = EFP_S_Idle;
    if (!thread_ || !state_.compare_exchange_strong(expected, EFP_S_Busy))
        return expected == EFP_S_Busy ? EFP_E_OperationInProgress : EFP_E_ComClose;
    // The frame text is kept for GetSendCommand.
    frameText_ = frame;
    thread_->StartCommand(frame);
    thread_->SignalStartCommand();
    return EFP_Success;
}

std::string TCommPortControl::GetSendCommand() const
{
    std::lock_guard lock(mutex_);
    return frameText_;
}

std::string TCommPortControl::GetWriteFrame() const
{
    const TCommThread* t = LastThread();
    return t ? t->GetWriteFrame() : std::string();
}

std::string TCommPortControl::GetReadFrame() const
{
    const TCommThread* t = LastThread();
    return t ? t->GetReadFrame() : std::string();
}

uint16_t TCommPortControl::StatusWord(const std::string& field)
{
    // The first two bytes form the word, high byte first: "\x12\x34" gives 0x1234. Further bytes
    // are ignored, a single byte is the low byte, and an empty field gives 0.
    auto byte = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(field[i])); };
    if (field.size() >= 2)
        return static_cast<uint16_t>(byte(0) << 8 | byte(1));
    if (field.size() == 1)
        return byte(0);
    return 0;
}

bool TCommPortControl::GetFinalAnswer(uint16_t& returnCode, uint16_t& fiscalStatus,
                                      uint16_t& printerStatus, TFieldList& extras)
{
    TFieldList fields;
    if (const TCommThread* t = LastThread())
        t->GetFinalFrame(fields);
    returnCode = fiscalStatus = printerStatus = 0;
    const size_t n = fields.size();
    bool readable = true;

    // In the extended layout, field 0 is the printer status, field 1 the fiscal status and field 3
    // the return code; the extras start at field 5.
    if (protocol_ == protocol_Extended) {
        if (n >= 1) printerStatus = StatusWord(fields[0]);
        if (n >= 2) fiscalStatus = StatusWord(fields[1]);
        if (n >= 4) returnCode = StatusWord(fields[3]);
        // With fewer than six fields the caller's extras are left as they were passed in.
        if (n >= 6) extras.assign(fields.begin() + 5, fields.end());
    } else {
        // The compatible layout has the printer status in field 1 as hex text, the fiscal status
        // in field 2 and the extras from field 3; the return code stays 0.
        if (n >= 2) readable = ParseHexWord(fields[1], printerStatus);
        if (n >= 3 && readable) readable = ParseHexWord(fields[2], fiscalStatus);
        if (n >= 4 && readable) extras.assign(fields.begin() + 3, fields.end());
        if (!readable)
            returnCode = fiscalStatus = printerStatus = 0;
    }
    if (!readable)
        return false;  // the caller ends the command as a read error
    // The end of the cycle is waited for, and the state set back to Idle, only when the words
    // could be read.
    WaitEndOfCycle();
    return true;
}

void TCommPortControl::ResumeAfterError()
{
    // After an error the same bounded wait runs, and the state goes back to Idle unless the port
    // is closing.
    WaitEndOfCycle();
}

} // namespace kelt
