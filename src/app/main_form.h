#pragma once
// The workbench's main window: menus, tool bar, the tab pages, the status bar,
// the one printer component FPOrvex and the helpers every tab uses to run a
// printer command and report its outcome.

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QMainWindow>
#include <QString>

#include "app/page_control.h"
#include "app/printer_presence.h"
#include "link/link_types.h"
#include "procedures/autodetect_search.h"

class QAction;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace kelt {

class TAboutBox;
class TAutoconfigForm;
class TBlockPassForm;
class TPreviewForm;
class TConfigTab;
class TDeviceMonitor;
class TDiagnosticTab;
class TDisconnectBar;
class TDocNowTab;
class TDocsTab;
class TFPMirraHostControl;
class TFiscTab;
class THTBottomBar;
class THTLineFormat;
class THTsTab;
class TKELTActionManager;
class TKELTSettings;
class TKELTStatusBar;
class TLogosTab;
class TPrefTab;
class TPrinterBenchForm;
class TPrinterSteps;
class TPrinterTab;
struct TPrinterEntry;
class TQtMessagePump;
class TSelProfileForm;
class TShopLnsTab;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Throws ESettingsError when Settings.xml cannot be read.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Sizes the window to show every page whole, within the room given.
    void FitInto(const QSize& room);

    // ---- Helpers of every tab ------------------------------------------------
    // Opens the port when it is closed; raises the component's error otherwise.
    void OpenFPPort();
    // Waits for the component, reports in the status bar and decides: true to
    // go on, false when the printer refused quietly; raises on every other failure.
    bool CheckAnswer(bool result, bool quiet);
    bool SyncFP();
    // The same helpers for procedures below the GUI; they report here.
    TPrinterSteps& Steps() { return *steps_; }
    void UpdateActivePage();
    // One turn of the wait loops: the component's messages and Qt's events.
    void PumpMessages();

    // ---- Handlers ---------------------------------------------------------------
    void actSelectProfileExecute();
    void actViewFPFormExecute();
    void actViewBenchExecute();
    void actFPGetStsExecute();
    void actFPSyncExecute();
    void actFPConfigExecute();
    void actFPCloseExecute();
    void actFPCloseUpdate(QAction& action);
    void actFPAutoconfigExecute();
    void actOptionsExecute();
    void actHelpAboutExecute();
    void PageControl1Change();
    void StatusBar1DblClick();
    void ShowHint(const QString& hint);
    // The three "Vista previa" buttons.
    void btnFiscQuickviewClick();

    // The icon state's text and FPIcons image for the printer panel.
    static QString IconStateText(int state);
    static int IconStateImage(int state);

    // ---- Controls -----------------------------------------------------------
    TKELTActionManager* ActionManager1;
    QToolBar* ToolBar;
    TKELTPageControl* PageControl1;
    TKELTStatusBar* StatusBar1;
    TDiagnosticTab* tabDiagnostic;
    TDocsTab* tabDocs;
    TDocNowTab* tabDocNow;
    QWidget* tabJnlNow;
    TLogosTab* tabLogos;
    THTsTab* tabHTs;
    TShopLnsTab* tabShopLns;
    TFiscTab* tabFisc;
    TPrinterTab* tabPrinter;
    QWidget* tabDisplay;
    TConfigTab* tabConfig;
    TPrefTab* tabPref;
    THTBottomBar* pnlHTBottom;
    // Shown while the printer's device is gone, and when it is back.
    TDisconnectBar* DisconnectBar = nullptr;

    // ---- State --------------------------------------------------------------
    std::unique_ptr<TFPMirraHostControl> FPOrvex;
    TKELTSettings* Settings = nullptr;
    QList<QLineEdit*> HTLineEdits;
    QList<QLineEdit*> ShopLineEdits;
    QList<QToolButton*> FormatButtons;
    // What the format buttons do to the line edits.
    THTLineFormat* HTLineFormat = nullptr;
    QLineEdit* CurrentLineEdit = nullptr;
    bool FillingControls = false;
    int StatusMouseX = 0;
    QString FPSerialNumber;
    bool LogoSent = false;
    bool BaudChangeAllowed = false;

