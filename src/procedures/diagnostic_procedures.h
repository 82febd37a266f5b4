#pragma once
// The diagnostic queries and the full test: each sends its commands through
// the printer steps and stores what the printer answered in the diagnostic
// data. A refusal or a failure throws EProcedureError; the data keeps what
// earlier steps stored.

#include <functional>
#include <string>

#include "procedures/diagnostic_data.h"

namespace kelt {

class TPrinterSteps;

void DiagGetErrors(TPrinterSteps& steps, TKELTDiagnosticData& data);
// Prints the mechanism's test document on the roll.
void DiagPrintMechanism(TPrinterSteps& steps);
// Prints 20 lines of the ripple test on the roll.
void DiagRippleTest(TPrinterSteps& steps);
// printDocument: the printer prints its characteristics as well.
void DiagGetFiscalChars(TPrinterSteps& steps, TKELTDiagnosticData& data, bool printDocument);
void DiagGetDebugInfo(TPrinterSteps& steps, TKELTDiagnosticData& data);
void DiagGetBlockInfo(TPrinterSteps& steps, TKELTDiagnosticData& data);
// Throws as well on an event record with an impossible date; the events
// before it stay in the data.
void DiagGetEvents(TPrinterSteps& steps, TKELTDiagnosticData& data);

// A serial number as it may stand in a file name: every character other than
// an ASCII letter, a digit, "-" and "_" becomes "_"; nothing at all gives "SIN_SERIE".
std::string SerialForFileName(const std::string& serial);
// diagDir (ending in "/", or empty for the current folder) + serial + "_yyyymmdd_hhmm.xml".
std::string DiagnosticFilePath(const std::string& diagDir, const std::string& serial, const TDiagDateTime& start);

struct TFullTestContext {
    // The profile's diagnostics folder; created when missing.
    std::string diagDir;
    bool printFiscalCharsDoc = true;
    // The serial number read last, in and out (Windows-1252): the test names
    // its file after it, also when it could not read it anew.
    std::string fpSerialNumber;
    // Reads the printer's fiscal data and stores the serial number in
    // fpSerialNumber; unset, GetFPData does it.
    std::function<void(TFullTestContext&)> getFPData;
    // After each query that filled part of the data (the workbench shows it).
    std::function<void()> dataChanged;
    // The start of the test; unset, the local time.
    std::function<TDiagDateTime()> now;
};

// Runs the queries that apply to the printer's state and writes everything
// known into one XML file; returns its path. An error ends the test where it
// happens, and then no file is written.
std::string RunFullDiagnosticTest(TPrinterSteps& steps, TKELTDiagnosticData& data, TFullTestContext& context);

} // namespace kelt
