/*
 * Builds the modal "About" dialog: a white framed panel shows the program icon and a drawn word
 * mark side by side, above four centred labels filled from the running program's version
 * information, with an OK button below that accepts the dialog. The constructor fixes the dialog's
 * size once, from its finished layout. Each time the dialog is shown, it is moved to the centre of
 * its screen.
 */
#include "app/about_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/app_icons.h"
#include "app/version_info.h"

namespace kelt {

namespace {

QLabel* InfoLabel(const char* name, const QString& key, bool bold, bool italic, QWidget* parent)
{
    auto* label = new QLabel(VersionInfoValue(key), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(bold);
    font.setItalic(italic);
    if (italic)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

// The program's artwork: the printer, from its own 64-pixel drawing (and the
// larger ones on a dense screen), and the product's word mark.
QPixmap PrinterArtwork(qreal devicePixelRatio)
{
    // The size is in logical pixels, so at a ratio of 2 the pixmap covers 128 device pixels.
    return ApplicationIcon().pixmap(QSize(64, 64), devicePixelRatio);
}

QPixmap WordMark()
{
    // An opaque white background, the same colour as the panel it sits on; the text is centred in
    // the whole 160×48 rectangle.
    QPixmap pixmap(160, 48);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(36);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(30, 70, 140));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("KELT"));
    return pixmap;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // A fixed border: a title and a close button, nothing to resize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // The panel gets its own white palette, and autoFillBackground makes it actually paint that
    // window colour.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* pictures = new QHBoxLayout;
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    // The ratio is read once here; the picture is not redrawn if the dialog later moves to a
    // screen with another ratio.
    picture->setPixmap(PrinterArtwork(devicePixelRatioF()));
    auto* mark = new QLabel(panel);
    mark->setObjectName(QStringLiteral("ProgramMark"));
    mark->setPixmap(WordMark());
    pictures->addStretch();
    pictures->addWidget(picture);
    pictures->addWidget(mark);
    pictures->addStretch();
    panelLayout->addLayout(pictures);
    // The first argument is the object name, the second the version key, so Version shows the
    // "FileVersion" value.
    ProductName = InfoLabel("ProductName", QStringLiteral("ProductName"), true, false, panel);
    Version = InfoLabel("Version", QStringLiteral("FileVersion"), true, false, panel);
    CompanyName = InfoLabel("CompanyName", QStringLiteral("CompanyName"), true, false, panel);
    Copyright = InfoLabel("Copyright", QStringLiteral("LegalCopyright"), false, true, panel);
    panelLayout->addWidget(ProductName);
    panelLayout->addWidget(Version);
    panelLayout->addWidget(CompanyName);
    panelLayout->addWidget(Copyright);
    layout->addWidget(panel);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK is pressed by Enter, and accept closes the dialog with an accepted
    // result.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The size hint is taken only after every widget is in place. The width is at least 320 and
    // the height is the hint's, so a 250×300 hint gives 320×300 and a 400×300 hint stays as it is.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // In the middle of the screen, wherever the main window stands.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace kelt
