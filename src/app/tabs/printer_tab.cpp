#include "app/tabs/printer_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

namespace {

struct TButtonRow {
    const char* action;
    const char* caption;  // empty: the action's own
};

QGroupBox* Group(TKELTActionManager& actions, const QString& title, std::initializer_list<TButtonRow> rows,
                 QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (const TButtonRow& row : rows)
        layout->addWidget(ActionButton(actions, QString::fromLatin1(row.action), box, QString::fromUtf8(row.caption)));
    layout->addStretch();
    return box;
}

} // namespace

TPrinterTab::TPrinterTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabPrinter"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(Group(actions, QStringLiteral(" Rollo "),
                          {{"actPrtRollLF", "Avanzar papel"}, {"actPrtCutPaper", ""}}, this), 0, 0);
    grid->addWidget(Group(actions, QStringLiteral(" Slip "),
                          {{"actPrtLoadSlip", "Cargar papel"}, {"actPrtCancelWaitSlip", "Cancelar espera"},
                           {"actPrtEjectNormSlip", "Expulsión normal"}, {"actPrtEjectRevSlip", "Expulsión reversa"},
                           {"actPrtSlipLF", "Avanzar papel"}}, this), 0, 1, 2, 1);
    grid->addWidget(Group(actions, QStringLiteral(" Validación "),
                          {{"actPrtLoadValid", "Cargar papel"}, {"actPrtCancelWaitValid", "Cancelar espera"},
                           {"actPrtEjectNormValid", "Expulsión normal"}, {"actPrtEjectRevValid", "Expulsión reversa"},
                           {"actPrtValidLF", "Avanzar papel"}}, this), 0, 2, 2, 1);
    grid->addWidget(Group(actions, QStringLiteral(" Cajón de dinero "),
                          {{"actPrtOpenCshDrw1", ""}, {"actPrtOpenCshDrw2", ""}}, this), 1, 0);
    grid->setRowStretch(2, 1);
}

} // namespace kelt
