/*
 * Pairs a line edit with a browse button. Typing or setText raises textChanged through the
 * forwarded signal. The button opens a folder picker that starts at the current text and writes
 * back only a folder the user chose.
 */
#include "app/folder_edit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace kelt {

TFolderEdit::TFolderEdit(const QString& pickerTitle, QWidget* parent)
    : QWidget(parent), Edit(new QLineEdit(this)), Browse(new QToolButton(this)), PickerTitle(pickerTitle)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Edit, 1);
    layout->addWidget(Browse);
    Browse->setText(QStringLiteral("..."));
    // The button never takes focus, so clicking it leaves the caret in the edit.
    Browse->setFocusPolicy(Qt::NoFocus);
    connect(Edit, &QLineEdit::textChanged, this, &TFolderEdit::textChanged);
    connect(Browse, &QToolButton::clicked, this, &TFolderEdit::BrowseClick);
}

QString TFolderEdit::text() const
{
    return Edit->text();
}

// A long path shows from its start, where it says which disk and home it is on.
void TFolderEdit::setText(const QString& text)
{
    Edit->setText(text);
    Edit->setCursorPosition(0);
}

void TFolderEdit::BrowseClick()
{
    // An empty result means the picker was cancelled, and the shown text stays as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, PickerTitle, Edit->text());
    if (!folder.isEmpty())
        setText(folder);
}

} // namespace kelt
