#pragma once
// "Impresora": paper handling of the three stations and the cash drawers.

#include "app/tabs/kelt_page.h"

namespace kelt {

class TKELTActionManager;

class TPrinterTab : public TKELTPage {
    Q_OBJECT
public:
    TPrinterTab(TKELTActionManager& actions, QWidget* parent = nullptr);
};

} // namespace kelt
