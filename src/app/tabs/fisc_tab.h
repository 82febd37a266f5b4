#pragma once
// "Fiscalización": the taxpayer's fiscal data of the current profile, sent to
// and read from the printer, and the two irreversible steps: fiscalizing and
// blocking the printer.

#include "app/tabs/kelt_page.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelt {

class TKELTActionManager;
struct TFiscalData;

class TFiscTab : public TKELTPage {
    Q_OBJECT
public:
    TFiscTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;
    // Fills the tab from the current profile.
    void PageActivated() override;

    void FillFromProfile();
    void edtFiscDataChange(QObject* control);
    void edtFiscDataKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // False when the key is swallowed.
    bool edtFiscDataMaxDiscKeyPress(QKeyEvent& event);
    void chkHTClick(QCheckBox* check);
    void chkFiscTFMaxClick();
    void chkFiscIvaStndClick();
    void actFiscSendDataExecute();
    void actFiscGetDataExecute();
    void actFiscPrtReportExecute();
    void actFiscFiscalizeExecute();
    void actFiscBlockExecute();
    void actGetFPDataExecute();

    // The profile's fiscal fields as the printer procedures take them, and back.
    TFiscalData ProfileData() const;
    void StoreInProfile(const TFiscalData& data);

    // Home of the format buttons while this tab is shown.
    QWidget* pnlFiscTop;
    QCheckBox* chkFiscData;
    QCheckBox* chkFiscAddress;
    QCheckBox* chkFiscRespIva;
    QCheckBox* chkFiscTFMax;
    QCheckBox* chkFiscIvaStnd;
    QLineEdit* edtFiscDataFiscName;
    QLineEdit* edtFiscDataRUTNum;
    QLineEdit* edtFiscDataPVNum;
    QComboBox* cmbFiscRespIva;
    QLineEdit* edtFiscTFMaxAmount;
    QLineEdit* edtFiscDataMaxDisc;
    QLineEdit* edtFiscAdrStreet;
    QLineEdit* edtFiscAdrNumber;
    QLineEdit* edtFiscAdrFloor;
    QLineEdit* edtFiscAdrApt;
    QLineEdit* edtFiscAdrCity;
    QLineEdit* edtFiscAdrPostalCode;
    QComboBox* cmbFiscAdrProvince;
    QLabel* lblFiscTFMax;
    QLabel* lblFiscIvaStnd;
    QLabel* lblFiscDate;
    QPushButton* btnFiscQuickview;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the printer's data into the profile and the tab.
    void Receive(bool print);

    TMainForm* form_ = nullptr;
};

} // namespace kelt
