#pragma once
// "Documentos": sample documents and the printed audits.

#include "app/tabs/kelt_page.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace kelt {

class TKELTActionManager;

class TDocsTab : public TKELTPage {
    Q_OBJECT
public:
    TDocsTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    QRadioButton* chkDocsTckSmp;
    QRadioButton* RadioButton2;
    QComboBox* cmbDocsDNFHType;
    QRadioButton* chkDocsAuditByZ;
    QRadioButton* chkDocsAuditByDate;
    QLineEdit* edtDocsFromZ;
    QLineEdit* edtDocsToZ;
    QDateEdit* edtDocsFromDate;
    QDateEdit* edtDocsToDate;
};

} // namespace kelt
