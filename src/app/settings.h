#pragma once
// The workbench's general options and profiles, kept in Settings.xml, and the
// options dialog "Opciones" in which the user edits them.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "app/block_password.h"
#include "app/profiles.h"
#include "app/settings_error.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kelt {

class TFolderEdit;

class TKELTSettings : public QDialog {
    Q_OBJECT
public:
    explicit TKELTSettings(QWidget* parent = nullptr);
    ~TKELTSettings() override;

    // Settings.xml beside the executable when one is there (a portable
    // installation), else $XDG_CONFIG_HOME/kelt/Settings.xml.
    static QString DefaultSettingsPath();
    static QString SettingsPathFor(const QString& executableDir, const QString& configHome);

    // Defaults, then the file when it exists, at least one profile, the default
    // profile made current. Throws ESettingsError when the file cannot be read;
    // the settings then refuse to save, so the file is never overwritten.
    void InitSettings(const QString& path);
    // Appends the profiles of the file; throws ESettingsError.
    void LoadSettings();
    // Writes the whole file through a temporary file and a rename.
    SettingsResult SaveSettings();
    // For the main window's close: the current profile becomes the default when
    // LastProfileAsDefault is set, and the settings are saved in any case.
    SettingsResult SaveOnExit();

    // Ask for it anew each time: ExecuteOptions replaces every profile object.
    TKELTProfile& CurrentProfile() { return Profiles[CurrentIndex]; }
    // Out of range selects the default profile; the profile's folders are created.
    void SelectProfile(int index);
    // Names of all profiles, in order, without marks.
    QStringList ProfileNames() const;

    // Runs "Opciones" modally; QDialog::Accepted means the settings changed and
    // a save was attempted, whose outcome lands in saveResult.
    int ExecuteOptions(SettingsResult* saveResult = nullptr);
    // The halves of ExecuteOptions around the modal loop.
    void BeginOptions();
    int EndOptions(int result, SettingsResult* saveResult = nullptr);

    static void CopyProfiles(const TKELTProfiles& from, TKELTProfiles& to);
    QString ProfileCaption(int index) const;
    void FillProfileList(int index);
    void AddEditProfile(std::unique_ptr<TKELTProfile> profile);
    // Index of the selected entry of lstProfiles, -1 when none.
    int SelectedProfileIndex() const;

    // Handlers of the dialog.
    void lstProfilesClick();
    void ProfileChange(QObject* sender);
    void btnProfileAddClick();
    void btnProfileDelClick();
    void btnProfileCopyClick();
    void btnProfileDefaultClick();
    void btnBlockPasswordClick();

    bool LastProfileAsDefault = true;
    bool PrintFiscalCharsDoc = true;
    bool PrintLogoInDocs = true;
    bool AddSerNumToAuditFiles = true;
    bool AddPOSNumToAuditFiles = true;
    // The block password's encoded hash (block_password.h).
    QString BlockPasswordHash = QLatin1String(kDefaultBlockPasswordHash);
    QString SettingsFile;

    TKELTProfiles Profiles;
    int CurrentIndex = 0;
    int DefaultIndex = 0;

    TKELTProfiles EditProfiles;
    int EditCurrentIndex = 0;
    int EditDefaultIndex = 0;
    QString EditBlockPasswordHash;
    bool Updating = false;

    // Page "General".
    QCheckBox* chkLastProfileDefault;
    QCheckBox* chkPrintFiscalCharsDoc;
    QCheckBox* chkPrintLogoInDocs;          // not shown
    QCheckBox* chkAddSerNumToAuditFiles;    // not shown
    QCheckBox* chkAddPOSNumToAuditFiles;    // not shown
    QPushButton* btnBlockPassword;
    QLabel* lblBlockPassword;
    // Page "Perfiles".
    QListWidget* lstProfiles;
    QPushButton* btnProfileAdd;
    QPushButton* btnProfileDel;
    QPushButton* btnProfileCopy;
    QPushButton* btnProfileDefault;
    QLineEdit* edtProfileName;
    TFolderEdit* edtProfileDir;
    TFolderEdit* edtProfileDiagDir;
    TFolderEdit* edtProfileLogosDir;
    TFolderEdit* edtProfileAuditsDir;       // not shown
    // Page selector and bottom bar.
    QPushButton* btnPageGeneral;
    QPushButton* btnPageProfiles;
    QStackedWidget* Pages;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void BuildForm();
    void SetFolderEdits(const QString& base, const QString& diag, const QString& logos, const QString& audits);

    // Set when reading the file failed: saving would overwrite what the user has.
    bool LoadFailed = false;
};

} // namespace kelt
