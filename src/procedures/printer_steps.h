#pragma once
// The canonical command step every printer procedure is made of: open the port
// when it is closed, run one command of the component, check its answer. The
// workbench and the command line differ only in how they show the outcome, so
// that is what they plug in.

#include <functional>
#include <string>

#include "link/link_types.h"

namespace kelt {

class TFPMirraHostControl;

class TPrinterSteps {
public:
    explicit TPrinterSteps(TFPMirraHostControl& fp) : fp_(fp) {}

    TFPMirraHostControl& FP() const { return fp_; }

    // Opens the port when it is closed; throws EProcedureError when it cannot.
    // A failure of the line throws the component's message, a blank line and
    // the device tried with the likely causes.
    void OpenFPPort();
    // Waits for the component and decides: true to go on; false when the
    // printer refused and quiet is set; throws EProcedureError on every other
    // failure (a refusal when not quiet, any failure of the line).
    bool CheckAnswer(bool result, bool quiet);
    // Brings the printer out of any document or process in progress.
    bool SyncFP();

    // One step: OpenFPPort, the command, CheckAnswer.
    template <class Command>
    bool Run(Command&& command)
    {
        OpenFPPort();
        return CheckAnswer(command(), false);
    }
    template <class Command>
    bool RunQuiet(Command&& command)
    {
        OpenFPPort();
        return CheckAnswer(command(), true);
    }

    // What the user reads about the last step ("Ultimo comando - ...", the
    // refusal or the error), UTF-8.
    std::function<void(const std::string& text)> OnStatusText;
    // A refusal or failure that ends the procedure, before it throws (the
    // workbench opens its status monitor).
    std::function<void()> OnPrinterFailure;

private:
    // False when the port closed while waiting.
    bool WaitForIdle();
    void ShowStatus(const std::string& text);
    // The message, and below it after a blank line what to check when the
    // line failed.
    std::string WithAdvice(const std::string& text, TErrorType error) const;
    // The device or address the port control tried.
    std::string DeviceTried() const;
    // The line failure's own headline where its cause is known, else the
    // component's message.
    std::string FailureText(const std::string& componentText) const;
    [[noreturn]] void Fail(const std::string& text, bool printerFailure);

    TFPMirraHostControl& fp_;
};

} // namespace kelt