    // ---- Files the workbench writes ----------------------------------------------
    // Names the file in the message panel ("<what> <path>"); a double click on
    // the panel while it names it, or the panel's context menu, opens its folder.
    void ShowFileWritten(const QString& what, const QString& path);
    QString LastWrittenFile() const { return writtenFile_; }
    // False when the desktop opened no folder: the panel keeps naming the
    // file, and a box says so with the file's path, which it can copy.
    bool OpenWrittenFileFolder();

    // ---- The printer's device --------------------------------------------------
    // The serial devices present, as the component's dialogs see them.
    TDeviceMonitor& DeviceMonitor() const;
    // The printer panel's tool tip: the current port and the device it opens.
    QString PortDeviceHint() const;
    const TPrinterPresence& PrinterPresence() const { return presence_; }

    // The profile popup, the about box and the autodetection dialog: the
    // process's own ones when set, else made here on first use.
    TSelProfileForm* SelProfilePopup();
    TAboutBox* AboutBoxForm();
    TAutoconfigForm* AutoconfigDialog();
    // Delivers the component's messages; the autodetection follows it.
    TQtMessagePump& MessagePump() { return *pump_; }
    TBlockPassForm& BlockPassDialog();
    TPreviewForm& PreviewDialog();

    // ---- The bench of printers ----------------------------------------------------
    // Its window, made on first use.
    TPrinterBenchForm* BenchForm();
    // A printer of the bench becomes the current one: a port number is
    // pointed at its device (one already pointing there, else the first free
    // one) and takes its speed, protocol and TLS files. False, with the
    // reason, while a command runs or when no port number is free.
    bool MakePrinterCurrent(const TPrinterEntry& printer, QString* why);
    // Closes the port when it is idle and its device is one of these
    // printers', so that the bench's workers can open it.
    void ReleasePortOf(const std::vector<TPrinterEntry>& printers);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePages();
    void CreateStatusBar();
    void CreateFormatButtons();
    void CreateComponent();
    void FitToLayout();
    void StatusBar1DrawPanel(class QPainter& painter, int panel, const QRect& rect);
    void RepaintStatusBar();
    void SetBusy(bool busy);
    void ShowError(const QString& text);
    void CreateDevicePresence();
    void PrinterPortOpened();
    void CheckPrinterPresence();
    void ShowPrinterPresence();
    void ClosePortIfGone();
    QString DeviceLabel(const std::string& path) const;
    bool MessagePanelNamesWrittenFile() const;
    void StatusBar1ContextMenu(int panel, const QPoint& globalPos);
    std::vector<TPortSpeed> SearchCandidates() const;
    bool MapFoundDevice(TCommPort port, const std::string& device);

    bool closePending_ = false;
    bool centred_ = false;
    bool exitSaved_ = false;
    // After FPOrvex: they go first, while the control they serve still exists.
    std::unique_ptr<TQtMessagePump> pump_;
    std::unique_ptr<TPrinterSteps> steps_;
    TSelProfileForm* ownSelProfile_ = nullptr;
    TAboutBox* ownAboutBox_ = nullptr;
    TAutoconfigForm* ownAutoconfig_ = nullptr;
    TBlockPassForm* ownBlockPass_ = nullptr;
    TPreviewForm* ownPreview_ = nullptr;
    TPrinterBenchForm* bench_ = nullptr;
    TPrinterPresence presence_;
    QString presenceLabel_;  // the gone device, as the technician knows it
    QString shownHint_;  // the hint panel 0 was last given
    QString writtenFile_;  // the last file written, whole
    QString writtenText_;  // how panel 0 named it
};

// The forms the process creates at start-up, in this order.
extern TMainForm* MainForm;
extern TAboutBox* AboutBox;
extern TSelProfileForm* SelProfileForm;
extern TAutoconfigForm* AutoconfigForm;

} // namespace kelt
