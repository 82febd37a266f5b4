/*
 * Runs the configuration bar under the header/trailer and shop-line pages. It has an editable
 * combo listing the current profile's HT configurations, "+" and "-" buttons, and actions to send
 * or read lines. The combo's text is the key: an entry counts as selected only while the edit text
 * equals it, so typing a new name selects nothing and enables "+". The line edits belong to the
 * form. RefreshHTConfigs copies the selected configuration into them with FillingControls raised,
 * and edtHTLineClick copies user edits back. Bind must run before any other method.
 */
#include "app/tabs/ht_bottom_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/action_manager.h"
#include "app/ht_config.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/profiles.h"
#include "app/settings.h"
#include "app/tabs/action_button.h"
#include "app/tabs/line_tabs.h"
#include "procedures/line_procedures.h"

namespace kelt {

namespace {

// This configuration can never be deleted, and edits made while it is selected are never stored
// into it.
const QString kEmptyConfig = QStringLiteral("Vacio");
// Lines read from the printer always land in the configuration with this name.
const QString kPrinterConfig = QStringLiteral("Configuración IF");

int FindExactly(const QComboBox* combo, const QString& text)
{
    // The match is exact and case-sensitive, so "vacio" does not find "Vacio".
    return combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace

THTBottomBar::THTBottomBar(TKELTActionManager& actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlHTBottom"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Configuración :"), this));
    cmbHTConfig = new QComboBox(this);
    cmbHTConfig->setObjectName(QStringLiteral("cmbHTConfig"));
    cmbHTConfig->setEditable(true);
    // A typed name is only a name until "+" adds it; no completion either,
    // so what the user typed is exactly what is looked up.
    cmbHTConfig->setInsertPolicy(QComboBox::NoInsert);
    cmbHTConfig->setCompleter(nullptr);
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

void THTBottomBar::Bind(TMainForm& form)
{
    form_ = &form;
    // Only what the user does counts as a change of the list: selecting by
    // program keeps the edits as they are.
    connect(cmbHTConfig, &QComboBox::activated, this, [this] { cmbHTConfigChange(); });
    connect(cmbHTConfig->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbHTConfigChange(); });
    connect(btnHTAddCfg, &QPushButton::clicked, this, [this] { btnHTAddCfgClick(); });
    connect(btnHTDelCfg, &QPushButton::clicked, this, [this] { btnHTDelCfgClick(); });
    for (int k = 0; k < kConfigLineCount; ++k)
        connect(LineEdit(k), &QLineEdit::textChanged, this, [this] { edtHTLineClick(); });

    TKELTActionManager& actions = *form.ActionManager1;
    actions.SetExecute(QStringLiteral("actHTSendAll"), [this] { actHTSendAllExecute(); });
    actions.SetUpdate(QStringLiteral("actHTSendAll"), [this](QAction& a) { actHTSendAllUpdate(a); });
    actions.SetExecute(QStringLiteral("actHTGetAll"), [this] { actHTGetAllExecute(); });
    actions.SetUpdate(QStringLiteral("actHTGetAll"), [this](QAction& a) { actHTGetAllUpdate(a); });

    // The list is there from the start, so the window can select its first entry.
    const QSignalBlocker blocker(cmbHTConfig);
    for (const auto& config : form.Settings->CurrentProfile().HTs)
        cmbHTConfig->addItem(config->Name);
    // Starts with no entry selected and an empty text, so "+" and "-" stay off until something is
    // selected.
    cmbHTConfig->setCurrentIndex(-1);
}

QLineEdit* THTBottomBar::LineEdit(int index) const
{
    // The first 20 indexes are the header/trailer edits; the rest are shop edits, so index 23 maps
    // to ShopLineEdits[3].
    return index < 20 ? form_->HTLineEdits[index] : form_->ShopLineEdits[index - 20];
}

int THTBottomBar::SelectedIndex() const
{
    const int index = cmbHTConfig->currentIndex();
    // An editable combo can keep its index while the text changes. With entries "A" and "B",
    // typing "Bx" leaves index 1, but the texts differ, so the result is -1.
    if (index < 0 || cmbHTConfig->itemText(index) != cmbHTConfig->currentText())
        return -1;
    return index;
}

TKELTHTConfig* THTBottomBar::SelectedConfig() const
{
    const int index = SelectedIndex();
    TKELTHTConfigs& configs = form_->Settings->CurrentProfile().HTs;
    if (index < 0 || index >= static_cast<int>(configs.size()))
        return nullptr;
    return configs[static_cast<size_t>(index)].get();
}

void THTBottomBar::Select(int index)
{
    // Blocked so the change is not treated as a change made by the user.
    const QSignalBlocker blocker(cmbHTConfig);
    cmbHTConfig->setCurrentIndex(index);
}

void THTBottomBar::RefreshHTConfigs(bool refill)
{
    if (refill) {
        const int index = SelectedIndex();
        const QSignalBlocker blocker(cmbHTConfig);
        cmbHTConfig->clear();
        for (const auto& config : form_->Settings->CurrentProfile().HTs)
            cmbHTConfig->addItem(config->Name);
        // The old index is kept if it still exists after the refill; otherwise nothing is
        // selected.
        cmbHTConfig->setCurrentIndex(index < cmbHTConfig->count() ? index : -1);
    }
    TKELTHTConfig* config = SelectedConfig();
    // With no configuration selected, the edits keep their text.
    if (config) {
        form_->FillingControls = true;
        for (int k = 0; k < kConfigLineCount; ++k)
            LineEdit(k)->setText(config->GetLine(k));
        form_->FillingControls = false;
    }
    EnableConfigButtons();
}

