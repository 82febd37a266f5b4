#include "app/tabs/diagnostic_tab.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

TDiagnosticTab::TDiagnosticTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabDiagnostic"));
    auto* layout = new QVBoxLayout(this);
    lstDiagResults = new QTreeWidget(this);
    lstDiagResults->setObjectName(QStringLiteral("lstDiagResults"));
    lstDiagResults->setHeaderLabels({QStringLiteral("Dato"), QStringLiteral("Valor")});
    lstDiagResults->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(lstDiagResults, 1);

    // Two rows, so the bar fits the window's width with any font.
    auto* bottom = new QGridLayout;
    int column = 0;
    for (const char* name : {"actDiagFullTest", "actDiagGetErrors", "actDiagPrtMech", "actDiagRippleTest",
                             "actDiagGetFiscChars", "actDiagGetDebugInfo", "actDiagGetBlockInfo", "actDiagGetEvents"}) {
        bottom->addWidget(ActionButton(actions, QString::fromLatin1(name), this), column / 4, column % 4);
        ++column;
    }
    layout->addLayout(bottom);
}

} // namespace kelt
