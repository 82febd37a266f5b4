#pragma once
// The format buttons and the line edits they act on: the buttons show the
// attributes in effect at the caret of the current line edit and insert the
// markup codes that switch them; the barcode button puts or takes a barcode
// code at the start of the line. Up and Down move along the tab's lines.

#include <QObject>

class QLineEdit;

namespace kelt {

class TMainForm;

class THTLineFormat : public QObject {
    Q_OBJECT
public:
    explicit THTLineFormat(TMainForm& form);

    // The edit's focus and mouse drive the buttons; with keys, also its key
    // releases (the line edits of the two line tabs).
    void Watch(QLineEdit* edit, bool keys);

    void edtHTLineEnter(QLineEdit* edit);
    void edtHTLineExit(QLineEdit* edit);
    void edtHTLineMouseUp();
    void edtHTLineKeyUp(QLineEdit* edit, int key);
    void UpdateFormatButtons();
    void ToggleAttribute(char letter, bool down);
    void btnHTBarcodeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainForm& form_;
};

} // namespace kelt
