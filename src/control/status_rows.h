#pragma once
// What each row of the status monitor says for a decoded status value, and
// how it is marked: the English catalogue key and a tone the window paints.
// The bench of printers shows its columns in the same words and tones.

#include "control/control_types.h"

namespace kelt {

enum class TRowTone : uint8_t {
    Plain,    // default colours
    Caution,  // yellow background
    Alarm,    // red background
    Lit,      // an indicator whose bit is set: black text
    Dimmed,   // an indicator whose bit is clear: silver text
};

struct TRowLook {
    const char* key;
    TRowTone tone;
};

TRowLook FiscalModeLook(TFiscalMode mode);
TRowLook TechModeLook(bool active);
TRowLook FiscalMemoryLook(TFiscalMemoryStatus status);
TRowLook SalesPeriodLook(bool active);
TRowLook SubStateLook(TFiscalSubStates subState);
TRowLook DocumentLook(TDocument document);
TRowLook OnlineLook(bool online);
TRowLook PrinterErrorLook(bool error);  // empty key when there is no error
TRowLook CoverLook(bool open);
TRowLook CashDrawerLook(bool open);
TRowLook StationLook(TStation station);
TRowLook RollLook(TRollState state);
TRowLook SlipLook(TSlipState state);
// The slip sensors: "Start", "End", "Validation".
TRowLook SensorLook(const char* key, bool set);

} // namespace kelt
