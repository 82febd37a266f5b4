/*
 * Lists the bitmap files of the current profile's logo folder and sends the selected one to the
 * printer. The list is refilled when the page is activated or a listed file has gone. Selecting or
 * clicking an entry loads it into a TLogo and previews the raster the printer would get, with its
 * size. The send action passes the file's path to SendLogo under a progress window that can
 * cancel, and a completed send enables the test action. Binding gives the three actions their
 * handlers, which run procedures through the main form's Steps().
 */
#include "app/tabs/logos_tab.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/progress_window.h"
#include "app/settings.h"
#include "app/status_bar.h"
#include "app/tabs/action_button.h"
#include "control/logo.h"
#include "procedures/logo_procedures.h"
#include "procedures/procedure_cancel.h"

namespace kelt {

namespace {

int HexValue(char c)
{
    // Reads one hex digit of the raster text; only digits and uppercase A-F give their value, e.g.
    // 'C' gives 12.
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

// The picture the printer gets: the component's raster text (eight dots per
// byte down each column, the upper dot in the high bit) drawn dot by dot.
QImage RasterImage(const TLogo& logo)
{
    const std::string raster = logo.GetLogoData();
    const int width = logo.Width();
    // The raster holds two hex characters per byte: a 100-dot-wide logo with 1600 characters has
    // 800 bytes, 8 per column, so the image is 64 dots high.
    const int bytesPerColumn = width > 0 ? static_cast<int>(raster.size() / 2 / static_cast<size_t>(width)) : 0;
    const int height = bytesPerColumn * 8;
    // A logo without width or raster gives an empty image and so an empty preview.
    if (width == 0 || height == 0)
        return {};
    QImage image(width, height, QImage::Format_Mono);
    // Index 0 is white and 1 black, so fill(0) clears to white and each set bit draws a black dot.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int x = 0; x < width; ++x) {
        for (int row = 0; row < bytesPerColumn; ++row) {
            // Columns follow one another in the text, each with its bytes top to bottom: column 2,
            // byte 1 of 8 starts at character 2 * (2 * 8 + 1) = 34.
            const size_t at = 2 * (static_cast<size_t>(x) * bytesPerColumn + row);
            const int byte = HexValue(raster[at]) << 4 | HexValue(raster[at + 1]);
            for (int bit = 0; bit < 8; ++bit)
                if (byte & (0x80 >> bit))
                    image.scanLine(row * 8 + bit)[x / 8] |= static_cast<uchar>(0x80 >> (x % 8));
        }
    }
    return image;
}

} // namespace

QStringList ListFilesWithExtension(const QString& folder, bool withFolder, const QString& extension)
{
    QStringList names;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Unsorted)) {
        const QString name = entry.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The part from the last dot is compared without case, dot included: "LOGO.BMP" matches
        // ".bmp", a name with no dot never does.
        if (dot < 0 || name.mid(dot).toUpper() != extension.toUpper())
            continue;
        // Names come in directory order, unsorted; withFolder chooses between the full path and
        // the bare name.
        names << (withFolder ? dir.filePath(name) : name);
    }
    return names;
}

