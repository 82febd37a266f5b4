#pragma once
// The main window's page control: tabs on as many rows as they need, over a
// stack of pages. It speaks the tab widget's calls, so the pages and the code
// that switches them need not know which one they sit in. A page that does
// not fit scrolls.

#include <QString>
#include <QWidget>

class QStackedWidget;

namespace kelt {

class TKELTTabRows;

class TKELTPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TKELTPageControl(QWidget* parent = nullptr);

    int addTab(QWidget* page, const QString& text);
    int count() const;
    QWidget* widget(int index) const;
    int indexOf(const QWidget* page) const;

    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString& tip);
    bool isTabVisible(int index) const;
    void setTabVisible(int index, bool visible);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QWidget* currentWidget() const;
    void setCurrentWidget(QWidget* page);

    TKELTTabRows* tabBar() const { return bar_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize PagesSizeHint() const;
    int Overlap() const;
    int PaneMargin() const;
    QRect PaneRect() const;
    void Arrange();
    void ShowCurrent(int index);

    TKELTTabRows* bar_;
    QStackedWidget* stack_;
};

} // namespace kelt
