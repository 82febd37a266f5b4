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

private:
    QString LogosDir() const;

    TMainForm* form_ = nullptr;
};

} // namespace kelt
