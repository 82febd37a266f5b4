/*
 * Uploads a logo with progress reporting and cancellation, prints the non-fiscal sample that may
 * show it, and deletes it. During the load, the component's progress event is swapped for one that
 * calls blockSent. A cancel request is wired to the component's cancel for the same span only.
 * After the load, the printer's substate decides whether a cancelled upload still counts as sent.
 */
#include "procedures/logo_procedures.h"

#include <utility>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_cancel.h"
#include "procedures/sample_documents.h"

namespace kelt {

namespace {

// Puts the component's progress event back as it was.
class TProgressScope {
public:
    // Moves the component's handler out and installs the new event. The destructor moves the saved
    // handler back, even when LoadLogo throws.
    TProgressScope(TFPCustomControl& fp, TFPProgressEvent event) : fp_(fp), saved_(std::move(fp.OnOperationProgress))
    {
        fp_.OnOperationProgress = std::move(event);
    }
    ~TProgressScope() { fp_.OnOperationProgress = std::move(saved_); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    TFPCustomControl& fp_;
    TFPProgressEvent saved_;
};

} // namespace

TLogoOutcome SendLogo(TPrinterSteps& steps, const std::string& fileName, TLogoQlty quality, TProcedureCancel* cancel,
                      const std::function<void(int, int)>& blockSent)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.OpenFPPort();
    bool loaded = false;
    {
        const TProgressScope progress(fp, [&blockSent](TFPCustomControl&, int block, int blocks) {
            if (blockSent)
                blockSent(block, blocks);
        });
        // The request ends the upload after the answer being waited for.
        const TProcedureCancel::TWaitScope wait(cancel, [&fp] { fp.CancelOperation(); });
        loaded = fp.LoadLogo(fileName, quality);
    }
    if (cancel && cancel->Requested() && loaded) {
        // Too late to stop: the printer already took the whole logo.
        if (fp.FiscalSubStates() != fsLogoConfig)
            return TLogoOutcome::Sent;
        steps.Run([&] { return fp.CmdCancelLogoLoad(); });
        return TLogoOutcome::Cancelled;
    }
    // Reached when no cancel was requested or when the load failed. A failed load is handed to
    // CheckAnswer.
    steps.CheckAnswer(loaded, false);
    return TLogoOutcome::Sent;
}

void PrintLogoTest(TPrinterSteps& steps)
{
    PrintSampleNonFiscal(steps);
}

void DeleteLogo(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdDelLogo(); });
}

} // namespace kelt
