// A gettext catalogue from arbitrary text: parsed or refused, never more.

#include <cstdint>
#include <string>

#include "platform/message_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kelt::TMessageCatalog catalog;
    if (catalog.LoadPo(std::string(reinterpret_cast<const char*>(data), size)))
        catalog.Translate("Read time out");
    return 0;
}