TLogosTab::TLogosTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabLogos"));
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("Logos :"), this);
    left->addWidget(listLabel);
    lstLogosDisk = new QListWidget(this);
    lstLogosDisk->setObjectName(QStringLiteral("lstLogosDisk"));
    lstLogosDisk->setSortingEnabled(false);
    listLabel->setBuddy(lstLogosDisk);
    left->addWidget(lstLogosDisk, 1);
    auto* resLabel = new QLabel(QStringLiteral("Resolución :"), this);
    left->addWidget(resLabel);
    cmbLogoRes = new QComboBox(this);
    cmbLogoRes->setObjectName(QStringLiteral("cmbLogoRes"));
    cmbLogoRes->addItems({QStringLiteral("180 x 180 dpi"), QStringLiteral("180 x 90 dpi"), QStringLiteral("90 x 180 dpi"),
                          QStringLiteral("90 x 90 dpi"), QStringLiteral("72 x 160 dpi"), QStringLiteral("72 x 80 dpi")});
    cmbLogoRes->setCurrentIndex(0);
    resLabel->setBuddy(cmbLogoRes);
    left->addWidget(cmbLogoRes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ActionButton(actions, QStringLiteral("actLogosSendLogos"), this));
    buttons->addWidget(ActionButton(actions, QStringLiteral("actLogosTestSel"), this));
    buttons->addWidget(ActionButton(actions, QStringLiteral("actLogosTestAll"), this));
    left->addLayout(buttons);
    layout->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    sbxLogo = new QScrollArea(this);
    sbxLogo->setObjectName(QStringLiteral("sbxLogo"));
    sbxLogo->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget hands it to the scroll area, which then owns it.
    Logo = new QLabel;
    Logo->setObjectName(QStringLiteral("Logo"));
    sbxLogo->setWidget(Logo);
    // Not resizable, so the label keeps the picture's size and large logos scroll.
    sbxLogo->setWidgetResizable(false);
    right->addWidget(sbxLogo, 1);
    auto* facts = new QFormLayout;
    lblLogoFileName = new QLabel(this);
    lblLogoFileName->setObjectName(QStringLiteral("lblLogoFileName"));
    lblLogoFileSize = new QLabel(this);
    lblLogoFileSize->setObjectName(QStringLiteral("lblLogoFileSize"));
    lblLogoColorDepth = new QLabel(this);
    lblLogoColorDepth->setObjectName(QStringLiteral("lblLogoColorDepth"));
    facts->addRow(QStringLiteral("Archivo :"), lblLogoFileName);
    facts->addRow(QStringLiteral("Tamaño :"), lblLogoFileSize);
    facts->addRow(QStringLiteral("Color depth :"), lblLogoColorDepth);
    right->addLayout(facts);
    layout->addLayout(right, 3);

    // The arrow keys move the selection as a click does; a click that moved it
    // is shown by that move, a click on the selected entry reads the file again.
    lstLogosDisk->viewport()->installEventFilter(this);
    connect(lstLogosDisk, &QListWidget::itemSelectionChanged, this, [this] { SelectionMoved(); });
    // itemClicked arrives on release, after itemSelectionChanged has shown a newly selected entry;
    // only an entry already selected at the press is read again, so one click never shows a file
    // twice.
    connect(lstLogosDisk, &QListWidget::itemClicked, this, [this](const QListWidgetItem* item) {
        if (item == selectedAtPress_)
            lstLogosDiskClick();
    });
    // Activation always reads the current entry again, even when it was already shown.
    connect(lstLogosDisk, &QListWidget::itemActivated, this, [this] { lstLogosDiskClick(); });
}

bool TLogosTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstLogosDisk->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QList<QListWidgetItem*> selected = lstLogosDisk->selectedItems();
        // Recorded on the press, before the click can change the selection, for the itemClicked
        // check.
        selectedAtPress_ = selected.isEmpty() ? nullptr : selected.front();
    }
    return TKELTPage::eventFilter(watched, event);
}

void TLogosTab::SelectionMoved()
{
    // Not while the list is inside its own event: reading the file may open an
    // error box or refill the list. Several moves before then show once.
    if (showPending_)
        return;
    // Until the queued call runs, further moves return early; the call then shows whatever is
    // selected by that time.
    showPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            showPending_ = false;
            const QList<QListWidgetItem*> selected = lstLogosDisk->selectedItems();
            if (!selected.isEmpty())
                ShowLogoFile(selected.front()->text());
        },
        Qt::QueuedConnection);
}

void TLogosTab::Bind(TMainForm& form)
{
    form_ = &form;
    TKELTActionManager& actions = *form.ActionManager1;
    // Only the test-selected action gets an update handler; the test-all action runs DeleteLogo.
    actions.SetExecute(QStringLiteral("actLogosSendLogos"), [this] { actLogosSendLogosExecute(); });
    actions.SetExecute(QStringLiteral("actLogosTestSel"), [this] { actLogosTestSelExecute(); });
    actions.SetUpdate(QStringLiteral("actLogosTestSel"), [this](QAction& action) { actLogosTestUpdate(action); });
    actions.SetExecute(QStringLiteral("actLogosTestAll"), [this] { actLogosTestAllExecute(); });
}

