#include "app/tabs/pref_tab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

TPrefTab::TPrefTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabPref"));
    auto* layout = new QVBoxLayout(this);
    grpboxPref = new QGroupBox(QStringLiteral(" Preferencias de impresión "), this);
    grpboxPref->setObjectName(QStringLiteral("grpboxPref"));
    new QVBoxLayout(grpboxPref);
    layout->addWidget(grpboxPref, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ActionButton(actions, QStringLiteral("actPrefSend"), this));
    bottom->addWidget(ActionButton(actions, QStringLiteral("actPrefGet"), this));
    layout->addLayout(bottom);
}

} // namespace kelt
