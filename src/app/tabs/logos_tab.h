#pragma once
// "Logos del usuario": the bitmap files of the profile's logos folder, each
// shown exactly as the printer will print it, sent to the printer at a chosen
// resolution, tried on a document, deleted from the printer.

#include <QStringList>

#include "app/tabs/kelt_page.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QScrollArea;

namespace kelt {

class TKELTActionManager;

// The plain files of folder whose extension (from the last ".") is extension
// in any case, in the order the file system gives them; bare names, or with
// withFolder the folder joined in front.
QStringList ListFilesWithExtension(const QString& folder, bool withFolder, const QString& extension);

class TLogosTab : public TKELTPage {
    Q_OBJECT
public:
    TLogosTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;
    void PageActivated() override;

    void RefreshLogoFiles();
    // The clicked entry, that is the current one.
    void lstLogosDiskClick();
    void actLogosSendLogosExecute();
    void actLogosTestSelExecute();
    void actLogosTestUpdate(QAction& action);
    void actLogosTestAllExecute();

    QListWidget* lstLogosDisk;
    QComboBox* cmbLogoRes;
    QScrollArea* sbxLogo;
    QLabel* Logo;
    QLabel* lblLogoFileName;
    QLabel* lblLogoFileSize;
    QLabel* lblLogoColorDepth;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString LogosDir() const;
    // Preview and labels for the entry of that name.
    void ShowLogoFile(const QString& name);
    // After the selection moved, by mouse or keyboard: shows the selected entry
    // once the event that moved it is over.
    void SelectionMoved();

    TMainForm* form_ = nullptr;
    // The entry selected when the mouse button went down on the list.
    const QListWidgetItem* selectedAtPress_ = nullptr;
    bool showPending_ = false;
};

} // namespace kelt
