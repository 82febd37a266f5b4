#pragma once
// The host control's handle on the printer link: opens the port, frames the
// commands, hands them to the comm thread and splits the final answer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "comm_thread.h"
#include "link_types.h"
#include "platform/message_queue.h"
#include "platform/tls_files.h"

namespace kelt {

class TCommPortControl {
public:
    using DeviceResolver = std::function<std::string(TCommPort)>;
    using TlsResolver = std::function<TTlsFiles(TCommPort)>;

    explicit TCommPortControl(TWindowHandle window);
    ~TCommPortControl();
    TCommPortControl(const TCommPortControl&) = delete;
    TCommPortControl& operator=(const TCommPortControl&) = delete;

    TErrorType Open(TCommPort port, TBaudRate baudRate, TProtocolType protocol);
    TErrorType Close();
    // Drops the command on the line; returns once the comm thread's cycle has
    // ended (bounded), so the next command is never swallowed.
    void Purge();
    void SetProtocol(TProtocolType protocol);

    // Operation thread.
    TErrorType SendFields(const TFieldList& fields);

    std::string GetSendCommand() const;
    std::string GetWriteFrame() const;
    std::string GetReadFrame() const;
    // Window thread, on WM_FP_COMMAND_END. False when the answer's status
    // fields cannot be read: the port then stays busy until ResumeAfterError,
    // as after a read error.
    bool GetFinalAnswer(uint16_t& returnCode, uint16_t& fiscalStatus, uint16_t& printerStatus,
                        TFieldList& extras);
    void ResumeAfterError();

    TComState State() const { return static_cast<TComState>(state_.load()); }
    // The port session the comm thread's messages carry: a new one with each
    // open. A message of another session speaks of a port closed since.
    uint32_t Session() const { return session_.load(); }
    TProtocolType Protocol() const { return protocol_.load(); }
    bool IsUsb() const { return usb_; }
    uint8_t SequenceCounter() const { return sequence_.load(); }
    void SetSequenceCounter(uint8_t value) { sequence_ = value; }

    // Where a port's device lives; by default the platform's mapping.
    void SetDeviceResolver(DeviceResolver resolver) { resolveDevice_ = std::move(resolver); }
    const DeviceResolver& Resolver() const { return resolveDevice_; }
    // The TLS files of a port on a network server; by default the user store's.
    void SetTlsResolver(TlsResolver resolver) { resolveTls_ = std::move(resolver); }
    const TlsResolver& TlsFiles() const { return resolveTls_; }
    // The device the last Open tried, as the mapping named it.
    std::string DevicePath() const;
    // Why the last Open failed, or, after a good one, why the session's last
    // exchange did, where the device could tell.
    TLineFailure LastFailure() const;

    // Expands hex literals and escapes one field for the current protocol.
    static TErrorType EncodeField(const std::string& text, TProtocolType protocol,
                                  std::string& encoded, size_t& dataLength);
    // First byte * 256 + second; shorter fields are padded at the front.
    static uint16_t StatusWord(const std::string& field);

private:
    void RandomizeSequence();
    uint8_t NextSequence();
    void JoinRetiredThread();
    TCommThread* Current() const;
    const TCommThread* LastThread() const;
    void WaitEndOfCycle();

    TWindowHandle window_;
    DeviceResolver resolveDevice_;
    TlsResolver resolveTls_;
    std::atomic<uint8_t> state_{EFP_S_Close};
    std::atomic<TProtocolType> protocol_{protocol_Extended};
    std::atomic<uint8_t> sequence_{0};
    std::atomic<bool> closing_{false};
    std::atomic<uint32_t> session_{0};
    bool usb_ = false;

    mutable std::mutex mutex_;  // guards the thread pointers and the frame text
    std::unique_ptr<TCommThread> thread_;
    std::unique_ptr<TCommThread> retired_;  // closed, joined before the next open
    std::string frameText_;
    std::string devicePath_;
    TLineFailure openFailure_;
    bool openFailed_ = false;
};

} // namespace kelt
