#pragma once
// "Preferencias": the printer's print preferences.

#include "app/tabs/kelt_page.h"

class QGroupBox;

namespace kelt {

class TKELTActionManager;

class TPrefTab : public TKELTPage {
    Q_OBJECT
public:
    TPrefTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    // The preference check boxes go here.
    QGroupBox* grpboxPref;
};

} // namespace kelt
