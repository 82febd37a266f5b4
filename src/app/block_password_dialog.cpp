/*
 * Changes the block password. btnOKClick first checks the current password against the hash given
 * to the constructor. It then requires a non-empty new password typed the same twice, and only
 * then hashes it into newHash_ and accepts. Each refusal goes through Refuse, which shows the
 * reason in red, empties the field at fault and puts the cursor there. newHash_ is assigned only
 * on the path that accepts, so NewHash() stays empty after a cancel, a refusal or a failed
 * hashing.
 */
#include "app/block_password_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/block_password.h"

namespace kelt {

namespace {

// Shows the wait cursor for its scope. The destructor restores the cursor even when the hashing
// throws, before the catch block runs.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QLineEdit* PasswordEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(180);
    return edit;
}

} // namespace

TBlockPasswordDialog::TBlockPasswordDialog(std::string currentHash, QWidget* parent)
    : QDialog(parent), currentHash_(std::move(currentHash))
{
    setObjectName(QStringLiteral("BlockPasswordDialog"));
    setWindowTitle(QStringLiteral("Contraseña de bloqueo"));
    edtOldPassword = PasswordEdit("edtOldPassword", this);
    edtNewPassword = PasswordEdit("edtNewPassword", this);
    edtRepeatPassword = PasswordEdit("edtRepeatPassword", this);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    btnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    // OK is the default button, so Enter in any of the fields presses it.
    btnOK->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Contraseña actual :"), edtOldPassword);
    form->addRow(QStringLiteral("Contraseña nueva :"), edtNewPassword);
    form->addRow(QStringLiteral("Repetir contraseña nueva :"), edtRepeatPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblProblem);
    layout->addLayout(buttons);
    // The dialog resizes to fit its contents, so a long problem text in lblProblem widens it
    // rather than being cut off.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &TBlockPasswordDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBlockPasswordDialog::Refuse(const QString& text, QLineEdit* again)
{
    lblProblem->setText(text);
    again->clear();
    again->setFocus();
}

void TBlockPasswordDialog::btnOKClick()
{
    bool right = false;
    {
        const TWaitCursor wait;
        // The scoped block returns the normal cursor before any refusal message is shown.
        right = VerifyBlockPassword(currentHash_, edtOldPassword->text().toStdString());
    }
    if (!right)
        return Refuse(IsBlockPasswordHash(currentHash_) ? QStringLiteral("La contraseña actual no es correcta.")
                                                         : QString::fromUtf8(kDamagedBlockPasswordText),
                      edtOldPassword);
    if (edtNewPassword->text().isEmpty())
        return Refuse(QStringLiteral("La contraseña nueva no puede quedar vacía."), edtNewPassword);
    // The two new passwords are compared before hashing, so a mismatch costs no hashing time.
    if (edtNewPassword->text() != edtRepeatPassword->text())
        return Refuse(QStringLiteral("Las dos contraseñas nuevas no coinciden."), edtRepeatPassword);
    try {
        const TWaitCursor wait;
        // Reached only when all checks passed. On an exception, newHash_ keeps its old value and
        // the dialog stays open showing the error text.
        newHash_ = HashBlockPassword(edtNewPassword->text().toStdString());
    } catch (const std::exception& e) {
        lblProblem->setText(QString::fromUtf8(e.what()));
        return;
    }
    // The plain passwords are cleared from the fields before closing; only the hash is kept.
    for (QLineEdit* edit : {edtOldPassword, edtNewPassword, edtRepeatPassword})
        edit->clear();
    accept();
}

} // namespace kelt
