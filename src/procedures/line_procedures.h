#pragma once
// Sending and reading the printer's header, trailer and establishment lines.
// Lines are numbered as in a line configuration: 0-9 header lines 1 to 10,
// 10-19 trailer lines 1 to 10, 20-29 the establishment lines (commercial
// address 1-3, fiscal address 1-3, gross income 1-3, start of activities).
// Texts are markup lines in the host's code page (rt_format_tools.h); each
// command is one step of TPrinterSteps, so the first refusal or failure
// throws EProcedureError and what was sent or read before it stays.

#include <functional>
#include <string>

namespace kelt {

class TPrinterSteps;

enum class TLineGroup { lgHeaders, lgTrailers, lgShopLines };

constexpr int kConfigLineCount = 30;

// The configuration index of the group's first line, and how many it has.
int FirstLineIndex(TLineGroup group);
int LineCount(TLineGroup group);

// One line, index 0 to 29.
void SendLine(TPrinterSteps& steps, int index, const std::string& markup);
std::string ReceiveLine(TPrinterSteps& steps, int index);

// Every line of the group in order; markupOf gives the text of an index.
void SendLines(TPrinterSteps& steps, TLineGroup group, const std::function<std::string(int index)>& markupOf);
// Every line of the group in order; received hears each one as soon as it is read.
void ReceiveLines(TPrinterSteps& steps, TLineGroup group,
                  const std::function<void(int index, const std::string& markup)>& received);

} // namespace kelt
