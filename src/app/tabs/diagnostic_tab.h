#pragma once
// "Diagnóstico": the results of the diagnostic commands above a bar of buttons.

#include "app/tabs/kelt_page.h"

class QTreeWidget;

namespace kelt {

class TKELTActionManager;

class TDiagnosticTab : public TKELTPage {
    Q_OBJECT
public:
    TDiagnosticTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    QTreeWidget* lstDiagResults;
};

} // namespace kelt
