/*
 * Builds the document-in-progress tab: an inner tab widget with a ticket page, a non-fiscal page
 * and an empty "Otro" page, of which one tab is visible at a time, plus refresh and close buttons
 * tied to named actions. RefreshDocNow reads which document the main form's printer component has
 * open, maps it through kDocPages to a page and caption, shows that page and fills its edits from
 * the procedure steps. Bind must run before any refresh or action, since RefreshDocNow and the
 * handlers that reach the printer dereference form_; PageActivated just returns while form_ is
 * null. Key presses on the inner tab widget pass through eventFilter, which diverts the
 * tab-stepping keys.
 */
#include "app/tabs/doc_now_tab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/settings.h"
#include "app/tabs/action_button.h"
#include "control/mirra_host_control.h"
#include "procedures/document_in_progress.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

// Which of the three inner pages a document is shown on.
enum class TInfoPage { Ticket, NonFiscal, Other };

// One row of the document table: the component's document value, the caption written onto the
// visible tab, and the inner page that shows it.
struct TDocPage {
    TDocument document;
    const char* caption;
    TInfoPage page;
};

// Rows on the Ticket or NonFiscal page get their details filled in RefreshDocNow; every other
// listed document shows only its caption on the "Otro" page.
constexpr TDocPage kDocPages[] = {
    {dctNothing, "No hay documento en progreso", TInfoPage::Other},
    {dctTicket, "Boleta", TInfoPage::Ticket},
    {dctCredNote, "Nota de crédito en progreso", TInfoPage::Other},
    {dctAudit, "Informe en progreso", TInfoPage::Other},
    {dctNFRoll, "Documento no fiscal", TInfoPage::NonFiscal},
    {dctNFSlip, "Documento no fiscal por slip en progreso", TInfoPage::Other},
    {dctPay, "Documento no fiscal de medio de pago", TInfoPage::NonFiscal},
    {dctPayAcnt, "Documento de pago cuota/cuenta en progreso", TInfoPage::Other},
    {dctMoneyRcpt, "Documento de recepción de dinero en progreso", TInfoPage::Other},
    {dctInternal, "Documento interno en progreso", TInfoPage::Other},
};
// Returned for any document value missing from kDocPages; its document field is dctReserved, so
// RefreshDocNow's switch sends such a document to the default case and it shows only this caption.
constexpr TDocPage kUndefinedDocument{dctReserved, "Documento no definido en progreso", TInfoPage::Other};

// Linear search of kDocPages; a duplicate value would match its first row, and a miss returns
// kUndefinedDocument, so the result is always a valid reference. Example: dctPay gives "Documento
// no fiscal de medio de pago" on the NonFiscal page.
const TDocPage& PageOf(TDocument document)
{
    for (const TDocPage& entry : kDocPages)
        if (entry.document == document)
            return entry;
    return kUndefinedDocument;
}

// A null name leaves the object name unset; the counter edits pass null and set a name built at
// runtime afterwards.
QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    if (name)
        edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

// A caption and its edit on one row of a grid.
QLineEdit* AddRow(QGridLayout* grid, int row, const char* caption, const char* name, QWidget* parent)
{
    QLineEdit* edit = ReadOnlyEdit(name, parent);
    // Column 0 holds the caption, read as UTF-8 so accented captions such as "Número" show
    // correctly, and column 1 holds the edit.
    grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Every printer string shown on this tab goes through FromPrinterText.
QString Text(const std::string& field)
{
    return FromPrinterText(field);
}

} // namespace

