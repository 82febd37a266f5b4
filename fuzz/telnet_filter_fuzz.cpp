// A network serial server's bytes fed to the telnet filter and the COM-PORT
// client, cut at a place the input chooses: what comes out is never more than
// what went in, matches the same bytes fed whole, and the client's replies
// stay small.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com_port_client.h"
#include "platform/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t cut = data[0] % size;
    ++data;
    --size;

    kelt::TTelnetFilter whole;
    std::string wholeData;
    std::vector<kelt::TTelnetCommand> wholeCommands;
    whole.Feed(data, size, wholeData, wholeCommands);

    kelt::TTelnetFilter split;
    std::string splitData;
    std::vector<kelt::TTelnetCommand> splitCommands;
    const size_t first = cut < size ? cut : size;
    split.Feed(data, first, splitData, splitCommands);
    split.Feed(data + first, size - first, splitData, splitCommands);

    if (wholeData != splitData || !(wholeCommands == splitCommands) || wholeData.size() > size)
        std::abort();

    kelt::TComPortClient client;
    client.Greeting();
    client.SetLine(9600);
    for (const kelt::TTelnetCommand& command : wholeCommands) {
        if (command.payload.size() > 64)
            std::abort();
        if (client.Answer(command).size() > 3)
            std::abort();
    }
    client.LineState();
    client.HoldOutput();

    // Escaped data reads back as itself.
    std::string escaped;
    kelt::AppendTelnetEscaped(data, size, escaped);
    kelt::TTelnetFilter back;
    std::string backData;
    std::vector<kelt::TTelnetCommand> backCommands;
    back.Feed(reinterpret_cast<const uint8_t*>(escaped.data()), escaped.size(), backData, backCommands);
    if (backData != std::string(reinterpret_cast<const char*>(data), size) || !backCommands.empty())
        std::abort();
    return 0;
}
