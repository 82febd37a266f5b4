// The answer's fields as the host reads them, from arbitrary bytes: the
// status words and extra fields split from a final answer, every reader of an
// extra field, and the printer text turned back into the host's characters.
// The input is the answer's fields separated by 0x1C; its first byte picks
// the protocol and the decimals of the amount reader.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/charset.h"
#include "control/field_readers.h"
#include "link/comm_port_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int16_t decimals = static_cast<int16_t>(static_cast<int8_t>(data[0]));
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    kelt::TFieldList fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\x1C', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const std::string& field : fields) {
        kelt::TCommPortControl::StatusWord(field);
        kelt::ReadInt32Field(field);
        kelt::ReadBinField(field);
        kelt::ReadDateField(field);
        kelt::ReadCurrencyField(field, decimals);
        // One byte for one byte, escape sequences included.
        if (kelt::FromPrinterCharset(field).size() != field.size())
            std::abort();
    }
    return 0;
}
