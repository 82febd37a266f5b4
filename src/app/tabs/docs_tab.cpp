/*
 * Lays out the documents tab: boxes for sample fiscal documents, closings, other and homologated
 * non-fiscal documents, and audits, each button tied to a named action that Bind later routes to a
 * member handler. Every handler passes the main form's procedure steps to a printing routine,
 * together with what the tab's controls hold: the Simple/Completo choice, the homologated type
 * index, or an audit range by dates or by Z numbers. The date and Z range fields share grid cells
 * and chkDocsByDateClick shows one pair at a time. Bind must run before any action fires, because
 * every handler dereferences form_.
 */
#include "app/tabs/docs_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/progress_window.h"
#include "app/status_bar.h"
#include "app/tabs/action_button.h"
#include "procedures/audit_procedures.h"
#include "procedures/procedure_cancel.h"
#include "procedures/sample_documents.h"

namespace kelt {

// Every control exists once the constructor ends; only the routing of actions to handlers waits
// for Bind.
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
    // Simple starts checked; both radios have the fiscal box as parent, so Qt keeps them mutually
    // exclusive.
    chkDocsTckSmp->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Completo"), fiscal);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    fiscalLayout->addWidget(chkDocsTckSmp, 0, 1);
    fiscalLayout->addWidget(RadioButton2, 1, 1);
    // The fiscal box spans rows 0 and 1 of column 0, beside the closings and others boxes.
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
    // Combo index i is the value later handed to PrintSampleHomologated, so the order of
    // HomologatedSampleNames is the order of the samples.
    for (const char* name : HomologatedSampleNames())
        cmbDocsDNFHType->addItem(QString::fromUtf8(name));
    cmbDocsDNFHType->setCurrentIndex(0);
    dnfhLayout->addWidget(cmbDocsDNFHType, 1);
    dnfhLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsDNFH"), dnfh));
    grid->addWidget(dnfh, 2, 0, 1, 2);

    auto* audits = new QGroupBox(QStringLiteral(" Auditorias "), this);
    audits->setObjectName(QStringLiteral("grpboxDocsAudits"));
    auto* auditsLayout = new QGridLayout(audits);
    chkDocsByDate = new QRadioButton(QStringLiteral("por Fecha"), audits);
    chkDocsByDate->setObjectName(QStringLiteral("chkDocsByDate"));
    chkDocsByDate->setChecked(true);
    // RadioButton4 is the "por Z" choice; AuditRange reads only chkDocsByDate and takes Z whenever
    // that one is unchecked.
    RadioButton4 = new QRadioButton(QStringLiteral("por Z"), audits);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    chkDocsAcntAudit = new QCheckBox(QStringLiteral("de Contador"), audits);
    chkDocsAcntAudit->setObjectName(QStringLiteral("chkDocsAcntAudit"));
    edtDocsFromDate = new QDateEdit(audits);
    edtDocsFromDate->setObjectName(QStringLiteral("edtDocsFromDate"));
    edtDocsFromDate->setCalendarPopup(true);
    edtDocsToDate = new QDateEdit(audits);
    edtDocsToDate->setObjectName(QStringLiteral("edtDocsToDate"));
    edtDocsToDate->setCalendarPopup(true);
    edtDocsFromZ = new QLineEdit(audits);
    edtDocsFromZ->setObjectName(QStringLiteral("edtDocsFromZ"));
    // Up to five characters per Z number; AuditRange passes the text through ToPrinterText as
    // typed.
    edtDocsFromZ->setMaxLength(5);
    // The Z edits are held to the date edit's width, so both pairs take the same width in their
    // shared cells.
    edtDocsFromZ->setMaximumWidth(edtDocsFromDate->sizeHint().width());
    edtDocsToZ = new QLineEdit(audits);
    edtDocsToZ->setObjectName(QStringLiteral("edtDocsToZ"));
    edtDocsToZ->setMaxLength(5);
    edtDocsToZ->setMaximumWidth(edtDocsFromDate->sizeHint().width());
    lblFromDate_ = new QLabel(QStringLiteral("Desde :"), audits);
    lblToDate_ = new QLabel(QStringLiteral("Hasta :"), audits);
    lblFromZ_ = new QLabel(QStringLiteral("Desde :"), audits);
    lblToZ_ = new QLabel(QStringLiteral("Hasta :"), audits);
    lblFromDate_->setBuddy(edtDocsFromDate);
    lblToDate_->setBuddy(edtDocsToDate);
    lblFromZ_->setBuddy(edtDocsFromZ);
    lblToZ_->setBuddy(edtDocsToZ);

