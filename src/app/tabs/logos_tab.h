#pragma once
// "Logos del usuario": the logo files of the profile and what to do with them.

#include <QWidget>

class QLabel;
class QListWidget;

namespace kelt {

class TKELTActionManager;

class TLogosTab : public QWidget {
    Q_OBJECT
public:
    TLogosTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    QListWidget* lstLogosFiles;
    QLabel* imgLogosPreview;
};

} // namespace kelt
