#pragma once
// Changing the block password from the options dialog: the current password
// first, then the new one twice. What comes out is the new password's hash.

#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelt {

class TBlockPasswordDialog : public QDialog {
    Q_OBJECT
public:
    TBlockPasswordDialog(std::string currentHash, QWidget* parent = nullptr);

    // The hash of the new password once the dialog closed with OK.
    const std::string& NewHash() const { return newHash_; }

    void btnOKClick();

    QLineEdit* edtOldPassword;
    QLineEdit* edtNewPassword;
    QLineEdit* edtRepeatPassword;
    QLabel* lblProblem;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void Refuse(const QString& text, QLineEdit* again);

    std::string currentHash_;
    std::string newHash_;
};

} // namespace kelt
