// The emulator's side of the line fed arbitrary bytes: command frames parsed,
// decoded and answered by a fresh Mirra printer, as kelt-sim answers a host,
// without the pseudo-terminal. Every answer is a frame that the host's own
// reading of frames takes as intact.

#include <cstdint>
#include <cstdlib>

#include "link/frame_format.h"
#include "sim/answer_frame.h"
#include "sim/command_parser.h"
#include "sim/simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kelt::TSimOptions options;
    options.keepTraffic = false;
    kelt::TSimulator sim(options);  // never started: its tables and printer only
    kelt::TCommandParser parser;
    for (size_t i = 0; i < size; ++i) {
        if (parser.Feed(data[i]) != kelt::TCommandParser::TEvent::Frame)
            continue;
        const kelt::TReceivedFrame& frame = parser.Frame();
        if (!frame.checksumOk)
            continue;
        const auto command = kelt::DecodeCommand(frame);
        if (!command)
            continue;
        const kelt::TSimAnswer answer = sim.Commands().Dispatch(*command);
        const std::string reply = kelt::BuildAnswerFrame(*command, command->sequence,
                                                         {sim.PrinterStatus(), sim.FiscalStatus()},
                                                         answer.returnCode, answer.data);
        if (reply.size() < 8 || static_cast<uint8_t>(reply[0]) != kelt::STX ||
            kelt::ParseChecksumDigits(reply.substr(reply.size() - 4)) !=
                kelt::FrameChecksum(reply.substr(0, reply.size() - 4)))
            std::abort();
    }
    return 0;
}
