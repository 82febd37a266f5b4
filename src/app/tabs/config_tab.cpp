#include "app/tabs/config_tab.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

TConfigTab::TConfigTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabConfig"));
    auto* layout = new QVBoxLayout(this);

    auto* clock = new QGroupBox(QStringLiteral(" Hora y fecha "), this);
    auto* clockLayout = new QGridLayout(clock);
    lblCfgFPDateTime = new QLabel(clock);
    lblCfgFPDateTime->setObjectName(QStringLiteral("lblCfgFPDateTime"));
    edtCfgDateToSend = new QDateEdit(clock);
    edtCfgDateToSend->setObjectName(QStringLiteral("edtCfgDateToSend"));
    edtCfgTimeToSend = new QTimeEdit(clock);
    edtCfgTimeToSend->setObjectName(QStringLiteral("edtCfgTimeToSend"));
    clockLayout->addWidget(new QLabel(QStringLiteral("Impresora fiscal:"), clock), 0, 0);
    clockLayout->addWidget(lblCfgFPDateTime, 0, 1, 1, 2);
    clockLayout->addWidget(ActionButton(actions, QStringLiteral("actCfgGetDateTime"), clock, QStringLiteral("Obtener")), 0, 3);
    clockLayout->addWidget(new QLabel(QStringLiteral("Enviar:"), clock), 1, 0);
    clockLayout->addWidget(edtCfgDateToSend, 1, 1);
    clockLayout->addWidget(edtCfgTimeToSend, 1, 2);
    clockLayout->addWidget(ActionButton(actions, QStringLiteral("actCfgSendDateTime"), clock, QStringLiteral("Enviar")), 1, 3);
    clockLayout->addWidget(ActionButton(actions, QStringLiteral("actCfgSyncDateTime"), clock, QStringLiteral("Sincronizar")), 2, 3);
    clockLayout->setColumnStretch(1, 1);
    layout->addWidget(clock);

    auto* speed = new QGroupBox(QStringLiteral(" Velocidad de comunicación "), this);
    auto* speedLayout = new QHBoxLayout(speed);
    speedLayout->addWidget(ActionButton(actions, QStringLiteral("actCfgCheckDipSw"), speed));
    speedLayout->addStretch();
    for (const char* name : {"actCfg9600", "actCfg19200", "actCfg38400", "actCfg57600", "actCfg115200"})
        speedLayout->addWidget(ActionButton(actions, QString::fromLatin1(name), speed));
    layout->addWidget(speed);
    layout->addStretch();
}

} // namespace kelt
