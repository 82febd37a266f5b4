/*
 * Builds the printer page from four group boxes, one per paper station and one for the cash
 * drawers, each holding buttons bound to named actions, and runs one printer procedure per action.
 * kHandlers pairs each action name with the member that executes it. Bind registers every pair
 * with the form's action manager, so a button press reaches its member through the action the
 * button was built for. The feed actions read the line count from their station's spin box. Every
 * action passes the bound form's steps, so Bind must come before any of them.
 */
#include "app/tabs/printer_tab.h"

#include <limits>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/tabs/action_button.h"
#include "procedures/printer_mechanics.h"

namespace kelt {

namespace {

// One button to build: the action it triggers, and the caption to put on it.
struct TButtonRow {
    const char* action;
    const char* caption;  // empty: the action's own
};

struct THandler {
    const char* action;
    void (TPrinterTab::*execute)();
};

// One entry per action of this page. Bind registers exactly these, so an action left out here gets
// no execute handler from this tab.
constexpr THandler kHandlers[] = {
    {"actPrtRollLF", &TPrinterTab::actPrtRollLFExecute},
    {"actPrtCutPaper", &TPrinterTab::actPrtCutPaperExecute},
    {"actPrtLoadSlip", &TPrinterTab::actPrtLoadSlipExecute},
    {"actPrtCancelWaitSlip", &TPrinterTab::actPrtCancelWaitSlipExecute},
    {"actPrtEjectNormSlip", &TPrinterTab::actPrtEjectNormSlipExecute},
    {"actPrtEjectRevSlip", &TPrinterTab::actPrtEjectRevSlipExecute},
    {"actPrtSlipLF", &TPrinterTab::actPrtSlipLFExecute},
    {"actPrtLoadValid", &TPrinterTab::actPrtLoadValidExecute},
    {"actPrtCancelWaitValid", &TPrinterTab::actPrtCancelWaitValidExecute},
    {"actPrtEjectNormValid", &TPrinterTab::actPrtEjectNormValidExecute},
    {"actPrtEjectRevValid", &TPrinterTab::actPrtEjectRevValidExecute},
    {"actPrtValidLF", &TPrinterTab::actPrtValidLFExecute},
    {"actPrtOpenCshDrw1", &TPrinterTab::actPrtOpenCshDrw1Execute},
    {"actPrtOpenCshDrw2", &TPrinterTab::actPrtOpenCshDrw2Execute},
};

// A station's group: its line count, if it has one, then its buttons.
QGroupBox* Group(TKELTActionManager& actions, const QString& title, QSpinBox** lines, const char* linesName,
                 std::initializer_list<TButtonRow> rows, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    // Only the stations that feed paper get a line count. The cash-drawer group passes null and
    // gets none, and linesName is read only in this branch.
    if (lines) {
        auto* row = new QHBoxLayout;
        auto* spin = new QSpinBox(box);
        spin->setObjectName(QString::fromLatin1(linesName));
        // Counts run from 1 up to INT_MAX, so a feed never takes zero or a negative count from
        // this box.
        spin->setRange(1, std::numeric_limits<int>::max());
        spin->setValue(1);
        auto* label = new QLabel(QStringLiteral("Lineas :"), box);
        label->setBuddy(spin);
        row->addWidget(label);
        row->addWidget(spin, 1);
        layout->addLayout(row);
        *lines = spin;
    }
    // Buttons stack under the count in list order, and the stretch after them keeps them at the
    // top of the group.
    for (const TButtonRow& row : rows)
        layout->addWidget(ActionButton(actions, QString::fromLatin1(row.action), box, QString::fromUtf8(row.caption)));
    layout->addStretch();
    return box;
}

} // namespace

TPrinterTab::TPrinterTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabPrinter"));
    // Roll and cash drawer share column 0. Slip and validation each span both rows, so their
    // longer button lists set the page's height.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Group(actions, QStringLiteral(" Rollo : "), &edtPrtRollLines, "edtPrtRollLines",
                          {{"actPrtRollLF", "Avanzar papel"}, {"actPrtCutPaper", ""}}, this),
                    0, 0);
    grid->addWidget(Group(actions, QStringLiteral(" Slip :"), &edtPrtSlipLines, "edtPrtSlipLines",
                          {{"actPrtLoadSlip", "Cargar papel"},
                           {"actPrtCancelWaitSlip", "Cancelar espera"},
                           {"actPrtEjectNormSlip", "Expulsión normal"},
                           {"actPrtEjectRevSlip", "Expulsión reversa"},
                           {"actPrtSlipLF", "Avanzar papel"}},
                          this),
                    0, 1, 2, 1);
    grid->addWidget(Group(actions, QStringLiteral(" Validación : "), &edtPrtValidLines, "edtPrtValidLines",
                          {{"actPrtLoadValid", "Cargar papel"},
                           {"actPrtCancelWaitValid", "Cancelar espera"},
                           {"actPrtEjectNormValid", "Expulsión normal"},
                           {"actPrtEjectRevValid", "Expulsión reversa"},
                           {"actPrtValidLF", "Avanzar papel"}},
                          this),
                    0, 2, 2, 1);
    grid->addWidget(Group(actions, QStringLiteral(" Cajón de dinero : "), nullptr, nullptr,
                          {{"actPrtOpenCshDrw1", ""}, {"actPrtOpenCshDrw2", ""}}, this),
                    1, 0);
    // An empty third row takes the spare height, keeping the groups at the top of the page.
    grid->setRowStretch(2, 1);
}

