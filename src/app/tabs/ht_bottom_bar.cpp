#include "app/tabs/ht_bottom_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/tabs/action_button.h"

namespace kelt {

THTBottomBar::THTBottomBar(TKELTActionManager& actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlHTBottom"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Configuración :"), this));
    cmbHTConfig = new QComboBox(this);
    cmbHTConfig->setObjectName(QStringLiteral("cmbHTConfig"));
    cmbHTConfig->setEditable(true);
    cmbHTConfig->setMinimumWidth(140);
    layout->addWidget(cmbHTConfig);
    btnHTAddCfg = new QPushButton(QStringLiteral("+"), this);
    btnHTAddCfg->setObjectName(QStringLiteral("btnHTAddCfg"));
    btnHTAddCfg->setToolTip(QStringLiteral("Agregar configuración nueva"));
    btnHTAddCfg->setStatusTip(btnHTAddCfg->toolTip());
    btnHTAddCfg->setFixedWidth(28);
    btnHTDelCfg = new QPushButton(QStringLiteral("-"), this);
    btnHTDelCfg->setObjectName(QStringLiteral("btnHTDelCfg"));
    btnHTDelCfg->setToolTip(QStringLiteral("Eliminar configuración actual"));
    btnHTDelCfg->setStatusTip(btnHTDelCfg->toolTip());
    btnHTDelCfg->setFixedWidth(28);
    layout->addWidget(btnHTAddCfg);
    layout->addWidget(btnHTDelCfg);
    layout->addStretch();
    layout->addWidget(ActionButton(actions, QStringLiteral("actHTSendAll"), this));
    layout->addWidget(ActionButton(actions, QStringLiteral("actHTGetAll"), this));
    btnHTPreview = new QPushButton(QStringLiteral("Vista previa"), this);
    btnHTPreview->setObjectName(QStringLiteral("btnHTPreview"));
    layout->addWidget(btnHTPreview);
}

} // namespace kelt
