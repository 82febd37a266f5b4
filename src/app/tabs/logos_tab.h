#pragma once
// "Logos del usuario": the logo files of the profile and what to do with them.

#include "app/tabs/kelt_page.h"

class QLabel;
class QListWidget;

namespace kelt {

class TKELTActionManager;

class TLogosTab : public TKELTPage {
    Q_OBJECT
public:
    TLogosTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    QListWidget* lstLogosFiles;
    QLabel* imgLogosPreview;
};

} // namespace kelt
