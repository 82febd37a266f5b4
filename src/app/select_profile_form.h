#pragma once
// The borderless popup, opened from the status bar, in which the user picks
// the current profile.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QStringList>

class QKeyEvent;
class QListWidget;

namespace kelt {

class TKELTSettings;

class TSelProfileForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 150;

    explicit TSelProfileForm(QWidget* parent = nullptr);

    // 15 pixels per profile, at least 50 and at most 150.
    static int PopupHeight(int profileCount);
    // Just above the status bar, over the start of its profile panel.
    // mainWindow is the main window's geometry in screen coordinates.
    static QPoint PopupTopLeft(const QRect& mainWindow, int statusBarHeight, int firstPanelWidth, int popupHeight);

    // Sizes, places and fills the popup with the names, none selected.
    void Prepare(const QStringList& names, const QRect& mainWindow, int statusBarHeight, int firstPanelWidth);
    // The selected entry, -1 when none.
    int SelectedIndex() const;
    // The whole action: prepare, show modally and, on OK, select the profile
    // (none selected selects the default one). Returns the modal result; on
    // QDialog::Accepted the caller refreshes its active tab and status bar.
    int Execute(TKELTSettings& settings, const QRect& mainWindow, int statusBarHeight, int firstPanelWidth);

    void ListBox1DblClick();
    // True when the key was handled.
    bool ListBox1KeyPress(QKeyEvent* event);

    QListWidget* ListBox1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kelt
