#pragma once
// The C interface's Spanish messages: each names the true cause and what to
// check, as the component's own texts and the printer's tables say it.

#include <optional>
#include <string>

#include "link/link_types.h"

struct kelt_printer;

namespace kelt {

class TFPCustomControl;

namespace capi {

// 9600 -> br9600; none for a speed the printers do not have.
std::optional<TBaudRate> BaudRateOf(int bitsPerSecond);
int BitsPerSecond(TBaudRate rate);
std::string BaudRateRefusal(int bitsPerSecond);

// "La impresora rechazó «Abrir tique» (0x0A01): 0x0101 Comando inválido para el estado actual"
std::string RefusalMessage(const TFPCustomControl& fp);
// The component's last error on the handle's port, and what to check.
std::string LinkFailureMessage(kelt_printer& printer);

} // namespace capi
} // namespace kelt
