#include "app/app_setup.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/app_icons.h"

namespace kelt {

namespace {

// Gives every date field the workbench's date format as it is first shown,
// unless its code chose a format of its own.
class TDateFormatFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* edit = qobject_cast<QDateEdit*>(watched))
                if (edit->displayFormat() == edit->locale().dateFormat(QLocale::ShortFormat))
                    edit->setDisplayFormat(QString::fromLatin1(kDateFormat));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QLocale WorkbenchLocale(const QLocale& environment)
{
    if (environment.language() == QLocale::Spanish)
        return environment;
    return QLocale(QLocale::Spanish, QLocale::Argentina);
}

void SetUpApplication(QApplication& app)
{
    // The name alone: a display name would be appended to every caption.
    QApplication::setApplicationName(QStringLiteral("KELT"));
    // Every window carries the program's icon; the desktop matches it to its entry.
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("ar.orvex.kelt"));

    const QLocale locale = WorkbenchLocale(QLocale::system());
    QLocale::setDefault(locale);

    // Standard buttons and dialogs ("Aceptar", "Cancelar") in Spanish, from
    // Qt's own translations where the system has them.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;

    app.installEventFilter(new TDateFormatFilter(&app));
}

} // namespace kelt
