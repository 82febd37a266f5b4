#pragma once
// "Configuración": the printer's date and time, and its host-port speed once
// the dip-switches allow changing it.

#include <functional>

#include <QDateTime>
#include <QTimer>

#include "app/tabs/kelt_page.h"
#include "link/link_types.h"

class QDateEdit;
class QLabel;
class QTimeEdit;

namespace kelt {

class TKELTActionManager;
class TMainForm;

class TConfigTab : public TKELTPage {
    Q_OBJECT
public:
    TConfigTab(TKELTActionManager& actions, QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;
    // Both pickers to the PC's date and time.
    void PageActivated() override;

    void actCfgSyncDateTimeExecute();
    void actCfgSendDateTimeExecute();
    void actCfgGetDateTimeExecute();
    void actCfgCheckDipSwExecute();
    void actCfgBaudRateUpdate(QAction& action);
    void actCfg115200Execute();
    void actCfg57600Execute();
    void actCfg38400Execute();
    void actCfg19200Execute();
    void actCfg9600Execute();

    // The PC's clock; tests set their own.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    QLabel* clkCfgPCDateTime;
    QLabel* lblCfgFPDateTime;
    QDateEdit* edtCfgDateToSend;
    QTimeEdit* edtCfgTimeToSend;

private:
    void ShowPCClock();

    TMainForm* form_ = nullptr;
    QTimer clockTick_;
};

} // namespace kelt
