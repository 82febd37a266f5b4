#pragma once
// "Diagnóstico": what the diagnostic queries found out about the printer, in
// four groups and a list of system events, above a bar of buttons. The tab
// keeps the session's diagnostic data and always shows all of it.

#include <memory>

#include "app/tabs/kelt_page.h"

class QLabel;
class QPlainTextEdit;

namespace kelt {

class TKELTActionManager;
class TKELTDiagnosticData;

class TDiagnosticTab : public TKELTPage {
    Q_OBJECT
public:
    TDiagnosticTab(TKELTActionManager& actions, QWidget* parent = nullptr);
    ~TDiagnosticTab() override;

    void Bind(TMainForm& form) override;

    // Created by Bind, bound to the main window's printer component; lives
    // as long as the window.
    TKELTDiagnosticData* DiagData() const { return diagData_.get(); }

    void actDiagGetErrorsExecute();
    void actDiagPrtMechExecute();
    void actDiagRippleTestExecute();
    void actDiagGetFiscCharsExecute();
    void actDiagGetDebugInfoExecute();
    void actDiagGetBlockInfoExecute();
    void actDiagGetEventsExecute();
    void actDiagFullTestExecute();
    // Every label and the event list from DiagData.
    void ShowDiagnosticData();

    // "Errores :"
    QLabel* lblIniError;
    QLabel* lblIntProcError;
    // "Características fiscales :"
    QLabel* lblFCVerName;
    QLabel* lblFCCountry;
    QLabel* lblFCFirmwareVer;
    QLabel* lblFCMech;
    QLabel* lblFCFMSize;
    QLabel* lblFCEJSize;
    QLabel* lblFCRAMSize;
    QLabel* lblFCJumper;
    QLabel* lblFCDipSW;
    // "Información de debug :"
    QLabel* lblDIInstSysOFF;
    QLabel* lblDIInstSysON;
    QLabel* lblDISysONNorm;
    QLabel* lblDISysONTech;
    QLabel* lblDIWatchDog;
    QLabel* lblDICrtSecWD;
    QLabel* lblDIOffSeqError;
    // "Información de bloqueo :"
    QLabel* lblBIIDSource;
    QLabel* lblBIIDLine;
    QLabel* lblBIReason;
    QLabel* lblBICommand;
    QPlainTextEdit* memSysEvents;

private:
    TMainForm* form_ = nullptr;
    std::unique_ptr<TKELTDiagnosticData> diagData_;
};

} // namespace kelt
