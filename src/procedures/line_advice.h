#pragma once
// What a technician should check when the line to the printer fails: the
// device that was tried and the likely causes, in Spanish (UTF-8), to go
// under the component's own message. Printer refusals get none; their
// return-code text already says what is wrong.

#include <string>

#include "link/link_types.h"
#include "platform/line_failure.h"

namespace kelt {

// Empty for errors that the line's set-up cannot explain.
std::string LineFailureAdvice(TErrorType error, TCommPort port, TBaudRate baud);
// The same for the device actually tried, which a caller may have chosen by
// its path instead of the port's own.
std::string LineFailureAdvice(TErrorType error, TCommPort port, TBaudRate baud, const std::string& devicePath);
// The same, where the device could tell why: the causes that fit that reason.
std::string LineFailureAdvice(TErrorType error, TCommPort port, TBaudRate baud, const std::string& devicePath,
                              const TLineFailure& failure);

// The device a port stands for, as the port control resolves it; empty when
// none can be named (no USB device plugged in).
std::string PortDevicePath(TCommPort port);

} // namespace kelt
