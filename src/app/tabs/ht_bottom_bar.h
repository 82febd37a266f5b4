#pragma once
// The bar shared by the header/trailer and establishment-line tabs: the
// configuration selector and the send, receive and preview buttons. The main
// window moves it to whichever of the two tabs is shown.

#include <QWidget>

class QComboBox;
class QPushButton;

namespace kelt {

class TKELTActionManager;

class THTBottomBar : public QWidget {
    Q_OBJECT
public:
    THTBottomBar(TKELTActionManager& actions, QWidget* parent = nullptr);

    QComboBox* cmbHTConfig;
    QPushButton* btnHTAddCfg;
    QPushButton* btnHTDelCfg;
    QPushButton* btnHTPreview;
};

} // namespace kelt
