#pragma once
// What one extra field of an answer means, read from the bytes the printer
// sent. Every reader takes any bytes: a field that is not what it should be
// gives the reader's "nothing".

#include <cstdint>
#include <string>

#include "control/currency.h"
#include "control/fp_date.h"

namespace kelt {

// A decimal number with an optional sign; -1 when it is none or out of range.
int32_t ReadInt32Field(const std::string& field);
// The bytes as a big-endian number; more than four bytes keep the last four.
uint32_t ReadBinField(const std::string& field);
// DDMMYYYY; an empty date when the digits are not there.
TDate ReadDateField(const std::string& field);
// A decimal mantissa with the given decimals; an empty amount when it is none
// or beyond what an amount holds.
TCurrency ReadCurrencyField(const std::string& field, int16_t decimals);

} // namespace kelt