TDocNowTab::TDocNowTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    // All three inner pages are built before any is shown; the constructor ends on the "Otro" page
    // with the no-document caption, as nothing is known of the printer until the first refresh.
    setObjectName(QStringLiteral("tabDocNow"));
    auto* layout = new QVBoxLayout(this);

    pgeDocNowInfo = new QTabWidget(this);
    pgeDocNowInfo->setObjectName(QStringLiteral("pgeDocNowInfo"));
    // Key presses meant for the inner tab widget reach this object's eventFilter first.
    pgeDocNowInfo->installEventFilter(this);

    // ---- Ticket ----
    tabDocNowTck = new QWidget(pgeDocNowInfo);
    tabDocNowTck->setObjectName(QStringLiteral("tabDocNowTck"));
    auto* tckLayout = new QHBoxLayout(tabDocNowTck);
    auto* left = new QVBoxLayout;
    auto* totals = new QGridLayout;
    edtDocNowTckNum = AddRow(totals, 0, "Boleta :", "edtDocNowTckNum", tabDocNowTck);
    edtDocNowTckTotal = AddRow(totals, 1, "TOTAL :", "edtDocNowTckTotal", tabDocNowTck);
    edtDocNowTckExent = AddRow(totals, 2, "Total exento :", "edtDocNowTckExent", tabDocNowTck);
    edtDocNowTckTax = AddRow(totals, 3, "Total  impuestos :", "edtDocNowTckTax", tabDocNowTck);
    edtDocNowTckIVA = AddRow(totals, 4, "Total afecto a IVA :", "edtDocNowTckIVA", tabDocNowTck);
    left->addLayout(totals);
    auto* phase = new QGroupBox(QStringLiteral(" Fase actual : "), tabDocNowTck);
    auto* phaseLayout = new QVBoxLayout(phase);
    // Indexed like lblDocNowPhase, so label i stands for phase value i when ShowTicket compares it
    // with info.phase.
    const char* const phaseNames[] = {"Inicial", "Venta", "Descuento / Recargo", "Pagos", "Final"};
    for (size_t i = 0; i < lblDocNowPhase.size(); ++i) {
        lblDocNowPhase[i] = new QLabel(QString::fromUtf8(phaseNames[i]), phase);
        lblDocNowPhase[i]->setObjectName(QStringLiteral("lblDocNowPhase%1").arg(i));
        // All start disabled; ShowTicket enables at most the label of the current phase.
        lblDocNowPhase[i]->setEnabled(false);
        phaseLayout->addWidget(lblDocNowPhase[i]);
    }
    left->addWidget(phase);
    left->addStretch();
    tckLayout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* extra = new QGroupBox(QStringLiteral(" Información adicional "), tabDocNowTck);
    auto* extraGrid = new QGridLayout(extra);
    // The header spans columns 1 and 2, above the count and maximum edits.
    extraGrid->addWidget(new QLabel(QStringLiteral("cant./max :"), extra), 0, 1, 1, 2, Qt::AlignCenter);
    const char* const counters[] = {"Items", "Desc. / Rec.", "Impuestos", "Pagos", "Donaciones"};
    // Pieces of the edits' object names; for i = 2 the edits are named edtDocNowTaxesQty and
    // edtDocNowTaxesMax.
    const char* const counterNames[] = {"Items", "Adjust", "Taxes", "Pays", "Donations"};
    for (size_t i = 0; i < edtDocNowQty.size(); ++i) {
        // Row 0 holds the header, so counter i sits on row i + 1.
        const int row = static_cast<int>(i) + 1;
        extraGrid->addWidget(new QLabel(QString::fromUtf8(counters[i]), extra), row, 0);
        edtDocNowQty[i] = ReadOnlyEdit(nullptr, extra);
        edtDocNowQty[i]->setObjectName(QStringLiteral("edtDocNow%1Qty").arg(QLatin1String(counterNames[i])));
        edtDocNowMax[i] = ReadOnlyEdit(nullptr, extra);
        edtDocNowMax[i]->setObjectName(QStringLiteral("edtDocNow%1Max").arg(QLatin1String(counterNames[i])));
        extraGrid->addWidget(edtDocNowQty[i], row, 1);
        extraGrid->addWidget(edtDocNowMax[i], row, 2);
    }
    // Rows 3 and 4 hold the taxes and payments counters, so each detail button sits beside its own
    // counter.
    extraGrid->addWidget(ActionButton(actions, QStringLiteral("actDocNowShowTaxDet"), extra), 3, 3);
    extraGrid->addWidget(ActionButton(actions, QStringLiteral("actDocNowShowPayDet"), extra), 4, 3);
    right->addWidget(extra);

    auto* pays = new QGroupBox(QStringLiteral(" Información de pagos "), tabDocNowTck);
    auto* paysGrid = new QGridLayout(pays);
    edtDocNowPaid = AddRow(paysGrid, 0, "Total pagado :", "edtDocNowPaid", pays);
    edtDocNowDonations = AddRow(paysGrid, 1, "Total donaciones :", "edtDocNowDonations", pays);
    edtDocNowToPay = AddRow(paysGrid, 2, "Total a pagar :", "edtDocNowToPay", pays);
    edtDocNowChange = AddRow(paysGrid, 3, "Total vuelto :", "edtDocNowChange", pays);
    right->addWidget(pays);

    auto* closing = new QGroupBox(QStringLiteral(" Información de cierre "), tabDocNowTck);
    auto* closingGrid = new QGridLayout(closing);
    lblDocNowPays = new QLabel(QStringLiteral("Pago a usar :"), closing);
    cmbDocNowPays = new QComboBox(closing);
    cmbDocNowPays->setObjectName(QStringLiteral("cmbDocNowPays"));
    // The buddy lets the label's mnemonic move focus to the combo; ShowTicket enables both
    // together.
    lblDocNowPays->setBuddy(cmbDocNowPays);
    btnDocNowGetPayments = ActionButton(actions, QStringLiteral("actDocNowGetPayments"), closing);
    chkDocNowMinAmount = new QCheckBox(QStringLiteral("Cerrar con importe minimo"), closing);
    chkDocNowMinAmount->setObjectName(QStringLiteral("chkDocNowMinAmount"));
    closingGrid->addWidget(lblDocNowPays, 0, 0);
    closingGrid->addWidget(cmbDocNowPays, 0, 1);
    closingGrid->addWidget(btnDocNowGetPayments, 0, 2);
    closingGrid->addWidget(chkDocNowMinAmount, 1, 0, 1, 3);
    closingGrid->setColumnStretch(1, 1);
    right->addWidget(closing);
    right->addStretch();
    tckLayout->addLayout(right, 1);
    pgeDocNowInfo->addTab(tabDocNowTck, QStringLiteral("Tique"));

    // ---- Non-fiscal document ----
    tabDocNowDNF = new QWidget(pgeDocNowInfo);
    tabDocNowDNF->setObjectName(QStringLiteral("tabDocNowDNF"));
    auto* dnfLayout = new QVBoxLayout(tabDocNowDNF);
    auto* dnfGrid = new QGridLayout;
    edtDocNowDNFNum = AddRow(dnfGrid, 0, "Número de documento no fiscal :", "edtDocNowDNFNum", tabDocNowDNF);
    edtDocNowQtyLns = AddRow(dnfGrid, 1, "Cantidad de líneas impresas :", "edtDocNowQtyLns", tabDocNowDNF);
    // The empty third column takes the spare width, so the two edits keep their natural size.
    dnfGrid->setColumnStretch(2, 1);
    dnfLayout->addLayout(dnfGrid);
    dnfLayout->addStretch();
    pgeDocNowInfo->addTab(tabDocNowDNF, QStringLiteral("Documento no fiscal"));

    // ---- Other ----
    tabDocNowOther = new QWidget(pgeDocNowInfo);
    tabDocNowOther->setObjectName(QStringLiteral("tabDocNowOther"));
    auto* otherLayout = new QVBoxLayout(tabDocNowOther);
    otherLayout->addWidget(new QLabel(QStringLiteral("No hay información extra"), tabDocNowOther), 0,
                           Qt::AlignCenter);
    pgeDocNowInfo->addTab(tabDocNowOther, QStringLiteral("Otro"));

    layout->addWidget(pgeDocNowInfo, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnDocNowRefreshSts = ActionButton(actions, QStringLiteral("actDocNowRefreshSts"), this);
    // Only this button gets a caption of its own; whether it is enabled comes from
    // actDocNowSyncUpdate.
    btnDocNowSync = ActionButton(actions, QStringLiteral("actDocNowSync"), this, QStringLiteral("Cerrar documento"));
    bottom->addWidget(btnDocNowRefreshSts);
    bottom->addWidget(btnDocNowSync);
    layout->addLayout(bottom);

    // Same state as "no document open" until the first refresh replaces it.
    ShowPage(tabDocNowOther, QString::fromUtf8(PageOf(dctNothing).caption));
}

