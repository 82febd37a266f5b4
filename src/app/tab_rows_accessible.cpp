/*
 * Gives screen readers a tree for TKELTTabRows. The factory answers for that class with a list
 * interface over the bar, whose children are per-tab interfaces made on first request and cached
 * by tab index. Each tab interface reads its caption, tool tip, place and selection live from the
 * bar. Its press action selects the tab. The accessibility registry owns the tab interfaces; the
 * list interface removes the ones it registered when it is destroyed.
 */
#include "app/tab_rows_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include "app/tab_rows.h"

namespace kelt {

namespace {

// Accelerator marks are for the eye, not for the ear.
QString Spoken(QString text)
{
    // A doubled ampersand stands for a literal one: it is parked as a placeholder character, the
    // single marks are dropped, then the placeholder comes back as one '&', so "Save && E&xit" is
    // read as "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

class TTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The bar is held through a guarded pointer, so isValid turns false once the bar is destroyed,
    // and the text, rect, state and action calls then return empty results or do nothing.
    TTabAccessible(TKELTTabRows* bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return Spoken(bar_->tabText(index_));
        case QAccessible::Description:
            return bar_->tabToolTip(index_);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid() || !bar_->isTabVisible(index_))
            return {};
        // Tab rectangles are in the bar's coordinates; assistive tools work in screen coordinates,
        // hence the mapping of the corner.
        const QRect r = bar_->tabRect(index_);
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = bar_->currentIndex() == index_;
        // Only the current tab reports focus, and only while the bar itself holds keyboard focus.
        s.focused = s.selected && bar_->hasFocus();
        s.invisible = !bar_->isTabVisible(index_) || !bar_->isVisible();
        s.disabled = !bar_->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Pressing a hidden tab, or any tab of a disabled bar, does nothing.
        if (name == pressAction() && isValid() && bar_->isTabVisible(index_) && bar_->isEnabled())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TKELTTabRows> bar_;
    int index_;
};

class TTabRowsAccessible : public QAccessibleWidget {
public:
    explicit TTabRowsAccessible(TKELTTabRows* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TTabRowsAccessible() override
    {
        // The registry owns the tab interfaces; only the ones this list created are removed, by
        // the ids kept for them.
        for (QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= Bar()->count())
            return nullptr;
        // Interfaces are made on first request and cached by tab index, so repeated queries for
        // one tab return the same object and id.
        if (const auto found = children_.constFind(index); found != children_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* tab = new TTabAccessible(Bar(), index);  // the registry owns it
        children_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = children_.cbegin(); it != children_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The screen point is turned into bar coordinates; a point off every tab gives no child.
        const int index = Bar()->tabAt(Bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }

private:
    TKELTTabRows* Bar() const { return static_cast<TKELTTabRows*>(widget()); }

    // Mutable because the const child() fills this cache.
    mutable QHash<int, QAccessible::Id> children_;
};

} // namespace

QAccessibleInterface* TabRowsAccessibleFactory(const QString& className, QObject* object)
{
    // Answers only for a widget whose class name is exactly TKELTTabRows; returning null leaves
    // every other object to other factories or Qt's defaults.
    if (className == QLatin1String(TKELTTabRows::staticMetaObject.className()) && object && object->isWidgetType())
        return new TTabRowsAccessible(static_cast<TKELTTabRows*>(object));
    return nullptr;
}

} // namespace kelt
