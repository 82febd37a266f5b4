#include "app/tabs/docs_tab.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

TDocsTab::TDocsTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabDocs"));
    auto* grid = new QGridLayout(this);

    auto* fiscal = new QGroupBox(QStringLiteral(" Doc. Fiscales "), this);
    auto* fiscalLayout = new QGridLayout(fiscal);
    fiscalLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsSmpTck"), fiscal), 0, 0);
    fiscalLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsTF"), fiscal), 1, 0);
    fiscalLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsDbtNote"), fiscal), 2, 0);
    fiscalLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsCrdNote"), fiscal), 3, 0);
    chkDocsTckSmp = new QRadioButton(QStringLiteral("Simple"), fiscal);
    chkDocsTckSmp->setObjectName(QStringLiteral("chkDocsTckSmp"));
    chkDocsTckSmp->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Completo"), fiscal);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    fiscalLayout->addWidget(chkDocsTckSmp, 0, 1);
    fiscalLayout->addWidget(RadioButton2, 1, 1);
    grid->addWidget(fiscal, 0, 0, 2, 1);

    auto* closings = new QGroupBox(QStringLiteral(" Cierres "), this);
    auto* closingsLayout = new QVBoxLayout(closings);
    closingsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsZClose"), closings, QStringLiteral("Reporte Z")));
    closingsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsXReport"), closings, QStringLiteral("Reporte X")));
    grid->addWidget(closings, 0, 1);

    auto* others = new QGroupBox(QStringLiteral(" Otros "), this);
    auto* othersLayout = new QVBoxLayout(others);
    othersLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsDNF"), others, QStringLiteral("DNF Normal")));
    othersLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsJournalInfo"), others));
    grid->addWidget(others, 1, 1);

    auto* dnfh = new QGroupBox(QStringLiteral(" Doc. No Fiscales Homologados "), this);
    auto* dnfhLayout = new QHBoxLayout(dnfh);
    cmbDocsDNFHType = new QComboBox(dnfh);
    cmbDocsDNFHType->setObjectName(QStringLiteral("cmbDocsDNFHType"));
    dnfhLayout->addWidget(cmbDocsDNFHType, 1);
    dnfhLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsDNFH"), dnfh));
    grid->addWidget(dnfh, 2, 0, 1, 2);

    auto* audits = new QGroupBox(QStringLiteral(" Auditoría "), this);
    auto* auditsLayout = new QGridLayout(audits);
    chkDocsAuditByZ = new QRadioButton(QStringLiteral("Por Z"), audits);
    chkDocsAuditByZ->setObjectName(QStringLiteral("chkDocsAuditByZ"));
    chkDocsAuditByZ->setChecked(true);
    chkDocsAuditByDate = new QRadioButton(QStringLiteral("Por fecha"), audits);
    chkDocsAuditByDate->setObjectName(QStringLiteral("chkDocsAuditByDate"));
    edtDocsFromZ = new QLineEdit(audits);
    edtDocsFromZ->setObjectName(QStringLiteral("edtDocsFromZ"));
    edtDocsToZ = new QLineEdit(audits);
    edtDocsToZ->setObjectName(QStringLiteral("edtDocsToZ"));
    edtDocsFromDate = new QDateEdit(audits);
    edtDocsFromDate->setObjectName(QStringLiteral("edtDocsFromDate"));
    edtDocsFromDate->setCalendarPopup(true);
    edtDocsToDate = new QDateEdit(audits);
    edtDocsToDate->setObjectName(QStringLiteral("edtDocsToDate"));
    edtDocsToDate->setCalendarPopup(true);
    auditsLayout->addWidget(chkDocsAuditByZ, 0, 0);
    auditsLayout->addWidget(new QLabel(QStringLiteral("Desde:"), audits), 0, 1);
    auditsLayout->addWidget(edtDocsFromZ, 0, 2);
    auditsLayout->addWidget(new QLabel(QStringLiteral("Hasta:"), audits), 0, 3);
    auditsLayout->addWidget(edtDocsToZ, 0, 4);
    auditsLayout->addWidget(chkDocsAuditByDate, 1, 0);
    auditsLayout->addWidget(new QLabel(QStringLiteral("Desde:"), audits), 1, 1);
    auditsLayout->addWidget(edtDocsFromDate, 1, 2);
    auditsLayout->addWidget(new QLabel(QStringLiteral("Hasta:"), audits), 1, 3);
    auditsLayout->addWidget(edtDocsToDate, 1, 4);
    auditsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsAuditResum"), audits), 0, 5);
    auditsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsAuditDetail"), audits), 1, 5);
    grid->addWidget(audits, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
}

} // namespace kelt
