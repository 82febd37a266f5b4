#pragma once
// The Mirra family's message tables, in the order they are searched.

#include "control/message_table.h"

namespace kelt {

TMessageTable MirraCommandNameTable();
TMessageTable MirraReturnCodeTable();

} // namespace kelt
