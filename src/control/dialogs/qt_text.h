#pragma once
// The component's catalogue as Qt text: keys and translations are UTF-8.

#include <QString>

#include "platform/message_catalog.h"

namespace kelt {

inline QString TrQ(const char* key)
{
    return QString::fromStdString(Tr(key));
}

inline QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace kelt
