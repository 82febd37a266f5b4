#pragma once
// The user logo: sending a bitmap file to the printer, printing a document
// that shows it, deleting it.

#include <functional>
#include <string>

#include "control/mirra_types.h"

namespace kelt {

class TPrinterSteps;
class TProcedureCancel;

enum class TLogoOutcome { Sent, Cancelled };

// Uploads the file at the print resolution quality (0 "180 x 180 dpi" to
// 5 "72 x 80 dpi"). blockSent: after every data block the printer took, as
// block of blocks. A cancel request stops the upload after the block being
// sent and takes the printer out of the logo state; an upload that had
// already finished stays sent. Failures throw EProcedureError.
TLogoOutcome SendLogo(TPrinterSteps& steps, const std::string& fileName, TLogoQlty quality,
                      TProcedureCancel* cancel = nullptr,
                      const std::function<void(int block, int blocks)>& blockSent = {});

// The non-fiscal sample; whether the logo is on it is the printer's preference.
void PrintLogoTest(TPrinterSteps& steps);

void DeleteLogo(TPrinterSteps& steps);

} // namespace kelt
