#pragma once
// A file read or written as a whole: the settings store and the INI-style
// section files read all of it, split it into lines and put a new version in
// place in one step, so a reader never sees half of one.

#include <string>
#include <string_view>
#include <vector>

namespace kelt {

enum class TFileReadResult { Ok, Missing, Failed };

// The file's bytes into text; Missing when there is no such file.
TFileReadResult ReadWholeFile(const std::string& path, std::string& text);

// The lines of a text without their line breaks; CRs before the LF go too.
std::vector<std::string> TextLines(const std::string& text);

// Writes text to a temporary file beside path, flushes it to the disk and
// renames it over path. The old file's permissions stay; a new file gets
// newMode. On failure the old file is as it was and the temporary one gone.
bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned newMode);

} // namespace kelt
