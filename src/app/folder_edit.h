#pragma once
// A folder path edit with a browse button that opens the system folder picker
// at the folder shown.

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kelt {

class TFolderEdit : public QWidget {
    Q_OBJECT
public:
    TFolderEdit(const QString& pickerTitle, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void clear() { setText(QString()); }

    QLineEdit* Edit;
    QToolButton* Browse;

signals:
    // Raised by every change of the text, by the user or by the program.
    void textChanged(const QString& text);

private:
    void BrowseClick();

    QString PickerTitle;
};

} // namespace kelt
