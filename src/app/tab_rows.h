#pragma once
// A tab bar that wraps its tabs onto as many rows as the width needs, so every
// tab stays in sight instead of hiding behind scroll arrows.

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QStyleOptionTab;

namespace kelt {

class TKELTTabRows : public QWidget {
    Q_OBJECT
public:
    explicit TKELTTabRows(QWidget* parent = nullptr);

    int addTab(const QString& text);
    int count() const { return static_cast<int>(tabs_.size()); }

    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString& tip);
    bool isTabVisible(int index) const;
    void setTabVisible(int index, bool visible);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);

    // Where the tab lies in this widget; empty while it is hidden.
    QRect tabRect(int index) const;
    int tabAt(const QPoint& pos) const;
    int rowCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Tab {
        QString text;
        QString toolTip;
        bool visible = true;
        QRect rect;
        int row = -1;
    };
    struct Placement {
        QList<QRect> rects; // one per tab, empty for hidden ones
        QList<int> rows;    // the row of each tab, -1 for hidden ones
        int rowCount = 0;
        int height = 0;
    };

    bool ValidIndex(int index) const { return index >= 0 && index < count(); }
    QSize TabSize(int index) const;
    int RowHeight() const;
    Placement Place(int width) const;
    void Relayout();
    int NextVisible(int from, int step) const;
    void InitTabOption(QStyleOptionTab& option, int index) const;

    QList<Tab> tabs_;
    int current_ = -1;
    int hovered_ = -1;
    int rowCount_ = 0;
};

} // namespace kelt
