/*
 * Builds the configuration page: a clock group showing the PC's time, refreshed every second, the
 * printer's time on request and a date and time to send, then a row of speed buttons. Buttons are
 * tied to named actions at construction; Bind later gives those actions their handlers and must
 * run first, since every handler reaches the printer through form_. Handlers call the printer
 * procedures with the form's steps. The speed actions are enabled only while the form's
 * BaudChangeAllowed flag, which the dip-switch check sets, is true.
 */
#include "app/tabs/config_tab.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/tabs/action_button.h"
#include "procedures/printer_clock.h"
#include "procedures/printer_mechanics.h"

namespace kelt {

namespace {

// Pairs each speed action's name with its handler, so one table drives both the buttons and Bind.
struct TSpeedAction {
    const char* name;
    void (TConfigTab::*execute)();
};

// In the order of the buttons.
constexpr TSpeedAction kSpeedActions[] = {
    {"actCfg38400", &TConfigTab::actCfg38400Execute}, {"actCfg19200", &TConfigTab::actCfg19200Execute},
    {"actCfg9600", &TConfigTab::actCfg9600Execute},   {"actCfg57600", &TConfigTab::actCfg57600Execute},
    {"actCfg115200", &TConfigTab::actCfg115200Execute},
};

QGroupBox* Group(const QString& title, QWidget* parent)
{
    return new QGroupBox(title, parent);
}

TFPDateTime FromQt(const QDate& date, const QTime& time)
{
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// The time as the 12-hour clock reads it: "02:05:09 pm".
QString TwelveHour(const QTime& time)
{
    // Midnight and noon read as 12, so hour 0 gives "12:..:.. am", hour 12 gives "12:..:.. pm" and
    // hour 13 gives "01:..:.. pm".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

} // namespace

TConfigTab::TConfigTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabConfig"));
    // Locale for the pickers' calendar popup and names; the digit layout comes from the explicit
    // display formats.
    const QLocale argentina(QLocale::Spanish, QLocale::Argentina);
    auto* layout = new QVBoxLayout(this);

    auto* clock = Group(QStringLiteral("Hora y Fecha"), this);
    auto* clockLayout = new QGridLayout(clock);

    auto* pc = Group(QStringLiteral("PC : "), clock);
    auto* pcLayout = new QHBoxLayout(pc);
    clkCfgPCDateTime = new QLabel(pc);
    clkCfgPCDateTime->setObjectName(QStringLiteral("clkCfgPCDateTime"));
    pcLayout->addWidget(clkCfgPCDateTime);
    clockLayout->addWidget(pc, 0, 0);

    auto* fp = Group(QStringLiteral(" I.F. :"), clock);
    auto* fpLayout = new QHBoxLayout(fp);
    lblCfgFPDateTime = new QLabel(fp);
    lblCfgFPDateTime->setObjectName(QStringLiteral("lblCfgFPDateTime"));
    fpLayout->addWidget(lblCfgFPDateTime, 1);
    // A caption of its own, so the button reads "Obtener" whatever the action's text is.
    fpLayout->addWidget(ActionButton(actions, QStringLiteral("actCfgGetDateTime"), fp, QStringLiteral("Obtener")));
    clockLayout->addWidget(fp, 0, 1);

    auto* toSend = Group(QStringLiteral(" A enviar : "), clock);
    auto* sendLayout = new QHBoxLayout(toSend);
    edtCfgDateToSend = new QDateEdit(toSend);
    edtCfgDateToSend->setObjectName(QStringLiteral("edtCfgDateToSend"));
    edtCfgDateToSend->setLocale(argentina);
    edtCfgDateToSend->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtCfgDateToSend->setCalendarPopup(true);
    // The printer keeps two digits of year: 2000 + yy.
    edtCfgDateToSend->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    edtCfgTimeToSend = new QTimeEdit(toSend);
    edtCfgTimeToSend->setObjectName(QStringLiteral("edtCfgTimeToSend"));
    edtCfgTimeToSend->setLocale(argentina);
    edtCfgTimeToSend->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    sendLayout->addWidget(edtCfgDateToSend);
    sendLayout->addWidget(edtCfgTimeToSend);
    sendLayout->addStretch();
    sendLayout->addWidget(ActionButton(actions, QStringLiteral("actCfgSendDateTime"), toSend, QStringLiteral("Enviar")));
    clockLayout->addWidget(toSend, 1, 0, 1, 2);

    auto* syncRow = new QHBoxLayout;
    syncRow->addStretch();
    syncRow->addWidget(ActionButton(actions, QStringLiteral("actCfgSyncDateTime"), clock, QStringLiteral("Sincronizar")));
    clockLayout->addLayout(syncRow, 2, 0, 1, 2);
    // Equal stretch lets the PC and printer groups share the width evenly.
    clockLayout->setColumnStretch(0, 1);
    clockLayout->setColumnStretch(1, 1);
    layout->addWidget(clock);

    auto* speed = Group(QStringLiteral("Velocidad de comunicación (host port)"), this);
    auto* speedLayout = new QVBoxLayout(speed);
    auto* speedButtons = new QHBoxLayout;
    // No caption given: this button and the speed buttons show their actions' own texts.
    speedButtons->addWidget(ActionButton(actions, QStringLiteral("actCfgCheckDipSw"), speed));
    speedButtons->addSpacing(16);
    for (const TSpeedAction& entry : kSpeedActions)
        speedButtons->addWidget(ActionButton(actions, QString::fromLatin1(entry.name), speed));
    speedButtons->addStretch();
    speedLayout->addLayout(speedButtons);
    auto* note = new QLabel(QStringLiteral("La configuración de la velocidad de comunicación se hará efectiva una vez "
                                           "que se apague y se vuelva a encender la impresora."),
                            speed);
    note->setWordWrap(true);
    speedLayout->addWidget(note);
    layout->addWidget(speed);
    layout->addStretch();

    clockTick_.setInterval(1000);
    connect(&clockTick_, &QTimer::timeout, this, [this] { ShowPCClock(); });
    clockTick_.start();
    // The first tick comes a second later; filling the label now keeps it from starting blank.
    ShowPCClock();
    // Seeds the pickers with the PC's time through Clock, which here is still the default one.
    PageActivated();
}

// Must run before any handler: each one reaches the printer through form_, which is null until
// here.
void TConfigTab::Bind(TMainForm& form)
{
    form_ = &form;
    TKELTActionManager& actions = *form.ActionManager1;
    actions.SetExecute(QStringLiteral("actCfgSyncDateTime"), [this] { actCfgSyncDateTimeExecute(); });
    actions.SetExecute(QStringLiteral("actCfgSendDateTime"), [this] { actCfgSendDateTimeExecute(); });
    actions.SetExecute(QStringLiteral("actCfgGetDateTime"), [this] { actCfgGetDateTimeExecute(); });
    actions.SetExecute(QStringLiteral("actCfgCheckDipSw"), [this] { actCfgCheckDipSwExecute(); });
    for (const TSpeedAction& entry : kSpeedActions) {
        const QString name = QString::fromLatin1(entry.name);
        actions.SetExecute(name, [this, fn = entry.execute] { (this->*fn)(); });
        // All speed actions share one update rule, tied to the form's BaudChangeAllowed flag.
        actions.SetUpdate(name, [this](QAction& action) { actCfgBaudRateUpdate(action); });
    }
}

void TConfigTab::PageActivated()
{
    // One reading of Clock serves both pickers, so date and time come from the same instant even
    // across midnight.
    const QDateTime now = Clock();
    edtCfgDateToSend->setDate(now.date());
    edtCfgTimeToSend->setTime(now.time());
}

void TConfigTab::ShowPCClock()
{
    const QDateTime now = Clock();
    clkCfgPCDateTime->setText(now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ") +
                              TwelveHour(now.time()));
}

// Sends whatever the pickers hold now, whether set by hand, from the PC clock or from a printer
// reading.
void TConfigTab::actCfgSendDateTimeExecute()
{
    SendDateTime(form_->Steps(), FromQt(edtCfgDateToSend->date(), edtCfgTimeToSend->time()));
}

void TConfigTab::actCfgSyncDateTimeExecute()
{
    // Refreshes the pickers from the PC clock first, so any hand-edited value is overwritten and
    // the PC's time is what gets sent.
    PageActivated();
    actCfgSendDateTimeExecute();
}

void TConfigTab::actCfgGetDateTimeExecute()
{
    // A reading that names no date leaves the label and the pickers as they were.
    const TFPDateTime when = GetDateTime(form_->Steps());
    lblCfgFPDateTime->setText(QString::fromUtf8(FPDateTimeLabel(when)));
    // The editors ignore an invalid date or time, which is what keeps them unchanged.
    edtCfgDateToSend->setDate(QDate(when.year, when.month, when.day));
    edtCfgTimeToSend->setTime(QTime(when.hour, when.minute, when.second));
}

void TConfigTab::actCfgCheckDipSwExecute()
{
    const TDipSwitchCheck check = CheckDipSwitches(form_->Steps());
    // Stored on the form whatever the answer, so a later check can also withdraw permission; the
    // speed actions' update rule reads this flag.
    form_->BaudChangeAllowed = check.baudChangeAllowed;
    if (!check.baudChangeAllowed) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Atención!"),
                        QStringLiteral("La configuración de los dip-switches no permite que se cambie la velocidad "
                                       "de comunicación"),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("DipSwitchWarning"));
        box.exec();
    }
}

// Also disabled before Bind, while form_ is still null.
void TConfigTab::actCfgBaudRateUpdate(QAction& action)
{
    action.setEnabled(form_ && form_->BaudChangeAllowed);
}

// The printer takes the new speed once switched off and on; the component's own
// speed stays as it is.
void TConfigTab::actCfg115200Execute()
{
    ConfigBaudRate(form_->Steps(), br115200);
}

void TConfigTab::actCfg57600Execute()
{
    ConfigBaudRate(form_->Steps(), br57600);
}

void TConfigTab::actCfg38400Execute()
{
    ConfigBaudRate(form_->Steps(), br38400);
}

void TConfigTab::actCfg19200Execute()
{
    ConfigBaudRate(form_->Steps(), br19200);
}

void TConfigTab::actCfg9600Execute()
{
    ConfigBaudRate(form_->Steps(), br9600);
}

} // namespace kelt
