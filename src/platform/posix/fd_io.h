#pragma once
// Writing to a file descriptor, shared by the POSIX files that write whole files.

#include <string_view>

namespace kelt {

// All the bytes to fd, resuming after short writes and interruptions.
bool WriteAllBytes(int fd, std::string_view bytes);

} // namespace kelt
