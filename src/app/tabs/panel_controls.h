#pragma once
// A group check box that switches the controls of its panel on and off.

class QCheckBox;

namespace kelt {

// Every other control on the check box's panel follows the box; the box
// itself stays enabled.
void EnablePanelControls(QCheckBox* check);

} // namespace kelt
