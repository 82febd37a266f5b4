#pragma once
// A field's bytes as a person reads them: print texts in the host's letters,
// raw bytes in the component's hex-literal notation (x'0A01').

#include <cstdint>
#include <string>

namespace kelt {

enum class TFieldKind : uint8_t { Text, Binary };

struct TFieldText {
    TFieldKind kind = TFieldKind::Text;
    std::string text;  // UTF-8
};

// Windows-1252 bytes as UTF-8; the five bytes the code page leaves unassigned
// keep their own code points.
std::string Win1252ToUtf8(const std::string& bytes);

// x'..' with two upper-case digits per byte; x'' for no bytes.
std::string HexLiteral(const std::string& bytes);

// A text field is read back from the printer's character set; attribute
// sequences and stray control bytes inside it show as hex literals. A field
// that holds no text (control bytes, or only bytes no text uses) shows as one
// hex literal.
TFieldText FieldText(const std::string& raw);

} // namespace kelt
