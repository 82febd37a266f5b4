// The options dialog "Opciones": building it and its handlers.
#include "app/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/block_password.h"
#include "app/block_password_dialog.h"
#include "app/default_profile.h"
#include "app/folder_edit.h"
#include "app/profile_folders.h"
#include "app/single_choice_list.h"

namespace kelt {

namespace {

// Each number is both the button id and the stacked-widget index: idClicked passes the id straight
// to setCurrentIndex, so pages must be added in this order.
constexpr int kGeneralPage = 0;
constexpr int kProfilesPage = 1;

} // namespace

void TKELTSettings::BuildForm()
{
    setWindowTitle(QStringLiteral("Opciones"));
    setModal(true);

    const QString pickerTitle = QStringLiteral("Directorio del perfil");

    // Page selector: flat buttons, one per page.
    btnPageGeneral = new QPushButton(QStringLiteral("General"), this);
    btnPageProfiles = new QPushButton(QStringLiteral("Perfiles"), this);
    auto* pageGroup = new QButtonGroup(this);
    for (QPushButton* button : {btnPageGeneral, btnPageProfiles}) {
        button->setFlat(true);
        button->setCheckable(true);
        // With autoDefault off on every button the dialog has no default button, so Enter in an
        // edit presses none of them.
        button->setAutoDefault(false);
    }
    pageGroup->addButton(btnPageGeneral, kGeneralPage);
    pageGroup->addButton(btnPageProfiles, kProfilesPage);
    auto* selector = new QHBoxLayout;
    selector->addWidget(btnPageGeneral);
    selector->addWidget(btnPageProfiles);
    selector->addStretch(1);

    Pages = new QStackedWidget(this);

    // "General".
    auto* general = new QWidget(Pages);
    chkLastProfileDefault = new QCheckBox(QStringLiteral("Restaurar ultimo perfil usado al reiniciar"), general);
    chkPrintFiscalCharsDoc =
        new QCheckBox(QStringLiteral("Imprimir documento de caracteristicas fiscales en diagnóstico"), general);
    chkPrintLogoInDocs = new QCheckBox(general);
    chkAddSerNumToAuditFiles = new QCheckBox(general);
    chkAddPOSNumToAuditFiles = new QCheckBox(general);
    // Hidden, but BeginOptions and EndOptions still load and store them, so their values survive a
    // round trip through the dialog.
    for (QCheckBox* hidden : {chkPrintLogoInDocs, chkAddSerNumToAuditFiles, chkAddPOSNumToAuditFiles})
        hidden->hide();
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(chkLastProfileDefault);
    generalLayout->addWidget(chkPrintFiscalCharsDoc);
    // The password that guards blocking the printer; kept only as a hash.
    btnBlockPassword = new QPushButton(QStringLiteral("Cambiar contraseña de bloqueo..."), general);
    btnBlockPassword->setObjectName(QStringLiteral("btnBlockPassword"));
    btnBlockPassword->setAutoDefault(false);
    lblBlockPassword = new QLabel(general);
    lblBlockPassword->setObjectName(QStringLiteral("lblBlockPassword"));
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(btnBlockPassword);
    passwordRow->addWidget(lblBlockPassword, 1);
    generalLayout->addSpacing(8);
    generalLayout->addLayout(passwordRow);
    generalLayout->addStretch(1);
    Pages->addWidget(general);

    // "Perfiles".
    auto* profiles = new QWidget(Pages);
    lstProfiles = new TSingleChoiceList(profiles);
    btnProfileAdd = new QPushButton(QStringLiteral("+"), profiles);
    btnProfileDel = new QPushButton(QStringLiteral("-"), profiles);
    btnProfileCopy = new QPushButton(QStringLiteral("Copiar"), profiles);
    btnProfileDefault = new QPushButton(QStringLiteral("Default"), profiles);
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* button : {btnProfileAdd, btnProfileDel, btnProfileCopy, btnProfileDefault}) {
        button->setAutoDefault(false);
        listButtons->addWidget(button);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(lstProfiles, 1);
    left->addLayout(listButtons);

    edtProfileName = new QLineEdit(profiles);
    edtProfileDir = new TFolderEdit(pickerTitle, profiles);
    edtProfileDiagDir = new TFolderEdit(pickerTitle, profiles);
    edtProfileLogosDir = new TFolderEdit(pickerTitle, profiles);
    // The reports folder follows the base folder; the user cannot set it directly.
    edtProfileAuditsDir = new TFolderEdit(pickerTitle, profiles);
    // Never shown; ProfileChange fills it from the base folder, and the profile stores its value.
    edtProfileAuditsDir->hide();
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Nombre :"), edtProfileName);
    right->addRow(QStringLiteral("Directorio :"), edtProfileDir);
    right->addRow(QStringLiteral("Diagnosticos :"), edtProfileDiagDir);
    right->addRow(QStringLiteral("Logos :"), edtProfileLogosDir);

    auto* profilesLayout = new QHBoxLayout(profiles);
    profilesLayout->addLayout(left, 1);
    profilesLayout->addLayout(right, 2);
    Pages->addWidget(profiles);

    // Bottom bar.
    btnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(selector);
    layout->addWidget(Pages, 1);
    layout->addLayout(bottom);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtProfileName->setMinimumWidth(400);

    // Both are set, because setChecked does not emit idClicked and the page would not follow on
    // its own.
    btnPageProfiles->setChecked(true);
    Pages->setCurrentIndex(kProfilesPage);
    connect(pageGroup, &QButtonGroup::idClicked, Pages, &QStackedWidget::setCurrentIndex);

    // itemSelectionChanged fires for mouse and keyboard selection alike.
    connect(lstProfiles, &QListWidget::itemSelectionChanged, this, &TKELTSettings::lstProfilesClick);
    connect(edtProfileName, &QLineEdit::textChanged, this, [this] { ProfileChange(edtProfileName); });
    // Each lambda passes its own edit, so ProfileChange knows which field changed and which ones
    // to derive from it.
    for (TFolderEdit* edit : {edtProfileDir, edtProfileDiagDir, edtProfileLogosDir, edtProfileAuditsDir})
        connect(edit, &TFolderEdit::textChanged, this, [this, edit] { ProfileChange(edit); });
    connect(btnProfileAdd, &QPushButton::clicked, this, &TKELTSettings::btnProfileAddClick);
    connect(btnProfileDel, &QPushButton::clicked, this, &TKELTSettings::btnProfileDelClick);
    connect(btnProfileCopy, &QPushButton::clicked, this, &TKELTSettings::btnProfileCopyClick);
    connect(btnProfileDefault, &QPushButton::clicked, this, &TKELTSettings::btnProfileDefaultClick);
    connect(btnBlockPassword, &QPushButton::clicked, this, &TKELTSettings::btnBlockPasswordClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TKELTSettings::ExecuteOptions(SettingsResult* saveResult)
{
    BeginOptions();
    return EndOptions(exec(), saveResult);
}

void TKELTSettings::BeginOptions()
{
    // The dialog works only on these Edit copies; the real settings change only in EndOptions
    // after Accepted, so Cancel discards every edit.
    EditCurrentIndex = CurrentIndex;
    EditDefaultIndex = DefaultIndex;
    chkLastProfileDefault->setChecked(LastProfileAsDefault);
    chkPrintFiscalCharsDoc->setChecked(PrintFiscalCharsDoc);
    chkPrintLogoInDocs->setChecked(PrintLogoInDocs);
    chkAddSerNumToAuditFiles->setChecked(AddSerNumToAuditFiles);
    chkAddPOSNumToAuditFiles->setChecked(AddPOSNumToAuditFiles);
    CopyProfiles(Profiles, EditProfiles);
    EditBlockPasswordHash = BlockPasswordHash;
    lblBlockPassword->clear();
    // Clearing the edits fires ProfileChange; with Updating set, nothing is written into a
    // profile.
    Updating = true;
    edtProfileName->clear();
    SetFolderEdits({}, {}, {}, {});
    Updating = false;
    // The profile in use shows at once, rather than an empty form beside the list.
    FillProfileList(EditCurrentIndex);
    // Called directly because FillProfileList blocks the list's signals.
    lstProfilesClick();
}

int TKELTSettings::EndOptions(int result, SettingsResult* saveResult)
{
    // Rejected: nothing is copied back and nothing is saved.
    if (result != QDialog::Accepted)
        return result;
    LastProfileAsDefault = chkLastProfileDefault->isChecked();
    PrintFiscalCharsDoc = chkPrintFiscalCharsDoc->isChecked();
    PrintLogoInDocs = chkPrintLogoInDocs->isChecked();
    AddSerNumToAuditFiles = chkAddSerNumToAuditFiles->isChecked();
    AddPOSNumToAuditFiles = chkAddPOSNumToAuditFiles->isChecked();
    CopyProfiles(EditProfiles, Profiles);
    BlockPasswordHash = EditBlockPasswordHash;
    // SelectProfile also creates the folders of the profile that becomes current.
    SelectProfile(EditCurrentIndex);
    DefaultIndex = EditDefaultIndex;
    // The settings in memory have already changed even when this save fails; the caller learns of
    // the failure only through saveResult.
    const SettingsResult saved = SaveSettings();
    if (saveResult)
        *saveResult = saved;
    return result;
}

QString TKELTSettings::ProfileCaption(int index) const
{
    // The marks follow the dialog's pending indices. Example: "Caja" at an index that is both
    // default and current reads "Caja (Def) (Sel)".
    QString caption = EditProfiles[index].Name;
    if (index == EditDefaultIndex)
        caption += QStringLiteral(" (Def)");
    if (index == EditCurrentIndex)
        caption += QStringLiteral(" (Sel)");
    return caption;
}

void TKELTSettings::FillProfileList(int index)
{
    // The handlers that fill the list show the selected profile themselves.
    const QSignalBlocker blocker(lstProfiles);
    lstProfiles->clear();
    for (int i = 0; i < EditProfiles.Count(); ++i)
        lstProfiles->addItem(ProfileCaption(i));
    // An invalid index such as -1 leaves no row selected, and the handlers that need a row then do
    // nothing.
    if (EditProfiles.ValidIndex(index)) {
        lstProfiles->setCurrentRow(index);
    } else {
        lstProfiles->clearSelection();
        lstProfiles->setCurrentRow(-1);
    }
}

int TKELTSettings::SelectedProfileIndex() const
{
    const QList<QListWidgetItem*> selected = lstProfiles->selectedItems();
    return selected.isEmpty() ? -1 : lstProfiles->row(selected.first());
}

void TKELTSettings::AddEditProfile(std::unique_ptr<TKELTProfile> profile)
{
    // Add returns the new profile's index, which becomes the selected row.
    const int index = EditProfiles.Add(std::move(profile));
    FillProfileList(index);
    lstProfilesClick();
    // Selected whole, so the name the user types replaces the one given.
    edtProfileName->setFocus();
    edtProfileName->selectAll();
}

void TKELTSettings::SetFolderEdits(const QString& base, const QString& diag, const QString& logos,
                                   const QString& audits)
{
    edtProfileDir->setText(base);
    edtProfileDiagDir->setText(diag);
    edtProfileLogosDir->setText(logos);
    edtProfileAuditsDir->setText(audits);
}

void TKELTSettings::lstProfilesClick()
{
    const int index = SelectedProfileIndex();
    if (index < 0)
        return;
    const TKELTProfile& profile = EditProfiles[index];
    const QString name = profile.Name;
    const QString base = profile.BaseDir;
    const QString diag = profile.DiagDir;
    const QString logos = profile.LogosDir;
    const QString audits = profile.AuditsDir;
    // The name first: its change resets the folder edits, which the profile's
    // own folders then overwrite.
    Updating = true;
    edtProfileName->setText(name);
    // The stored folders overwrite the derived ones; base goes first so that its own derivation is
    // replaced by the stored subfolders after it.
    SetFolderEdits(base, diag, logos, audits);
    Updating = false;
}

void TKELTSettings::ProfileChange(QObject* sender)
{
    const int index = SelectedProfileIndex();
    if (index < 0)
        return;
    // A new name rebuilds the base folder from the personal folder. The blocker keeps that setText
    // from calling ProfileChange again, and the block below derives the subfolders.
    if (sender == edtProfileName) {
        const QSignalBlocker blocker(edtProfileDir);
        edtProfileDir->setText(StandardBaseDir(GetPersonalFolder(), edtProfileName->text()));
    }
    // Changing the name or the base resets the Diagnosticos, Logos and Informes subfolders; an
    // edit of Diag or Logos changes only that field.
    if (sender == edtProfileName || sender == edtProfileDir) {
        const QString base = edtProfileDir->text();
        const QSignalBlocker diag(edtProfileDiagDir);
        const QSignalBlocker logos(edtProfileLogosDir);
        const QSignalBlocker audits(edtProfileAuditsDir);
        edtProfileDiagDir->setText(SubFolder(base, QStringLiteral("Diagnosticos")));
        edtProfileLogosDir->setText(SubFolder(base, QStringLiteral("Logos")));
        edtProfileAuditsDir->setText(SubFolder(base, QStringLiteral("Informes")));
    }
    // While a profile is being loaded into the form, the derived texts are shown but not stored;
    // lstProfilesClick then overwrites them.
    if (Updating)
        return;

    TKELTProfile& profile = EditProfiles[index];
    profile.Name = edtProfileName->text();
    // The caption is rebuilt in place, so the (Def) and (Sel) marks stay.
    lstProfiles->item(index)->setText(ProfileCaption(index));
    profile.BaseDir = WithTrailingBackslash(edtProfileDir->text());
    profile.DiagDir = WithTrailingBackslash(edtProfileDiagDir->text());
    profile.LogosDir = WithTrailingBackslash(edtProfileLogosDir->text());
    profile.AuditsDir = WithTrailingBackslash(edtProfileAuditsDir->text());
}

void TKELTSettings::btnProfileAddClick()
{
    // Its folders come into being when the profile becomes current.
    AddEditProfile(CreateStandardProfile(QStringLiteral("Perfil nuevo")));
}

void TKELTSettings::btnProfileCopyClick()
{
    const int index = SelectedProfileIndex();
    if (index < 0)
        return;
    auto copy = std::make_unique<TKELTProfile>(EditProfiles[index]);
    // Example: copying "Caja" adds "Copia de Caja".
    copy->Name = QStringLiteral("Copia de ") + EditProfiles[index].Name;
    AddEditProfile(std::move(copy));
}

void TKELTSettings::btnProfileDefaultClick()
{
    const int index = SelectedProfileIndex();
    if (index < 0)
        return;
    // Only the pending default changes; DefaultIndex itself is set in EndOptions.
    EditDefaultIndex = index;
    FillProfileList(index);
    lstProfilesClick();
}

void TKELTSettings::btnProfileDelClick()
{
    int index = SelectedProfileIndex();
    if (index < 0)
        return;
    EditProfiles.Delete(index);
    // Example: with A, B, C, default 2 and current 1, deleting 0 gives default 1 and current 0.
    // Deleting the default makes 0 the default; deleting the current profile makes the default
    // current.
    if (index == EditDefaultIndex)
        EditDefaultIndex = 0;
    else if (index < EditDefaultIndex)
        --EditDefaultIndex;
    if (index == EditCurrentIndex)
        EditCurrentIndex = EditDefaultIndex;
    else if (index < EditCurrentIndex)
        --EditCurrentIndex;
    // The list is never left empty: a default profile takes index 0.
    if (EditProfiles.IsEmpty()) {
        EditProfiles.Add(CreateDefaultProfile());
        index = 0;
    }
    // The same row stays selected, or the last row when the last one was deleted: with 3 profiles,
    // deleting row 2 selects row 1.
    FillProfileList(index < EditProfiles.Count() ? index : EditProfiles.Count() - 1);
    lstProfilesClick();
}

void TKELTSettings::btnBlockPasswordClick()
{
    // Works on the pending hash; BlockPasswordHash is replaced only when the options are accepted.
    TBlockPasswordDialog dialog(EditBlockPasswordHash.toStdString(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    EditBlockPasswordHash = QString::fromStdString(dialog.NewHash());
    lblBlockPassword->setText(QStringLiteral("Se guardará al aceptar."));
}

} // namespace kelt
