#include "app/tabs/doc_now_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

TDocNowTab::TDocNowTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabDocNow"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lblDocNowType = new QLabel(this);
    lblDocNowType->setObjectName(QStringLiteral("lblDocNowType"));
    top->addWidget(lblDocNowType, 1);
    top->addWidget(ActionButton(actions, QStringLiteral("actDocNowRefreshSts"), this));
    top->addWidget(ActionButton(actions, QStringLiteral("actDocNowSync"), this, QStringLiteral("Cerrar documento")));
    layout->addLayout(top);
    auto* taxes = new QGroupBox(QStringLiteral(" Impuestos "), this);
    auto* taxesLayout = new QHBoxLayout(taxes);
    taxesLayout->addStretch();
    taxesLayout->addWidget(ActionButton(actions, QStringLiteral("actDocNowShowTaxDet"), taxes));
    layout->addWidget(taxes);
    auto* payments = new QGroupBox(QStringLiteral(" Pagos "), this);
    auto* paymentsLayout = new QHBoxLayout(payments);
    paymentsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocNowGetPayments"), payments));
    paymentsLayout->addStretch();
    paymentsLayout->addWidget(ActionButton(actions, QStringLiteral("actDocNowShowPayDet"), payments));
    layout->addWidget(payments);
    layout->addStretch();
}

} // namespace kelt
