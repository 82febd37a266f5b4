/*
 * Builds the main window, and lets a settings file that fails to load be moved aside so the
 * program can start again. CreateMainForm loops: each pass constructs TMainForm, and an
 * ESettingsError leads to a free name from DamagedSettingsPath, the choice from
 * AskAboutDamagedSettings, a rename in the same folder, and another pass. The movedAside flag
 * allows one rename per call, so a second ESettingsError is rethrown to the caller. Null comes
 * back when the user quits or the rename fails.
 */
#include "app/start_up.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "app/main_form.h"
#include "app/settings.h"
#include "app/settings_error.h"

namespace kelt {

namespace {

// The dialog's two outcomes: only a click on the keep button counts as KeepAndStart, anything else
// as Quit.
enum class TDamagedChoice { Quit, KeepAndStart };

TDamagedChoice AskAboutDamagedSettings(const QString& message, const QString& keptPath)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("KELT"), message);
    box.setObjectName(QStringLiteral("DamagedSettingsBox"));
    box.setInformativeText(
        QStringLiteral("Puede salir y revisar el archivo, o conservarlo en la misma carpeta como «%1» y empezar con "
                       "la configuración por omisión. No se borra nada.")
            .arg(QFileInfo(keptPath).fileName()));
    QPushButton* quit = box.addButton(QStringLiteral("&Salir"), QMessageBox::RejectRole);
    QPushButton* keep = box.addButton(QStringLiteral("&Conservar el archivo y empezar"), QMessageBox::AcceptRole);
    quit->setObjectName(QStringLiteral("QuitButton"));
    keep->setObjectName(QStringLiteral("KeepButton"));
    // Enter picks keeping the file, while Escape ends on the quit button, which the return below
    // maps to Quit.
    box.setDefaultButton(keep);
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == keep ? TDamagedChoice::KeepAndStart : TDamagedChoice::Quit;
}

} // namespace

QString DamagedSettingsPath(const QString& path, const QDateTime& when)
{
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix, so "Settings.xml" gives the stem
    // "Settings-dañado-<stamp>" and "a.b.xml" gives "a.b-dañado-<stamp>".
    const QString stem = QStringLiteral("%1-dañado-%2").arg(info.completeBaseName(), when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    // A file without a suffix gets no trailing dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    QString candidate = info.dir().filePath(stem + suffix);
    // A taken name is retried as "<stem>-2.xml", then "-3", and so on. exists() is false for a
    // link to a missing file, so the isSymLink test keeps a dangling link's name from being used.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = info.dir().filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
    return candidate;
}

std::unique_ptr<TMainForm> CreateMainForm()
{
    // Once moved aside, the file is gone from its place: a second failure
    // is not the file's and ends the start-up like any other error.
    bool movedAside = false;
    for (;;) {
        try {
            return std::make_unique<TMainForm>();
        } catch (const ESettingsError& error) {
            if (movedAside)
                throw;
            const QString path = TKELTSettings::DefaultSettingsPath();
            // Computed before asking, so the dialog can name the file the user would keep.
            const QString kept = DamagedSettingsPath(path, QDateTime::currentDateTime());
            if (AskAboutDamagedSettings(error.Text(), kept) == TDamagedChoice::Quit)
                return nullptr;
            // A rename in the same folder: the bytes stay exactly as they were.
            if (!QDir().rename(path, kept)) {
                QMessageBox::critical(nullptr, QStringLiteral("KELT"),
                                      QStringLiteral("No se pudo conservar \"%1\" como \"%2\": revise los permisos de "
                                                     "la carpeta. El archivo quedó como estaba.")
                                          .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept)));
                return nullptr;
            }
            // The loop goes round and constructs TMainForm again, now without the moved file.
            movedAside = true;
        }
    }
}

} // namespace kelt
