#pragma once
// The printer's USB device interface, found through the setup API.

#include <string>

namespace kelt {

// The path of the last present interface of the printer driver's class,
// followed by "\QZ"; empty when none is present.
std::string PrinterUsbInterfacePath();

} // namespace kelt
