/*
 * Writes the command line's output: lines of text in text mode, or in JSON mode one compact object
 * per line, both on out. The progress line lives on err and is rewritten with a carriage return
 * and the ANSI erase-line sequence. Text, Record and Error wipe it first, so no other line is
 * written on top of it, and progressShown_ records whether there is one to wipe.
 */
#include "cli/cli_output.h"

#include <ostream>

namespace kelt {

TCliOutput::TCliOutput(std::ostream& out, std::ostream& err, bool json, bool terminal)
    : out_(out), err_(err), json_(json), terminal_(terminal)
{
}

void TCliOutput::Text(const std::string& line)
{
    if (json_)
        return;
    EndProgress();
    out_ << line << '\n';
    out_.flush();
}

void TCliOutput::Record(const nlohmann::json& object)
{
    if (!json_)
        return;
    EndProgress();
    // Printer texts may carry bytes that are no UTF-8; they must not end the run.
    out_ << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

void TCliOutput::Progress(const std::string& text)
{
    if (!terminal_)
        return;
    err_ << "\r\033[K" << text;
    err_.flush();
    progressShown_ = true;
}

void TCliOutput::EndProgress()
{
    if (!progressShown_)
        return;
    err_ << "\r\033[K";
    err_.flush();
    progressShown_ = false;
}

void TCliOutput::Error(const std::string& text)
{
    EndProgress();
    err_ << "kelt-cli: " << text << '\n';
    err_.flush();
}

} // namespace kelt