    auditsLayout->addWidget(chkDocsByDate, 0, 0);
    auditsLayout->addWidget(RadioButton4, 1, 0);
    // Each pair shares its cells with the other; only one pair shows.
    auditsLayout->addWidget(lblFromDate_, 0, 1);
    auditsLayout->addWidget(edtDocsFromDate, 0, 2);
    auditsLayout->addWidget(lblToDate_, 1, 1);
    auditsLayout->addWidget(edtDocsToDate, 1, 2);
    auditsLayout->addWidget(lblFromZ_, 0, 1);
    auditsLayout->addWidget(edtDocsFromZ, 0, 2);
    auditsLayout->addWidget(lblToZ_, 1, 1);
    auditsLayout->addWidget(edtDocsToZ, 1, 2);
    auditsLayout->addWidget(chkDocsAcntAudit, 0, 3);
    auditsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsAuditResum"), audits), 0, 4);
    auditsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocsAuditDetail"), audits), 1, 4);
    // Column 3, holding the counter-audit checkbox, takes the spare width and pushes the audit
    // buttons to the right edge.
    auditsLayout->setColumnStretch(3, 1);
    grid->addWidget(audits, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    // The two buttons are exclusive: one's toggle follows every change, by hand or by code.
    connect(chkDocsByDate, &QRadioButton::toggled, this, [this] { chkDocsByDateClick(); });
    // Called once by hand so the visible pair matches the initial "por Fecha" check before any
    // toggle has fired.
    chkDocsByDateClick();
}

void TDocsTab::Bind(TMainForm& form)
{
    form_ = &form;
    struct Handler {
        const char* name;
        void (TDocsTab::*execute)();
    };
    // Member-function pointers in a static table; each lambda captures this and its pointer, so
    // "actDocsZClose" runs actDocsZCloseExecute on this tab.
    static constexpr Handler handlers[] = {
        {"actDocsSmpTck", &TDocsTab::actDocsSmpTckExecute},
        {"actDocsTF", &TDocsTab::actDocsTFExecute},
        {"actDocsDbtNote", &TDocsTab::actDocsDbtNoteExecute},
        {"actDocsCrdNote", &TDocsTab::actDocsCrdNoteExecute},
        {"actDocsDNF", &TDocsTab::actDocsDNFExecute},
        {"actDocsDNFH", &TDocsTab::actDocsDNFHExecute},
        {"actDocsZClose", &TDocsTab::actDocsZCloseExecute},
        {"actDocsXReport", &TDocsTab::actDocsXReportExecute},
        {"actDocsJournalInfo", &TDocsTab::actDocsJournalInfoExecute},
        {"actDocsAuditResum", &TDocsTab::actDocsAuditResumExecute},
        {"actDocsAuditDetail", &TDocsTab::actDocsAuditDetailExecute},
    };
    for (const Handler& h : handlers)
        form.ActionManager1->SetExecute(QString::fromLatin1(h.name), [this, fn = h.execute] { (this->*fn)(); });
}

bool TDocsTab::Complete() const
{
    // True for "Completo", false for "Simple", the starting choice.
    return RadioButton2->isChecked();
}

void TDocsTab::actDocsSmpTckExecute()
{
    PrintSampleTicket(form_->Steps(), Complete());
}

void TDocsTab::actDocsTFExecute()
{
    // The last argument picks the debit-note variant; false prints the ticket-invoice sample.
    PrintSampleTicketInvoice(form_->Steps(), Complete(), false);
}

void TDocsTab::actDocsDbtNoteExecute()
{
    // Same routine as the ticket invoice, with true selecting the debit note.
    PrintSampleTicketInvoice(form_->Steps(), Complete(), true);
}

void TDocsTab::actDocsCrdNoteExecute()
{
    PrintSampleCreditNote(form_->Steps(), Complete());
}

void TDocsTab::actDocsDNFExecute()
{
    PrintSampleNonFiscal(form_->Steps());
}

void TDocsTab::actDocsDNFHExecute()
{
    // The combo's current index, which follows the order the names were added in.
    PrintSampleHomologated(form_->Steps(), cmbDocsDNFHType->currentIndex());
}

void TDocsTab::actDocsZCloseExecute()
{
    // A Z closing cannot be undone on a real printer: one stray click must not close the day.
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Reporte Z"),
                         QStringLiteral("El reporte Z cierra la jornada fiscal de la impresora, "
                                        "y ese cierre no se puede deshacer."),
                         QMessageBox::Yes | QMessageBox::No, form_);
    question.setInformativeText(QStringLiteral("¿Imprimir el reporte Z y cerrar la jornada fiscal?"));
    // No is both default and escape button, so Enter or Esc without a choice prints nothing.
    question.setDefaultButton(QMessageBox::No);
    question.setEscapeButton(QMessageBox::No);
    question.setObjectName(QStringLiteral("ZCloseQuestion"));
    if (question.exec() != QMessageBox::Yes)
        return;
    PrintZReport(form_->Steps());
}

