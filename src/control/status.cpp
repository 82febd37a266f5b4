// Decoding the printer and fiscal status words, and the texts for return
// codes, last errors and command codes.

#include "control/custom_control.h"

#include "control/tracked_operation.h"

namespace kelt {

namespace {

bool Bit(uint16_t word, int bit)
{
    return (word >> bit) & 1u;
}

// Two bits whose four patterns are an enumeration's first four values in order.
template <class Enum>
Enum Group(uint16_t word, int lowBit)
{
    // The pair of bits is shifted down and masked, so the cast only ever sees 0 to 3. For example,
    // word 0xC000 with lowBit 14 gives 3, the fourth enumerator.
    return static_cast<Enum>((word >> lowBit) & 3u);
}

// Returns -1 for any character that is not a hexadecimal digit, and the caller treats that as an
// unreadable code.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

TFiscalMode TFPCustomControl::GetFiscalMode() const { return Group<TFiscalMode>(fiscalStatus_, 14); }
bool TFPCustomControl::GetTechMode() const { return Bit(fiscalStatus_, 12); }
TFiscalMemoryStatus TFPCustomControl::GetFiscalMemoryStatus() const { return Group<TFiscalMemoryStatus>(fiscalStatus_, 10); }
bool TFPCustomControl::GetSalesPeriod() const { return Bit(fiscalStatus_, 7); }

// The online bit is inverted: bit 15 set means the printer is offline.
bool TFPCustomControl::GetPrtOnline() const { return !Bit(printerStatus_, 15); }
bool TFPCustomControl::GetPrtError() const { return Bit(printerStatus_, 14); }
bool TFPCustomControl::GetPrtCoverOpen() const { return Bit(printerStatus_, 13); }
bool TFPCustomControl::GetPrtCashDrw() const { return Bit(printerStatus_, 12); }

TStation TFPCustomControl::GetSelectedStation() const
{
    // The fourth pattern is MICR; a roll sized to the slip is never reported here.
    static constexpr TStation stations[] = {stRoll, stSlip, stValid, stMICR};
    // Bits 9 and 10 index the four-entry table, and the mask keeps the index within 0 to 3.
    return stations[(printerStatus_ >> 9) & 3u];
}

TSlipState TFPCustomControl::GetSlipState() const { return Group<TSlipState>(printerStatus_, 7); }
bool TFPCustomControl::GetPrtSlipLoadSensor() const { return Bit(printerStatus_, 6); }
bool TFPCustomControl::GetPrtSlipRmvSensor() const { return Bit(printerStatus_, 5); }
bool TFPCustomControl::GetPrtSlipValidSensor() const { return Bit(printerStatus_, 4); }
TRollState TFPCustomControl::GetPrtJournalState() const { return Group<TRollState>(printerStatus_, 2); }
TRollState TFPCustomControl::GetPrtReceiptState() const { return Group<TRollState>(printerStatus_, 0); }

std::string TFPCustomControl::GetReturnCodeMsg() const
{
    return LookupMessage(returnCode_, returnCodeTable_, kUnknownReturnCode);
}

std::string TFPCustomControl::GetLastErrorMsg() const
{
    return LookupMessage(lastError_, LastErrorTable(), kUnknownError);
}

uint16_t TFPCustomControl::GetLastCommand() const
{
    // With no operation thread there is no last command to report, and 0 is returned.
    if (!opThread_)
        return 0;
    const TFieldList fields = sentCommand_->Get();
    if (fields.empty())
        return 0;
    const std::string& code = fields.front();
    // Characters 2 to 5 are read as four hex digits, high digit first. For "x'0A01'" the digits 0,
    // 10, 0, 1 give 0x0A01; a non-hex character makes the whole result 0.
    if (code.size() == 7) {
        // A literal of four digits as InitCommand writes it: x'0A01'.
        unsigned value = 0;
        for (size_t i = 2; i < 6; ++i) {
            const int digit = HexDigit(code[i]);
            if (digit < 0)
                return 0;
            value = value << 4 | static_cast<unsigned>(digit);
        }
        return static_cast<uint16_t>(value);
    }
    // Two raw bytes are taken as a code with the first byte high: "\x0A\x01" gives 0x0A01.
    if (code.size() == 2)
        return static_cast<uint16_t>(static_cast<unsigned char>(code[0]) << 8 |
                                     static_cast<unsigned char>(code[1]));
    // Any other length is not a command code.
    return 0;
}

std::string TFPCustomControl::GetLastCommandMsg() const
{
    return LookupMessage(GetLastCommand(), commandNameTable_, kUnknownCommand);
}

} // namespace kelt