void TLogosTab::PageActivated()
{
    RefreshLogoFiles();
}

QString TLogosTab::LogosDir() const
{
    // Empty until Bind has stored the form.
    return form_ ? form_->Settings->CurrentProfile().LogosDir : QString();
}

void TLogosTab::RefreshLogoFiles()
{
    // Cleared first: clear() deletes the items, and a stale pointer could equal a new item's
    // address and pass the click check.
    selectedAtPress_ = nullptr;
    lstLogosDisk->clear();
    lstLogosDisk->addItems(ListFilesWithExtension(LogosDir(), false, QStringLiteral(".bmp")));
}

void TLogosTab::lstLogosDiskClick()
{
    if (const QListWidgetItem* item = lstLogosDisk->currentItem())
        ShowLogoFile(item->text());
}

void TLogosTab::ShowLogoFile(const QString& name)
{
    const QString path = QDir(LogosDir()).filePath(name);
    // A file removed since the list was filled is not shown; the list is read again instead.
    if (!QFileInfo(path).isFile()) {
        RefreshLogoFiles();
        return;
    }
    TLogo logo;
    try {
        logo.LoadFromFile(QFile::encodeName(path).toStdString());
    } catch (const std::exception& e) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("KELT"),
                        QStringLiteral("No se pudo leer el bitmap: %1").arg(QString::fromUtf8(e.what())),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("ErrorBox"));
        // Modal; the previous preview and labels stay as they were.
        box.exec();
        return;
    }
    Logo->setPixmap(QPixmap::fromImage(RasterImage(logo)));
    Logo->adjustSize();
    lblLogoFileName->setText(name);
    // Width and height come from the component, not from the raster image.
    lblLogoFileSize->setText(QStringLiteral("%1 x %2 dots").arg(logo.Width()).arg(logo.Height()));
    // What is shown is the one-bit raster the printer gets, whatever the file held.
    lblLogoColorDepth->setText(QStringLiteral("1 bit - mono"));
}

void TLogosTab::actLogosSendLogosExecute()
{
    const QListWidgetItem* item = lstLogosDisk->currentItem();
    // An unselected current item sends nothing.
    if (!item || !item->isSelected())
        return;
    const QString path = QDir(LogosDir()).filePath(item->text());
    if (!QFileInfo(path).isFile()) {
        RefreshLogoFiles();
        return;
    }
    TProcedureCancel cancel;
    TProgressWindow progress(QStringLiteral("Envío de logo"),
                             QStringLiteral("Enviando \"%1\" a la impresora fiscal.").arg(item->text()), this);
    progress.setObjectName(QStringLiteral("LogoProgress"));
    // The window's cancel only raises a request on cancel, which SendLogo gets by pointer; both
    // live on the stack until the call returns.
    progress.OnCancel = [&cancel] { cancel.Request(); };
    progress.show();
    const TLogoOutcome outcome =
        SendLogo(form_->Steps(), QFile::encodeName(path).toStdString(), static_cast<TLogoQlty>(cmbLogoRes->currentIndex()),
                 &cancel, [&progress](int block, int blocks) { progress.SetProgress(block, blocks, QStringLiteral("Bloque")); });
    progress.hide();
    // LogoSent, set only here, enables the test-selected action through actLogosTestUpdate; any
    // other outcome writes the cancel message in status panel 0.
    if (outcome == TLogoOutcome::Sent)
        form_->LogoSent = true;
    else
        form_->StatusBar1->SetPanelText(0, QStringLiteral("Envío del logo cancelado"));
}

void TLogosTab::actLogosTestSelExecute()
{
    PrintLogoTest(form_->Steps());
}

void TLogosTab::actLogosTestUpdate(QAction& action)
{
    action.setEnabled(form_->LogoSent);
}

void TLogosTab::actLogosTestAllExecute()
{
    DeleteLogo(form_->Steps());
}

} // namespace kelt