// Routes each named action to this tab's handler; actDocNowSync also gets an update handler that
// disables it while no document is open.
void TDocNowTab::Bind(TMainForm& form)
{
    form_ = &form;
    TKELTActionManager& actions = *form.ActionManager1;
    actions.SetExecute(QStringLiteral("actDocNowRefreshSts"), [this] { actDocNowRefreshStsExecute(); });
    actions.SetExecute(QStringLiteral("actDocNowSync"), [this] { actDocNowSyncExecute(); });
    actions.SetUpdate(QStringLiteral("actDocNowSync"), [this](QAction& action) { actDocNowSyncUpdate(action); });
    actions.SetExecute(QStringLiteral("actDocNowGetPayments"), [this] { actDocNowGetPaymentsExecute(); });
    actions.SetExecute(QStringLiteral("actDocNowShowTaxDet"), [this] { actDocNowShowTaxDetExecute(); });
    actions.SetExecute(QStringLiteral("actDocNowShowPayDet"), [this] { actDocNowShowPayDetExecute(); });

    // The tab is hidden at start and no command shows it; a technician may.
    for (QAction* entry : form.menuBar()->actions()) {
        // Only a top-level menu titled "&Ver" that has a submenu receives the entry; with no such
        // menu nothing is added and the tab has no menu item to show it.
        if (entry->text() != QLatin1String("&Ver") || !entry->menu())
            continue;
        QAction* show = entry->menu()->addAction(QStringLiteral("&Documento en progreso"));
        show->setObjectName(QStringLiteral("mnuViewDocNow"));
        show->setCheckable(true);
        show->setChecked(false);
        // Toggling maps the check state onto the visibility of this tab in the main form's
        // PageControl1, found by index each time.
        connect(show, &QAction::toggled, this, [&form, this](bool visible) {
            form.PageControl1->setTabVisible(form.PageControl1->indexOf(this), visible);
        });
    }
}

