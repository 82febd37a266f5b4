/*
 * Wraps each diagnostic command in a step of TPrinterSteps and has TKELTDiagnosticData read the
 * answer right after the step, while that answer is still the printer's last.
 * RunFullDiagnosticTest chooses the queries by the printer's state. If the status query is refused
 * as invalid for the current state, it reads only events, debug and block information. Otherwise
 * it prints the two test documents, then reads errors, events and debug information, and then
 * either the fiscal characteristics and fiscal data or the block information and serial. It calls
 * dataChanged after each part that fills data, then names the file after the serial and start time
 * and saves the XML.
 */
#include "procedures/diagnostic_procedures.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "control/mirra_host_control.h"
#include "procedures/fiscal_procedures.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_error.h"
#include "platform/utf8_path.h"

namespace kelt {

namespace {

// "Comando inválido para el estado actual": a printer in this state refuses
// most queries but still tells its events, debug and block information.
constexpr uint16_t kInvalidForState = 0x0101;

// Only ASCII letters, digits, '-' and '_' pass; a Windows-1252 accented byte matches none of these
// ranges, so it also becomes '_'.
bool FileNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The callback is optional: an empty std::function is skipped, because calling it would throw
// std::bad_function_call.
void Changed(const TFullTestContext& context)
{
    if (context.dataChanged)
        context.dataChanged();
}

} // namespace

void DiagGetErrors(TPrinterSteps& steps, TKELTDiagnosticData& data)
{
    // The printer answers these two with the error itself as the return
    // code: a code other than 0 is the result, not a refusal.
    steps.RunQuiet([&] { return steps.FP().CmdGetInitError(); });
    // The boolean from RunQuiet is ignored, so a non-zero code, which here is the error itself, is
    // still read into the data.
    data.ReadInitError();
    steps.RunQuiet([&] { return steps.FP().CmdGetIntProcError(); });
    data.ReadIntProcError();
}

void DiagPrintMechanism(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdPrtMechDiagDoc(stRoll); });
}

void DiagRippleTest(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdRippleTest(stRoll, 20); });
}

void DiagGetFiscalChars(TPrinterSteps& steps, TKELTDiagnosticData& data, bool printDocument)
{
    // Run, not RunQuiet: a refusal throws before ReadFiscalChars, so a refused answer is never
    // read as characteristics.
    steps.Run([&] { return steps.FP().CmdGetFiscalChars(printDocument); });
    data.ReadFiscalChars();
}

void DiagGetDebugInfo(TPrinterSteps& steps, TKELTDiagnosticData& data)
{
    steps.Run([&] { return steps.FP().CmdGetDebugInfo(); });
    data.ReadDebugInfo();
}

void DiagGetBlockInfo(TPrinterSteps& steps, TKELTDiagnosticData& data)
{
    steps.Run([&] { return steps.FP().CmdGetBlockInfo(); });
    data.ReadBlockInfo();
}

void DiagGetEvents(TPrinterSteps& steps, TKELTDiagnosticData& data)
{
    steps.Run([&] { return steps.FP().CmdGetSystemEvents(); });
    data.ReadSystemEvents();
}

std::string SerialForFileName(const std::string& serial)
{
    // An empty serial gives names like "SIN_SERIE_20140405_1029.xml" rather than a name that
    // starts with the stamp's '_'.
    if (serial.empty())
        return "SIN_SERIE";
    std::string name = serial;
    // Replaced in place, so the length is kept: "AB 12/3" becomes "AB_12_3".
    for (char& c : name)
        if (!FileNameCharacter(c))
            c = '_';
    return name;
}

std::string DiagnosticFilePath(const std::string& diagDir, const std::string& serial, const TDiagDateTime& start)
{
    // The stamp of in-range fields is 18 characters, for example "_20140405_1029.xml"; snprintf
    // truncates rather than overflows if a field has more digits.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d.xml", start.Year, start.Month, start.Day, start.Hour,
                  start.Minute);
    // diagDir is joined as is: "diag/" + "AB123" + "_20140405_1029.xml".
    return diagDir + SerialForFileName(serial) + stamp;
}

std::string RunFullDiagnosticTest(TPrinterSteps& steps, TKELTDiagnosticData& data, TFullTestContext& context)
{
    TFPMirraHostControl& fp = steps.FP();
    // Taken before any query, so the file name and its DateTime element give the start of the
    // test; context.now lets a caller fix the time.
    data.DateTime = context.now ? context.now() : TDiagDateTime::Now();

    // A refused status query does not throw here: RunQuiet returns false, and the return code
    // chooses the path.
    if (!steps.RunQuiet([&] { return fp.CmdGetStatus(); })) {
        // Any other refusal ends the test as a plain step would.
        if (fp.ReturnCode() != kInvalidForState)
            steps.CheckAnswer(true, false);
        // Without a status answer, FiscalMode is recorded as fmBlockade, while TechMode and
        // FiscalMemoryStatus keep whatever they held before.
        data.FiscalMode = fmBlockade;
        // No serial query is sent on this path, so the file is named after context.fpSerialNumber
        // as the caller passed it in.
        DiagGetEvents(steps, data);
        Changed(context);
        DiagGetDebugInfo(steps, data);
        Changed(context);
        DiagGetBlockInfo(steps, data);
        Changed(context);
    } else {
        data.FiscalMode = fp.FiscalMode();
        data.TechMode = fp.TechMode();
        data.FiscalMemoryStatus = fp.FiscalMemoryStatus();
        DiagGetErrors(steps, data);
        Changed(context);
        // The two print commands store nothing, so no Changed call follows them.
        DiagPrintMechanism(steps);
        DiagRippleTest(steps);
        DiagGetEvents(steps, data);
        Changed(context);
        DiagGetDebugInfo(steps, data);
        Changed(context);
        // Asks fp for the mode again rather than using data.FiscalMode. A printer that is not
        // blocked gets fiscal characteristics and fiscal data; a blocked one gets block
        // information and only the serialize query.
        if (fp.FiscalMode() != fmBlockade) {
            DiagGetFiscalChars(steps, data, context.printFiscalCharsDoc);
            Changed(context);
            if (context.getFPData)
                context.getFPData(context);
            else
                GetFPData(steps, context.fpSerialNumber);
        } else {
            DiagGetBlockInfo(steps, data);
            Changed(context);
            // Only the serialize query is sent, without GetFPData's fiscalize query; field 1 of
            // its answer is the serial.
            steps.Run([&] { return fp.CmdGetSerializeData(false); });
            context.fpSerialNumber = fp.GetExtraField(1);
        }
        data.SerialNumber = context.fpSerialNumber;
        Changed(context);
    }

    std::string dir = context.diagDir;
    // An empty folder means the current folder: nothing is created and no '/' is added.
    if (!dir.empty()) {
        std::error_code error;
        // The error_code overload reports a failure instead of throwing; a folder that already
        // exists is not an error.
        std::filesystem::create_directories(Utf8Path(dir), error);
        if (error)
            throw EProcedureError("No se pudo crear la carpeta de diagnósticos \"" + dir + "\": " + error.message());
        // Added only when missing, so "diag" and "diag/" give the same path.
        if (dir.back() != '/')
            dir += '/';
    }
    const std::string path = DiagnosticFilePath(dir, context.fpSerialNumber, data.DateTime);
    // Reached only if every step before it returned, so an interrupted test writes no file.
    data.SaveDiagnosticXml(path);
    return path;
}

} // namespace kelt
