#pragma once
// The bar shared by the header/trailer and establishment-line tabs: the
// configuration selector and the send, receive and preview buttons. The main
// window moves it to whichever of the two tabs is shown. It keeps the line
// edits of both tabs and the current profile's configurations in step.

#include <QWidget>

#include <vector>

#include "procedures/line_procedures.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelt {

class TKELTActionManager;
class TKELTHTConfig;
class TMainForm;

class THTBottomBar : public QWidget {
    Q_OBJECT
public:
    THTBottomBar(TKELTActionManager& actions, QWidget* parent = nullptr);

    // Installs the handlers and lists the current profile's configurations.
    void Bind(TMainForm& form);

    void RefreshHTConfigs(bool refill);
    void cmbHTConfigChange();
    void btnHTAddCfgClick();
    void btnHTDelCfgClick();
    void edtHTLineClick();
    void AddHTConfig(const QString& name);
    void StoreEditsIntoConfig(TKELTHTConfig& config);
    void actHTSendAllExecute();
    void actHTSendAllUpdate(QAction& action);
    void actHTGetAllExecute();
    void actHTGetAllUpdate(QAction& action);

    // The selected configuration's index in the list; -1 when the text in
    // the list names none (the user is typing a new name).
    int SelectedIndex() const;
    // Null when none is selected.
    TKELTHTConfig* SelectedConfig() const;
    // Edit k of the thirty: header, trailer, then establishment lines.
    QLineEdit* LineEdit(int index) const;

    QComboBox* cmbHTConfig;
    QPushButton* btnHTAddCfg;
    QPushButton* btnHTDelCfg;
    QPushButton* btnHTPreview;

private:
    void Select(int index);
    // The line groups the page in view sends and receives: the checked ones
    // on the header/trailer tab, the establishment lines on theirs.
    std::vector<TLineGroup> PageGroups() const;
    // "+" for a new name, "-" for a selected configuration other than "Vacio".
    void EnableConfigButtons();

    TMainForm* form_ = nullptr;
};

} // namespace kelt
