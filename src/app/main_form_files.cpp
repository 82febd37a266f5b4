// The main window and the files the workbench writes: the message panel names
// each one as it is written, and a double click there (or its context menu)
// opens the folder it went to, so the technician need not hunt for it.

#include "app/main_form.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/status_bar.h"

namespace kelt {

namespace {

constexpr int kMessagePanel = 0;

} // namespace

void TMainForm::ShowFileWritten(const QString& what, const QString& path)
{
    writtenFile_ = QFileInfo(path).absoluteFilePath();
    writtenText_ = what + QLatin1Char(' ') + QDir::toNativeSeparators(writtenFile_);
    StatusBar1->SetPanelText(kMessagePanel, writtenText_);
}

bool TMainForm::OpenWrittenFileFolder()
{
    if (writtenFile_.isEmpty())
        return false;
    const QString folder = QFileInfo(writtenFile_).absolutePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return true;
    // The panel keeps the path: it is what the technician came for.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KELT"),
                    QStringLiteral("No se pudo abrir la carpeta %1: este escritorio no tiene un programa que abra "
                                   "carpetas (un administrador de archivos).")
                        .arg(QDir::toNativeSeparators(folder)),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("FolderNotOpenedBox"));
    box.setInformativeText(QStringLiteral("El archivo está en:\n%1").arg(QDir::toNativeSeparators(writtenFile_)));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* copy = box.addButton(QStringLiteral("&Copiar la ruta"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("btnCopyWrittenPath"));
    box.exec();
    if (box.clickedButton() == copy)
        QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(writtenFile_));
    return false;
}

bool TMainForm::MessagePanelNamesWrittenFile() const
{
    return !writtenFile_.isEmpty() && StatusBar1->PanelText(kMessagePanel) == writtenText_;
}

void TMainForm::StatusBar1ContextMenu(int panel, const QPoint& globalPos)
{
    if (panel != kMessagePanel || writtenFile_.isEmpty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuWrittenFile"));
    QAction* open = menu.addAction(QStringLiteral("&Abrir la carpeta de %1").arg(QFileInfo(writtenFile_).fileName()));
    open->setObjectName(QStringLiteral("actOpenWrittenFolder"));
    connect(open, &QAction::triggered, this, [this] { OpenWrittenFileFolder(); });
    QAction* copy = menu.addAction(QStringLiteral("&Copiar la ruta del archivo"));
    copy->setObjectName(QStringLiteral("actCopyWrittenPath"));
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(writtenFile_)); });
    menu.exec(globalPos);
}

} // namespace kelt
