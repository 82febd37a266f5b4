#pragma once
// Raised by the host control when the application asks for exceptions
// (HandleError, HandleReturnCode); its text is the component's message.

#include <stdexcept>

namespace kelt {

class EFPError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kelt
