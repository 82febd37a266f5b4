#pragma once
// Ends a printer procedure with the text the user reads (UTF-8).

#include <stdexcept>
#include <string>

namespace kelt {

class EProcedureError : public std::runtime_error {
public:
    explicit EProcedureError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace kelt
