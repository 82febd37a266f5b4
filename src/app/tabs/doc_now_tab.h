#pragma once
// "Documento en progreso": the state of the document open in the printer.

#include "app/tabs/kelt_page.h"

class QLabel;

namespace kelt {

class TKELTActionManager;

class TDocNowTab : public TKELTPage {
    Q_OBJECT
public:
    TDocNowTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    QLabel* lblDocNowType;
};

} // namespace kelt