void TDocsTab::actDocsXReportExecute()
{
    PrintXReport(form_->Steps());
}

void TDocsTab::actDocsJournalInfoExecute()
{
    PrintJournalReport(form_->Steps());
}

// Shows the date pair and hides the Z pair when "por Fecha" is checked, the reverse otherwise; as
// the pairs share cells, one set of four labels and edits is seen.
void TDocsTab::chkDocsByDateClick()
{
    const bool byDate = chkDocsByDate->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblFromDate_, lblToDate_, edtDocsFromDate, edtDocsToDate})
        w->setVisible(byDate);
    for (QWidget* w : std::initializer_list<QWidget*>{lblFromZ_, lblToZ_, edtDocsFromZ, edtDocsToZ})
        w->setVisible(!byDate);
}

// Reads the range from whichever pair is shown: dates are split into year, month and day for
// AuditDate, while Z numbers go as converted text.
TAuditRange TDocsTab::AuditRange() const
{
    if (chkDocsByDate->isChecked()) {
        const QDate from = edtDocsFromDate->date();
        const QDate to = edtDocsToDate->date();
        return AuditRangeByDate(AuditDate(from.year(), from.month(), from.day()),
                                AuditDate(to.year(), to.month(), to.day()));
    }
    return AuditRangeByZ(ToPrinterText(edtDocsFromZ->text()), ToPrinterText(edtDocsToZ->text()));
}

void TDocsTab::actDocsAuditResumExecute()
{
    // The counter-audit checkbox is passed as a flag to both audit procedures.
    PrintAuditSummary(form_->Steps(), AuditRange(), chkDocsAcntAudit->isChecked());
}

void TDocsTab::actDocsAuditDetailExecute()
{
    QMessageBox warning(QMessageBox::NoIcon, QStringLiteral("Documentos de prueba"),
                        QStringLiteral("Se va a imprimir un documento que puede llegar a necesitar mucho papel\n"
                                       "¿Desea continuar?"),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
    warning.setObjectName(QStringLiteral("AuditPaperWarning"));
    // Cancel or closing the box prints nothing; only Ok goes on.
    if (warning.exec() != QMessageBox::Ok)
        return;

    // Read before the progress window opens, from the controls as they stand.
    const TAuditRange range = AuditRange();
    // cancel lives on this stack frame; the window's cancel handler only requests a stop, and
    // PrintAuditDetail gets a pointer to it.
    TProcedureCancel cancel;
    TProgressWindow progress(QStringLiteral("Auditoría detallada"),
                             QStringLiteral("La impresora está imprimiendo la auditoría detallada."), this);
    progress.setObjectName(QStringLiteral("AuditProgress"));
    progress.OnCancel = [&cancel] { cancel.Request(); };
    // The page callback updates the same line with the running count of pages requested.
    progress.SetProgress(0, 0, QStringLiteral("Páginas pedidas:"));
    progress.show();
    // PrintAuditDetail has finished when it returns, so the progress window and cancel object on
    // this frame outlive every use of them.
    const TAuditOutcome outcome =
        PrintAuditDetail(form_->Steps(), range, chkDocsAcntAudit->isChecked(), &cancel,
                         [&progress](int pages) { progress.SetProgress(pages, 0, QStringLiteral("Páginas pedidas:")); });
    progress.hide();
    // Only a cancelled run writes to status panel 0; other outcomes leave the status bar as it
    // was.
    if (outcome == TAuditOutcome::Cancelled)
        form_->StatusBar1->SetPanelText(0, QStringLiteral("Auditoría detallada cancelada"));
}

} // namespace kelt
