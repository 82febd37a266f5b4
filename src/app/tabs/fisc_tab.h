#pragma once
// "Fiscalización": the taxpayer's data and the steps that make the printer fiscal.

#include "app/tabs/kelt_page.h"

class QComboBox;
class QLineEdit;

namespace kelt {

class TKELTActionManager;

class TFiscTab : public TKELTPage {
    Q_OBJECT
public:
    TFiscTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    // Home of the format buttons while this tab is shown.
    QWidget* pnlFiscTop;
    QLineEdit* edtFiscDataFiscName;
    QLineEdit* edtFiscDataRUTNum;
    QLineEdit* edtFiscDataPVNum;
    QComboBox* cmbFiscRespIva;
    QLineEdit* edtFiscTFMaxAmount;
    QLineEdit* edtFiscAdrStreet;
    QLineEdit* edtFiscAdrNumber;
    QLineEdit* edtFiscAdrFloor;
    QLineEdit* edtFiscAdrApt;
    QLineEdit* edtFiscAdrCity;
    QLineEdit* edtFiscAdrPostalCode;
    QComboBox* cmbFiscAdrProvince;
};

} // namespace kelt