void THTBottomBar::EnableConfigButtons()
{
    const TKELTHTConfig* config = SelectedConfig();
    // "+" is enabled only when the text names no selected entry; "-" is enabled only for a
    // selected entry other than "Vacio".
    btnHTAddCfg->setEnabled(!config);
    btnHTDelCfg->setEnabled(config && config->Name != kEmptyConfig);
}

void THTBottomBar::cmbHTConfigChange()
{
    if (SelectedIndex() < 0) {
        QLineEdit* edit = cmbHTConfig->lineEdit();
        // Typing the exact name of an entry selects it. Selection rewrites the edit text and moves
        // the caret, so the caret is restored and the selection cleared to let typing continue.
        const int found = FindExactly(cmbHTConfig, edit->text());
        if (found >= 0) {
            const int caret = edit->cursorPosition();
            Select(found);
            edit->setCursorPosition(caret);
            edit->deselect();
        }
    }
    RefreshHTConfigs(false);
}

void THTBottomBar::AddHTConfig(const QString& name)
{
    // Appended at the end of both the profile list and the combo, so combo rows and configuration
    // indexes stay aligned.
    form_->Settings->CurrentProfile().HTs.push_back(std::make_unique<TKELTHTConfig>(name));
    const QSignalBlocker blocker(cmbHTConfig);
    cmbHTConfig->addItem(name);
    cmbHTConfig->setCurrentIndex(cmbHTConfig->count() - 1);
}

void THTBottomBar::btnHTAddCfgClick()
{
    AddHTConfig(cmbHTConfig->currentText());
    if (TKELTHTConfig* config = SelectedConfig())
        StoreEditsIntoConfig(*config);
    RefreshHTConfigs(true);
}

void THTBottomBar::btnHTDelCfgClick()
{
    const int index = SelectedIndex();
    TKELTHTConfigs& configs = form_->Settings->CurrentProfile().HTs;
    if (index >= 0 && index < static_cast<int>(configs.size())) {
        configs.erase(configs.begin() + index);
        const QSignalBlocker blocker(cmbHTConfig);
        cmbHTConfig->removeItem(index);
        // The previous entry becomes selected; deleting row 0 leaves nothing selected.
        cmbHTConfig->setCurrentIndex(index - 1);
    }
    RefreshHTConfigs(true);
}

void THTBottomBar::StoreEditsIntoConfig(TKELTHTConfig& config)
{
    for (int k = 0; k < kConfigLineCount; ++k)
        config.SetLine(k, LineEdit(k)->text());
}

void THTBottomBar::edtHTLineClick()
{
    // Edits made while FillingControls is up are copies of the configuration itself and are
    // ignored.
    if (form_->FillingControls)
        return;
    TKELTHTConfig* config = SelectedConfig();
    if (config && config->Name != kEmptyConfig)
        StoreEditsIntoConfig(*config);
}

std::vector<TLineGroup> THTBottomBar::PageGroups() const
{
    QWidget* page = form_->PageControl1->currentWidget();
    // The shop page always sends shop lines. On the HT page, only the checked groups are sent. Any
    // other page yields no groups, which disables both actions.
    if (page == form_->tabShopLns)
        return {TLineGroup::lgShopLines};
    std::vector<TLineGroup> groups;
    if (page == form_->tabHTs) {
        if (form_->tabHTs->chkHTHeaders->isChecked())
            groups.push_back(TLineGroup::lgHeaders);
        if (form_->tabHTs->chkHTTrailers->isChecked())
            groups.push_back(TLineGroup::lgTrailers);
    }
    return groups;
}

void THTBottomBar::actHTSendAllExecute()
{
    const auto markupOf = [this](int index) { return ToPrinterText(LineEdit(index)->text()); };
    for (TLineGroup group : PageGroups())
        SendLines(form_->Steps(), group, markupOf);
}

void THTBottomBar::actHTSendAllUpdate(QAction& action)
{
    // Sending also needs a selected configuration.
    action.setEnabled(SelectedIndex() >= 0 && !PageGroups().empty());
}

void THTBottomBar::actHTGetAllExecute()
{
    // The printer configuration is selected, or created, before reading, so the read lines are
    // stored into it.
    const int found = FindExactly(cmbHTConfig, kPrinterConfig);
    if (found >= 0)
        Select(found);
    else
        AddHTConfig(kPrinterConfig);

    const auto show = [this](int index, const std::string& markup) { LineEdit(index)->setText(FromPrinterText(markup)); };
    try {
        for (TLineGroup group : PageGroups())
            ReceiveLines(form_->Steps(), group, show);
    } catch (...) {
        // The edits stay as the reading left them, but "+" and "-" follow the
        // configuration now selected.
        EnableConfigButtons();
        // The exception is rethrown, and the configuration is not updated from the partly read
        // edits.
        throw;
    }
    if (TKELTHTConfig* config = SelectedConfig())
        StoreEditsIntoConfig(*config);
    // No refill is needed, because the combo already holds the printer configuration.
    RefreshHTConfigs(false);
}

void THTBottomBar::actHTGetAllUpdate(QAction& action)
{
    action.setEnabled(!PageGroups().empty());
}

} // namespace kelt
