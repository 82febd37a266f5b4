#pragma once
// "Diagnóstico": the results of the diagnostic commands above a bar of buttons.

#include <QWidget>

class QTreeWidget;

namespace kelt {

class TKELTActionManager;

class TDiagnosticTab : public QWidget {
    Q_OBJECT
public:
    TDiagnosticTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    QTreeWidget* lstDiagResults;
};

} // namespace kelt
