#pragma once
// What the host control needs from its two windows, the configuration dialog
// and the status monitor. The window layer fills it in; without it the
// control's dialog operations do nothing.

#include <optional>

#include "link/link_types.h"
#include "platform/device_names.h"
#include "platform/tls_files.h"

namespace kelt {

struct TLinkSettings {
    TCommPort commPort = Com1;
    TBaudRate baudRate = br9600;
    TProtocolType protocol = protocol_Extended;
    // Each port's device as the settings store maps it; empty: the built-in one.
    TDeviceMap devices{};
    // The TLS files of the ports that name a network server.
    TTlsMap tls{};
};

// What the status monitor is told; each puts its text in the monitor's
// message panel and refreshes it.
enum class TStatusMonitorEvent {
    PortOpened, PortClosed, CommandSent, AnswerReceived, OperationCanceled, OperationError,
    IntermediateAnswer
};

class IFPDialogs {
public:
    virtual ~IFPDialogs() = default;

    // Shows the configuration dialog modally with these settings (creating it
    // on first use); the chosen settings on OK, nothing on Cancel.
    virtual std::optional<TLinkSettings> RunConfigDialog(const TLinkSettings& current) = 0;
    // Creates the status monitor if needed and shows it, modeless.
    virtual void OpenStatusMonitor() = 0;
    // Creates the status monitor if needed, without showing it.
    virtual void EnsureStatusMonitor() = 0;
    // Brings the status monitor to the screen if it has been created.
    virtual void ShowStatusMonitorIfCreated() = 0;
    // Ignored while the status monitor has not been created.
    virtual void NotifyStatusMonitor(TStatusMonitorEvent event) = 0;
    // Re-applies the current language to the dialogs that exist.
    virtual void Retranslate() = 0;
    // The status monitor's own icon state, blink included; nothing while it
    // has not been created.
    virtual std::optional<int> StatusMonitorIconState() const { return std::nullopt; }
};

} // namespace kelt
