#pragma once
// A tab page of the main window. A page that talks to the printer binds its
// actions to the main window's command helpers once the window is built, and
// hears when it becomes the active page (UpdateActivePage).

#include <QWidget>

namespace kelt {

class TMainForm;

class TKELTPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Installs the execute and update handlers of the page's actions.
    virtual void Bind(TMainForm& form) { (void)form; }
    // The page has just become the active one.
    virtual void PageActivated() {}
};

} // namespace kelt
