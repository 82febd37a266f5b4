#pragma once
// "Documentos": one click prints a sample of every document the printer
// issues, the reports, and the fiscal-memory audits.

#include "app/tabs/kelt_page.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kelt {

class TKELTActionManager;
struct TAuditRange;

class TDocsTab : public TKELTPage {
    Q_OBJECT
public:
    TDocsTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;

    void actDocsSmpTckExecute();
    void actDocsTFExecute();
    void actDocsDbtNoteExecute();
    void actDocsCrdNoteExecute();
    void actDocsDNFExecute();
    void actDocsDNFHExecute();
    void actDocsZCloseExecute();
    void actDocsXReportExecute();
    void actDocsJournalInfoExecute();
    void actDocsAuditResumExecute();
    void actDocsAuditDetailExecute();
    // Either radio button of the range: shows its pair of range controls.
    void chkDocsByDateClick();

    // The range the audit group asks for; a Z text that is not a number
    // raises before anything is sent.
    TAuditRange AuditRange() const;

    // " Doc. Fiscales "
    QRadioButton* chkDocsTckSmp;   // "Simple"
    QRadioButton* RadioButton2;    // "Completo"
    // " Doc. No Fiscales Homologados "
    QComboBox* cmbDocsDNFHType;
    // " Auditorias "
    QRadioButton* chkDocsByDate;   // "por Fecha"
    QRadioButton* RadioButton4;    // "por Z"
    QDateEdit* edtDocsFromDate;
    QDateEdit* edtDocsToDate;
    QLineEdit* edtDocsFromZ;
    QLineEdit* edtDocsToZ;
    QCheckBox* chkDocsAcntAudit;   // "de Contador"

private:
    bool Complete() const;

    TMainForm* form_ = nullptr;
    QLabel* lblFromDate_;
    QLabel* lblToDate_;
    QLabel* lblFromZ_;
    QLabel* lblToZ_;
};

} // namespace kelt
