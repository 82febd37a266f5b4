#pragma once
// "Impresora": paper handling of the three stations and the cash drawers.

#include <QWidget>

namespace kelt {

class TKELTActionManager;

class TPrinterTab : public QWidget {
    Q_OBJECT
public:
    TPrinterTab(TKELTActionManager& actions, QWidget* parent = nullptr);
};

} // namespace kelt