void TDocNowTab::PageActivated()
{
    // Before Bind there is no form to reach the printer through.
    if (!form_)
        return;
    // A tab change is no action: the refresh passes the action gate by itself,
    // unless it runs inside an action already (an accepted option change).
    if (form_->ActionManager1->ActionBusy())
        RefreshDocNow();
    else
        form_->ActionManager1->RunGated([this] { RefreshDocNow(); });
}

// The first inner page whose tab is visible; ShowPage leaves exactly one visible, so null comes
// back only when none is.
QWidget* TDocNowTab::ShownPage() const
{
    for (int i = 0; i < pgeDocNowInfo->count(); ++i)
        if (pgeDocNowInfo->isTabVisible(i))
            return pgeDocNowInfo->widget(i);
    return nullptr;
}

void TDocNowTab::ShowPage(QWidget* page, const QString& caption)
{
    const int shown = pgeDocNowInfo->indexOf(page);
    // Shown first: the current page never sits on a hidden tab.
    pgeDocNowInfo->setTabVisible(shown, true);
    pgeDocNowInfo->setCurrentIndex(shown);
    for (int i = 0; i < pgeDocNowInfo->count(); ++i)
        if (i != shown)
            pgeDocNowInfo->setTabVisible(i, false);
    // The caption replaces the tab's text, so the "Tique" tab reads "Boleta" for a ticket and the
    // "Otro" tab reads the open document's own caption.
    pgeDocNowInfo->setTabText(shown, caption);
}

void TDocNowTab::RefreshDocNow()
{
    const TDocPage& entry = PageOf(form_->FPOrvex->Document());
    // Ticket rows go to tabDocNowTck, NonFiscal rows to tabDocNowDNF, and everything else, an
    // unknown document included, to tabDocNowOther.
    QWidget* page = entry.page == TInfoPage::Ticket      ? tabDocNowTck
                    : entry.page == TInfoPage::NonFiscal ? tabDocNowDNF
                                                         : tabDocNowOther;
    ShowPage(page, QString::fromUtf8(entry.caption));
    // Only dctTicket, dctNFRoll and dctPay fetch details; the "Otro" page has no fields to fill.
    switch (entry.document) {
    case dctTicket:
        ShowTicket(GetTicketInfo(form_->Steps()));
        break;
    case dctNFRoll: {
        const TNonFiscalInfo info = GetNonFiscalInfo(form_->Steps());
        edtDocNowDNFNum->setText(Text(info.number));
        edtDocNowQtyLns->setText(Text(info.lines));
        break;
    }
    case dctPay: {
        // A payment document takes its number and line count from LastNonFiscalInfo, not
        // GetNonFiscalInfo, into the same two edits.
        const TNonFiscalInfo info = LastNonFiscalInfo(form_->Steps());
        edtDocNowDNFNum->setText(Text(info.number));
        edtDocNowQtyLns->setText(Text(info.lines));
        break;
    }
    default:
        break;
    }
}

