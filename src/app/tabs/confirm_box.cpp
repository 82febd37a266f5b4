/*
 * Builds and runs a modal OK/Cancel dialog with the style's warning icon beside a label that never
 * wraps, and returns true only when OK closed it.
 */
#include "app/tabs/confirm_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kelt {

bool ConfirmColumns(QWidget* parent, const QString& objectName, const QString& title, const QString& text)
{
    QDialog dialog(parent);
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    auto* icon = new QLabel(&dialog);
    const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    // The icon is sized by the style's message-box metric, so it matches a stock warning.
    icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &dialog).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(text, &dialog);
    label->setObjectName(QStringLiteral("lblConfirmText"));
    // Plain text, so the text is never taken as rich text and shows exactly as given.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // An irreversible step: Enter alone does not confirm it.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(8);
    row->addWidget(label, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Fixed size: the dialog grows to the label's full width instead of squeezing and wrapping it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kelt
