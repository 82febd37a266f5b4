#pragma once
// "Documento en progreso": which document the printer has open and, for a
// ticket, its totals, counters and phase; it can close the open document.

#include <array>

#include "app/tabs/kelt_page.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kelt {

class TKELTActionManager;
class TMainForm;
struct TTicketInfo;

class TDocNowTab : public TKELTPage {
    Q_OBJECT
public:
    TDocNowTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;
    // Refreshes the tab from the printer.
    void PageActivated() override;

    void actDocNowRefreshStsExecute();
    void actDocNowSyncExecute();
    void actDocNowSyncUpdate(QAction& action);
    void actDocNowGetPaymentsExecute();
    void actDocNowShowTaxDetExecute() {}
    void actDocNowShowPayDetExecute() {}

    // By the component's document: the page shown and its caption, and the
    // details of a ticket or non-fiscal document.
    void RefreshDocNow();

    QPushButton* btnDocNowSync;
    QPushButton* btnDocNowRefreshSts;
    QTabWidget* pgeDocNowInfo;
    QWidget* tabDocNowTck;
    QWidget* tabDocNowDNF;
    QWidget* tabDocNowOther;

    // Ticket page.
    QLineEdit* edtDocNowTckNum;
    QLineEdit* edtDocNowTckTotal;
    QLineEdit* edtDocNowTckExent;
    QLineEdit* edtDocNowTckTax;
    QLineEdit* edtDocNowTckIVA;
    // "Inicial", "Venta", "Descuento / Recargo", "Pagos", "Final".
    std::array<QLabel*, 5> lblDocNowPhase{};
    // Count and maximum of items, discounts/surcharges, taxes, payments, donations.
    std::array<QLineEdit*, 5> edtDocNowQty{};
    std::array<QLineEdit*, 5> edtDocNowMax{};
    QLineEdit* edtDocNowPaid;
    QLineEdit* edtDocNowDonations;
    QLineEdit* edtDocNowToPay;
    QLineEdit* edtDocNowChange;
    QLabel* lblDocNowPays;
    QComboBox* cmbDocNowPays;
    QPushButton* btnDocNowGetPayments;
    QCheckBox* chkDocNowMinAmount;

    // Non-fiscal page.
    QLineEdit* edtDocNowDNFNum;
    QLineEdit* edtDocNowQtyLns;

    // The page whose tab is shown.
    QWidget* ShownPage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPage(QWidget* page, const QString& caption);
    void ShowTicket(const TTicketInfo& info);
    void FillPayments();

    TMainForm* form_ = nullptr;
};

} // namespace kelt
