/*
 * Sets each direct child widget of a check box's parent, other than the box itself, enabled
 * exactly when the box is checked.
 */
#include "app/tabs/panel_controls.h"

#include <QCheckBox>

namespace kelt {

void EnablePanelControls(QCheckBox* check)
{
    QWidget* panel = check->parentWidget();
    if (!panel)
        return;
    for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control != check)
            control->setEnabled(check->isChecked());
}

} // namespace kelt
