#pragma once
// "Impresora": paper on the roll, slip and validation stations and the two
// cash drawers, one command per button.

#include "app/tabs/kelt_page.h"

class QSpinBox;

namespace kelt {

class TKELTActionManager;
class TMainForm;

class TPrinterTab : public TKELTPage {
    Q_OBJECT
public:
    TPrinterTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;

    void actPrtRollLFExecute();
    void actPrtCutPaperExecute();
    void actPrtLoadSlipExecute();
    void actPrtCancelWaitSlipExecute();
    void actPrtEjectNormSlipExecute();
    void actPrtEjectRevSlipExecute();
    void actPrtSlipLFExecute();
    void actPrtLoadValidExecute();
    void actPrtCancelWaitValidExecute();
    void actPrtEjectNormValidExecute();
    void actPrtEjectRevValidExecute();
    void actPrtValidLFExecute();
    void actPrtOpenCshDrw1Execute();
    void actPrtOpenCshDrw2Execute();

    // Whole numbers from 1 up, 1 at start.
    QSpinBox* edtPrtRollLines;
    QSpinBox* edtPrtSlipLines;
    QSpinBox* edtPrtValidLines;

private:
    TMainForm* form_ = nullptr;
};

} // namespace kelt
