// The traffic decoder fed arbitrary text as a traffic log, and the same bytes
// as one frame in each direction, with and without the protocol of the
// command it belongs to: rows and their columns, or a frame marked as bad,
// never more.

#include <cstdint>
#include <string>

#include "traffic/traffic_columns.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_pairer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const kelt::TTrafficRecord& record : kelt::DecodeTrafficLog(bytes)) {
        kelt::RecordColumns(record);
        kelt::CsvLine(record);
    }
    for (auto direction : {kelt::TTrafficDirection::Out, kelt::TTrafficDirection::In}) {
        kelt::FieldsText(kelt::DecodeFrame(bytes, direction));
        for (auto protocol : {kelt::protocol_Compatible, kelt::protocol_Extended})
            kelt::FieldsText(kelt::DecodeFrame(bytes, direction, protocol));
    }
    return 0;
}
