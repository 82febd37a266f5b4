#pragma once
// The host control's status monitor: a modeless window that shows the decoded
// status words, the last error, command and return code, offers connect,
// configure and get-status, and keeps the icon state the application reads.

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "control/status_rows.h"
#include "control/fp_dialogs.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace kelt {

class TFPCustomControl;

class TStsMonDlg : public QDialog {
    Q_OBJECT
public:
    // mainForm: the window it is centred on when first shown; it does not own
    // the monitor, which keeps a taskbar button of its own.
    explicit TStsMonDlg(TFPCustomControl& control, QWidget* mainForm = nullptr);
    ~TStsMonDlg() override;

    // Puts the event's text in the message panel and refreshes the window;
    // an intermediate answer only blinks the icon.
    void Notify(TStatusMonitorEvent event);
    // Recomputes every row, the buttons and the icon state from the control.
    void Refresh();
    void Retranslate();
    // Shows the window (centred on the main form the first time) and raises it.
    void ShowMonitor();

    int IconState() const { return iconState_; }
    bool Blinking() const { return blinkStep_ >= 0; }
    // The three steps of the blink: the icon state and how long it stays.
    struct TBlinkStep {
        int state;
        int ms;
    };
    using TBlinkSteps = std::array<TBlinkStep, 3>;
    static constexpr TBlinkSteps kBlinkSteps{{{2, 50}, {1, 35}, {2, 50}}};
    void SetBlinkSteps(const TBlinkSteps& steps) { blinkSteps_ = steps; }

    QPushButton* ConnectButton() const { return connect_; }
    QPushButton* ConfigButton() const { return config_; }
    QPushButton* GetStatusButton() const { return getStatus_; }
    QLabel* MessagePanel() const { return message_; }

signals:
    // Every change of the icon state, the blink's steps included.
    void IconStateChanged(int state);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* AddValue(const char* name);
    QLabel* AddCaption(const char* key);
    void SetMessage(const char* key, const std::string& suffix = {});
    void ShowMessage();
    void SetIconState(int state);
    void PaintIconPanel();
    void BlinkNext();
    void OnConnect();
    void OnConfig();
    void OnGetStatus();
    void ShowRows();
    void PaintLook(QLabel* label, const TRowLook& look);
    void PaintTone(QLabel* label, TRowTone tone);

    TFPCustomControl& control_;
    const bool selvo_;
    QPointer<QWidget> mainForm_;
    bool placed_ = false;
    int iconState_ = 0;

    QTimer blinkTimer_;
    TBlinkSteps blinkSteps_ = kBlinkSteps;
    int blinkStep_ = -1;
    int blinkRestore_ = 0;

    const char* messageKey_ = nullptr;
    std::string messageSuffix_;

    std::vector<std::pair<QLabel*, const char*>> captions_;
    QLabel* title_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* config_ = nullptr;
    QPushButton* getStatus_ = nullptr;
    QLabel* lastError_ = nullptr;
    QLabel* lastCommand_ = nullptr;
    QLabel* returnCode_ = nullptr;
    QGroupBox* fiscalGroup_ = nullptr;
    QGroupBox* printerGroup_ = nullptr;
    QLabel* mode_ = nullptr;
    QLabel* techMode_ = nullptr;
    QLabel* fiscalMemory_ = nullptr;
    QLabel* salesPeriod_ = nullptr;
    QLabel* subState_ = nullptr;
    QLabel* document_ = nullptr;
    QLabel* online_ = nullptr;
    QLabel* printerError_ = nullptr;
    QLabel* cover_ = nullptr;
    QLabel* cashDrawer_ = nullptr;
    QLabel* station_ = nullptr;
    QLabel* receipt_ = nullptr;
    QLabel* journal_ = nullptr;
    QLabel* slip_ = nullptr;
    QLabel* loadSensor_ = nullptr;
    QLabel* removeSensor_ = nullptr;
    QLabel* validSensor_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* iconImage_ = nullptr;
    QLabel* iconText_ = nullptr;
    QLabel* sync_ = nullptr;
    QLabel* port_ = nullptr;
    QLabel* baud_ = nullptr;
};

} // namespace kelt
