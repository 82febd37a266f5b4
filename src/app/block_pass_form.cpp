/*
 * Modal password prompt shown before blocking. BitBtn1Click checks the typed text against the hash
 * from PasswordHash, or against the built-in default hash when that callback is unset, and accepts
 * only on a match. On failure it tells a wrong password apart from a stored hash that is not a
 * valid one, then clears the field for another try. Enter and Esc reach the two buttons through
 * keyPressEvent, and focus returns to the field each time the dialog is shown.
 */
#include "app/block_pass_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/block_password.h"

namespace kelt {

// Starts null; nothing here assigns it.
TBlockPassForm* BlockPassForm = nullptr;

TBlockPassForm::TBlockPassForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BlockPassForm"));
    setWindowTitle(QStringLiteral("BLOQUEAR"));
    // Custom window hints with only the title hint ask for a title bar without the usual close and
    // other buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    PwdEdt = new QLineEdit(this);
    PwdEdt->setObjectName(QStringLiteral("PwdEdt"));
    PwdEdt->setEchoMode(QLineEdit::Password);
    PwdEdt->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    BitBtn1 = new QPushButton(QStringLiteral("Aceptar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Neither button is auto-default, so a focused button does not take Enter; keyPressEvent
    // decides what Enter does.
    for (QPushButton* button : {BitBtn1, BitBtn2})
        button->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Ingrese contraseña : "), this));
    row->addWidget(PwdEdt, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // The size is fixed at no less than 239 by 93, and larger when the layout's size hint asks for
    // more.
    setFixedSize(std::max(239, sizeHint().width()), std::max(93, sizeHint().height()));

    connect(BitBtn1, &QPushButton::clicked, this, &TBlockPassForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TBlockPassForm::BitBtn1Click()
{
    // The hash is read at each try, so a hash changed while the dialog is open is used at the next
    // click.
    const std::string hash = PasswordHash ? PasswordHash() : std::string(kDefaultBlockPasswordHash);
    // Checking the slow hash holds up the event loop for a moment, and the wait cursor shows it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Verifying throws nothing.
    const bool right = VerifyBlockPassword(hash, PwdEdt->text().toStdString());
    QApplication::restoreOverrideCursor();
    if (right) {
        // The typed password is cleared before closing, so it is gone if the dialog is shown
        // again.
        PwdEdt->clear();
        accept();
        return;
    }
    // A damaged setting matches no password: saying the password is wrong
    // would send the technician round in circles.
    const bool damaged = !IsBlockPasswordHash(hash);
    const QString text = damaged ? QString::fromUtf8(kDamagedBlockPasswordText)
                                 : QStringLiteral("Contraseña incorrecta.\nIntente nuevamente.");
    QMessageBox box(damaged ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("KELT"), text,
                    QMessageBox::Ok, this);
    // Separate object names let each of the two boxes be found by name.
    box.setObjectName(damaged ? QStringLiteral("DamagedPasswordBox") : QStringLiteral("WrongPasswordBox"));
    box.exec();
    PwdEdt->clear();
    PwdEdt->setFocus();
}

void TBlockPassForm::FormShow()
{
    PwdEdt->setFocus();
}

bool TBlockPassForm::PwdEdtKeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Going through click() runs the same slots as a mouse press, so Enter checks the password
        // and Esc rejects.
        BitBtn1->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        BitBtn2->click();
        return true;
    }
    return false;
}

void TBlockPassForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TBlockPassForm::keyPressEvent(QKeyEvent* event)
{
    // Keys other than Enter and Esc get the dialog's usual handling.
    if (!PwdEdtKeyPress(event->key()))
        QDialog::keyPressEvent(event);
}

} // namespace kelt
