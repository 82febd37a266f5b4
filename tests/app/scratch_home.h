/*
 * Gives each test its own temporary home. The constructor makes home and config folders inside a
 * QTemporaryDir and points HOME and XDG_CONFIG_HOME at them, and the destructor puts the earlier
 * values back. Path resolves names inside it, and Write and Read are small file helpers.
 */
#pragma once
// A throw-away home for one test: the documents folder and XDG_CONFIG_HOME
// point into it, so settings and profile folders never touch the real ones.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "app/profile_folders.h"

namespace kelt::test {

class ScratchHome {
public:
    // The old values are taken in the initializer list, before the environment is changed.
    ScratchHome()
        : oldHome(qgetenv("HOME")), oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        qputenv("HOME", Path("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
    }
    ~ScratchHome()
    {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    QString Path(const QString& relative) const { return dir.filePath(relative); }
    QString SettingsPath() const { return Path("config/kelt/Settings.xml"); }
    static QString Documents() { return WithTrailingBackslash(GetPersonalFolder()); }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A file that cannot be opened is left unwritten, with no error raised.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir;
    QByteArray oldHome;
    QByteArray oldConfig;
};

} // namespace kelt::test