void TPrinterTab::Bind(TMainForm& form)
{
    form_ = &form;
    // The member pointer is copied into each lambda and called on this tab when its action runs.
    for (const THandler& h : kHandlers)
        form.ActionManager1->SetExecute(QString::fromLatin1(h.action), [this, fn = h.execute] { (this->*fn)(); });
}

void TPrinterTab::actPrtRollLFExecute()
{
    // The count comes from the roll's spin box, so it is at least 1.
    FeedPaper(form_->Steps(), stRoll, edtPrtRollLines->value());
}

void TPrinterTab::actPrtCutPaperExecute()
{
    CutPaper(form_->Steps());
}

void TPrinterTab::actPrtLoadSlipExecute()
{
    LoadPaper(form_->Steps(), stSlip);
}

void TPrinterTab::actPrtCancelWaitSlipExecute()
{
    CancelPaperWait(form_->Steps());
}

void TPrinterTab::actPrtEjectNormSlipExecute()
{
    // The third argument picks the ejection direction: false for the normal ejection, true in the
    // reverse handlers.
    EjectPaper(form_->Steps(), stSlip, false);
}

void TPrinterTab::actPrtEjectRevSlipExecute()
{
    EjectPaper(form_->Steps(), stSlip, true);
}

void TPrinterTab::actPrtSlipLFExecute()
{
    // The slip feed takes its count from the slip's own spin box, not the roll's.
    FeedPaper(form_->Steps(), stSlip, edtPrtSlipLines->value());
}

void TPrinterTab::actPrtLoadValidExecute()
{
    LoadPaper(form_->Steps(), stValid);
}

void TPrinterTab::actPrtCancelWaitValidExecute()
{
    // The same command as for the slip: the printer waits on one station at a time.
    CancelPaperWait(form_->Steps());
}

void TPrinterTab::actPrtEjectNormValidExecute()
{
    EjectPaper(form_->Steps(), stValid, false);
}

void TPrinterTab::actPrtEjectRevValidExecute()
{
    EjectPaper(form_->Steps(), stValid, true);
}

void TPrinterTab::actPrtValidLFExecute()
{
    FeedPaper(form_->Steps(), stValid, edtPrtValidLines->value());
}

void TPrinterTab::actPrtOpenCshDrw1Execute()
{
    // Each drawer has its own action, numbered 1 and 2.
    OpenCashDrawer(form_->Steps(), 1);
}

void TPrinterTab::actPrtOpenCshDrw2Execute()
{
    OpenCashDrawer(form_->Steps(), 2);
}

} // namespace kelt