void TDocNowTab::ShowTicket(const TTicketInfo& info)
{
    edtDocNowTckNum->setText(Text(info.number));
    edtDocNowTckTotal->setText(Text(info.total));
    // Pointer tables in the order of edtDocNowQty and edtDocNowMax: index 0 is items, 4 donations.
    const std::string* const counts[] = {&info.itemCount, &info.adjustCount, &info.taxCount, &info.paymentCount,
                                         &info.donationCount};
    const std::string* const maxima[] = {&info.itemMax, &info.adjustMax, &info.taxMax, &info.paymentMax,
                                         &info.donationMax};
    for (size_t i = 0; i < edtDocNowQty.size(); ++i) {
        edtDocNowQty[i]->setText(Text(*counts[i]));
        edtDocNowMax[i]->setText(Text(*maxima[i]));
    }
    edtDocNowTckExent->setText(Text(info.exempt));
    edtDocNowTckIVA->setText(Text(info.vatSubject));

    for (size_t i = 0; i < lblDocNowPhase.size(); ++i)
        lblDocNowPhase[i]->setEnabled(static_cast<int>(i) == info.phase);
    // The minimum-amount close is disabled in the payment and final phases and enabled in every
    // other phase, an out-of-range one included.
    chkDocNowMinAmount->setEnabled(info.phase != tphPayment && info.phase != tphFinal);

    // The payment and tax totals come from the printer's own payment and VAT
    // information; none of them is given where the printer does not say.
    edtDocNowPaid->setText(Text(info.paid));
    edtDocNowDonations->setText(Text(info.donations));
    edtDocNowToPay->setText(Text(info.toPay));
    edtDocNowChange->setText(Text(info.change));
    edtDocNowTckTax->setText(Text(info.taxes));
    // The test reads the shown text: "150" parses to 150 and counts as owed, while "0", empty or
    // "12.50" fail the parse or the > 0 check and give false.
    bool number = false;
    const bool toPay = edtDocNowToPay->text().toLongLong(&number) > 0 && number;
    // A payment can be chosen while something is owed, or in a phase from 0 up to, not including,
    // tphPayment, even when the amount to pay reads "0".
    const bool payable = toPay || (info.phase >= 0 && info.phase < tphPayment);
    lblDocNowPays->setEnabled(payable);
    cmbDocNowPays->setEnabled(payable);
    // If the manager has no such action, only the label and combo follow payable.
    if (QAction* getPayments = form_->ActionManager1->Action(QStringLiteral("actDocNowGetPayments")))
        getPayments->setEnabled(payable);

    FillPayments();
}

// Rebuilds the combo from the current profile, skipping empty names; each item carries its 1-based
// position in the profile as data, so the third name carries 3 even when an empty second name is
// skipped.
void TDocNowTab::FillPayments()
{
    const int selected = cmbDocNowPays->currentIndex();
    cmbDocNowPays->clear();
    const TKELTProfile& profile = form_->Settings->CurrentProfile();
    for (size_t i = 0; i < profile.PaymentNames.size(); ++i)
        if (!profile.PaymentNames[i].isEmpty())
            cmbDocNowPays->addItem(profile.PaymentNames[i], static_cast<int>(i) + 1);
    // The old index survives only if the new list still reaches it; index 4 with three items left
    // gives -1, no selection.
    cmbDocNowPays->setCurrentIndex(selected < cmbDocNowPays->count() ? selected : -1);
}

void TDocNowTab::actDocNowRefreshStsExecute()
{
    TPrinterSteps& steps = form_->Steps();
    // Status is asked for through the steps runner before RefreshDocNow reads the component's
    // document.
    steps.Run([&] { return steps.FP().CmdGetStatus(); });
    RefreshDocNow();
}

void TDocNowTab::actDocNowSyncUpdate(QAction& action)
{
    // Enabled only while the component reports an open document.
    action.setEnabled(form_->FPOrvex->Document() != dctNothing);
}

void TDocNowTab::actDocNowSyncExecute()
{
    form_->SyncFP();
    // The page is rebuilt after SyncFP, so it shows the document state the sync left.
    RefreshDocNow();
}

void TDocNowTab::actDocNowGetPaymentsExecute()
{
    // Reads only the current profile's payment names; nothing is sent to the printer.
    FillPayments();
}

bool TDocNowTab::eventFilter(QObject* watched, QEvent* event)
{
    // The inner pages show one tab at a time, yet their tab widget would take
    // the keys that step through tabs and keep the technician on this page:
    // they go on to the main window's pages.
    if (watched == pgeDocNowInfo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl with Tab, Backtab, PageDown or PageUp is diverted; every other key goes on to the
        // base filter unchanged.
        const bool step = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                          key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp;
        if (step && (key->modifiers() & Qt::ControlModifier)) {
            // Returning true keeps the event from the inner tab widget, and ignore() leaves it
            // unaccepted, so Qt offers it to the parent widgets.
            key->ignore();
            return true;
        }
    }
    return TKELTPage::eventFilter(watched, event);
}

} // namespace kelt
