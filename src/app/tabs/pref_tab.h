#pragma once
// "Preferencias": which optional lines each document kind prints, and the
// automatic-payment text, as the printer keeps them.

#include <array>

#include "app/tabs/kelt_page.h"
#include "procedures/print_preferences.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kelt {

class TKELTActionManager;
class TMainForm;

class TPrefTab : public TKELTPage {
    Q_OBJECT
public:
    TPrefTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;

    void actPrefSendExecute();
    void actPrefGetExecute();

    // The check boxes of one document kind as its preference bits, and back.
    TPrefBits Checked(TPrefDocKind kind) const;
    void SetChecked(TPrefDocKind kind, TPrefBits bits);

    // One column per document kind, one row per preference (the answer field
    // order); a box exists only where the kind has the preference.
    QCheckBox* chkPrefTckPayInfo;
    QCheckBox* chkPrefTIPayInfo;
    QCheckBox* chkPrefTckQxP;
    QCheckBox* chkPrefTIQxP;
    QCheckBox* chkPrefCNQxP;
    QCheckBox* chkPrefTckHTLFs;
    QCheckBox* chkPrefTIHTLFs;
    QCheckBox* chkPrefCNHTLFs;
    QCheckBox* chkPrefTckPOSSmLn;
    QCheckBox* chkPrefTckConsFinal;
    QCheckBox* chkPrefTckVATResp;
    QCheckBox* chkPrefTckComAdrs;
    QCheckBox* chkPrefTIComAdrs;
    QCheckBox* chkPrefCNComAdrs;
    QCheckBox* chkPrefTckFscAdrs;
    QCheckBox* chkPrefTIFscAdrs;
    QCheckBox* chkPrefCNFscAdrs;
    QCheckBox* chkPrefTckGrsInc;
    QCheckBox* chkPrefTIGrsInc;
    QCheckBox* chkPrefCNGrsInc;
    QCheckBox* chkPrefTckStrtActv;
    QCheckBox* chkPrefTIStrtActv;
    QCheckBox* chkPrefCNStrtActv;
    QCheckBox* chkPrefTckLogo;
    QCheckBox* chkPrefTILogo;
    QCheckBox* chkPrefCNLogo;
    QCheckBox* chkPrefDNFLogo;
    QCheckBox* chkPrefTckAutoPay;
    QCheckBox* chkPrefTIAutoPay;
    QCheckBox* chkPrefTckTotalLFs;
    QCheckBox* chkPrefTITotalLFs;
    QCheckBox* chkPrefCNTotalLFs;
    QCheckBox* chkPrefTckUniqueQty;
    QCheckBox* chkPrefTIUniqueQty;
    QCheckBox* chkPrefCNUniqueQty;
    QCheckBox* chkPrefDNFShpLns;

    // The automatic-payment text, in line markup.
    QLineEdit* edtPrefAutoPayDesc;
    QPushButton* BitBtn7;   // "Enviar preferencias"
    QPushButton* BitBtn8;   // "Recibir preferencias"
    QPushButton* BitBtn9;   // "Vista previa"

    // The columns, in order: Tique, T-F / T-ND, T-NC, DNF.
    static constexpr int kColumns = 4;
    static constexpr int kRows = 15;
    // The box of a row (0 to 14) and column; null where the kind lacks it.
    QCheckBox* Box(int row, int column) const { return grid_[row][column]; }

private:
    // The box of a kind's preference bit (0 to 13); null where it has none.
    QCheckBox* BoxOf(TPrefDocKind kind, int bit) const;

    TMainForm* form_ = nullptr;
    std::array<std::array<QCheckBox*, kColumns>, kRows> grid_{};
};

} // namespace kelt
