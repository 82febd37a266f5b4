#pragma once
// "Autodetectar puerto serie y velocidad de transmisión": finds the port and
// speed a printer answers on. The search starts as soon as the dialog is
// shown and follows the component as its messages arrive; OK is offered once
// a printer answered. Either button stops a running search first.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "link/link_types.h"
#include "procedures/autodetect_search.h"

class QLabel;
class QPushButton;

namespace kelt {

class TPrinterSteps;
class TQtMessagePump;

class TAutoconfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TAutoconfigForm(QWidget* parent = nullptr);
    ~TAutoconfigForm() override;

    // Shows the dialog modally, searching with the component behind steps,
    // whose messages pump delivers. Accepted: FoundPort and FoundBaudRate name
    // the pair that answered.
    int Execute(TPrinterSteps& steps, TQtMessagePump& pump);

    // The pair tried last; after a success the pair that found the printer.
    TCommPort FoundPort = Com1;
    TBaudRate FoundBaudRate = br9600;
    // After a success on a device no port reached: that device, which
    // FoundPort is to be pointed at; empty otherwise.
    std::string FoundDevice;
    // Set when either button was pressed.
    bool Cancelled = false;
    // The pairs tried after the current one, in order.
    std::vector<TPortSpeed> Candidates = AutodetectCandidates();

    QLabel* lblComPort;
    QLabel* lblBaudRate;
    QLabel* lblActionNow;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Both buttons: stop the search (the port closes), then close the dialog
    // with the button's result.
    void btnCancelClick(int result);
    // Whether a search is under way.
    bool Searching() const;
    // Whether this run's search has come to its end (found, none, cancelled).
    bool SearchOver() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FormActivate();
    void AutoDetect();
    void Follow();
    void ShowPair(const TPortSpeed& pair);
    void AppendDot();

    TPrinterSteps* steps_ = nullptr;
    TQtMessagePump* pump_ = nullptr;
    std::unique_ptr<TAutodetectSearch> search_;
    QTimer dots_;
    // The button pressed during a search: the dialog closes with it once the
    // search has unwound.
    std::optional<int> closeWith_;
    bool started_ = false;
};

} // namespace kelt
