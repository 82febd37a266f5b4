#pragma once
// "Configuración": the printer's date and time and its line speed.

#include "app/tabs/kelt_page.h"

class QDateEdit;
class QLabel;
class QTimeEdit;

namespace kelt {

class TKELTActionManager;

class TConfigTab : public TKELTPage {
    Q_OBJECT
public:
    TConfigTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    QLabel* lblCfgFPDateTime;
    QDateEdit* edtCfgDateToSend;
    QTimeEdit* edtCfgTimeToSend;
};

} // namespace kelt
