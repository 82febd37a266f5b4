/*
 * Banner tool bar telling the technician that the printer's port was lost or came back. ShowGone
 * shows a warning icon and no button, ShowBack shows an information icon with the reopen button,
 * and each sets its own background. Clear only hides the bar. Pressing the button is passed on as
 * ReopenClicked and leaves the bar as it is. The message sits in a label that shortens itself to
 * the bar's width, while MessageText returns the whole text, kept as the label's tool tip.
 */
#include "app/disconnect_bar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace kelt {

// One line that never widens the window: a long device name is shortened in
// the middle, and the whole text is the tool tip.
class TDisconnectBar::TElidedLabel : public QLabel {
public:
    // With the horizontal size policy ignored, the label's text width never sets the bar's width;
    // the layout gives the label whatever space is left.
    TElidedLabel() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }

    void SetFullText(const QString& text)
    {
        full_ = text;
        setToolTip(text);
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    // The text is recomputed from full_ on every text change and resize, so widening the window
    // brings back the parts that were cut. max(0, ...) keeps a collapsed label from passing a
    // negative width.
    void Elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, contentsRect().width()))); }

    QString full_;
};

TDisconnectBar::TDisconnectBar(QWidget* parent)
    : QToolBar(parent), icon_(new QLabel), message_(new TElidedLabel), reopen_(new QPushButton)
{
    setObjectName(QStringLiteral("DisconnectBar"));
    setMovable(false);
    setFloatable(false);
    // Not one of the window's tool bars the technician switches on and off.
    toggleViewAction()->setVisible(false);
    message_->setObjectName(QStringLiteral("lblDisconnected"));
    reopen_->setObjectName(QStringLiteral("btnReopenPort"));
    reopen_->setText(QStringLiteral("&Reabrir puerto"));

    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(icon_);
    layout->addWidget(message_, 1);
    layout->addWidget(reopen_);
    addWidget(strip);

    connect(reopen_, &QPushButton::clicked, this, &TDisconnectBar::ReopenClicked);
    // The bar starts hidden until one of the Show methods is called.
    hide();
}

void TDisconnectBar::Paint(const QString& colour)
{
    setStyleSheet(QStringLiteral("QToolBar#DisconnectBar { background: %1; border: none; }").arg(colour));
}

void TDisconnectBar::ShowGone(const QString& device)
{
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    message_->SetFullText(QStringLiteral("Impresora desconectada: %1").arg(device));
    // There is no reopen button while the device is gone; ShowBack shows it again.
    reopen_->hide();
    Paint(QStringLiteral("#f6d2cc"));
    show();
}

void TDisconnectBar::ShowBack(const QString& device)
{
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    message_->SetFullText(
        QStringLiteral("La impresora volvió a conectarse: %1").arg(device));
    reopen_->show();
    Paint(QStringLiteral("#d8ecd0"));
    show();
}

QString TDisconnectBar::MessageText() const
{
    // The tool tip holds the full text, while the label itself may show a shortened one.
    return message_->toolTip();
}

void TDisconnectBar::Clear()
{
    // Clear only hides the bar: the last text, icon and background stay until the next Show call
    // replaces them.
    hide();
}

} // namespace kelt
