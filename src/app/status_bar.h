#pragma once
// The main window's status bar: three panels side by side. Panel 0 is plain
// text; the owner draws the others. It remembers nothing about the mouse
// beyond telling its owner where it moved and when it was double-clicked.

#include <array>
#include <functional>

#include <QStatusBar>
#include <QString>

namespace kelt {

class TKELTStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 3;

    explicit TKELTStatusBar(QWidget* parent = nullptr);

    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    // The panel's rectangle in the bar's coordinates.
    QRect PanelRect(int index) const;

    std::function<void(QPainter& painter, int panel, const QRect& rect)> OnDrawPanel;
    std::function<void(int x)> OnMouseMove;
    std::function<void()> OnDblClick;
    // The tool tip of a panel, asked for when the mouse rests on it; empty: none.
    // A plain panel whose text does not fit shows its whole text instead.
    std::function<QString(int panel)> OnPanelHint;
    // A right click (or the menu key) on a panel.
    std::function<void(int panel, const QPoint& globalPos)> OnContextMenu;
    // The panel at x, or -1.
    int PanelAt(int x) const;
    // A plain panel's text as drawn: cut in the middle with "…" where it does not fit.
    QString ShownPanelText(int index) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Where a plain panel's text goes.
    QRect TextRect(int index) const;

    struct Panel {
        QString text;
        int width = 150;
        bool ownerDrawn = false;
    };
    std::array<Panel, PanelCount> panels_;
};

} // namespace kelt
