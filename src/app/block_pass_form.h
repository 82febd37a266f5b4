#pragma once
// "BLOQUEAR": asks for the block password before the printer is blocked. It
// closes with OK only for the right password; a wrong one is said and asked
// again. The password is checked against the stored hash, never kept.

#include <functional>
#include <string>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelt {

class TBlockPassForm : public QDialog {
    Q_OBJECT
public:
    explicit TBlockPassForm(QWidget* parent = nullptr);

    // The encoded hash to check against, asked for at each try.
    std::function<std::string()> PasswordHash;

    void BitBtn1Click();
    void FormShow();
    // Enter is "Aceptar", Esc is "Cancelar"; false for other keys.
    bool PwdEdtKeyPress(int key);

    QLineEdit* PwdEdt;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TBlockPassForm* BlockPassForm;

} // namespace kelt
