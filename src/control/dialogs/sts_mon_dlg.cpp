/*
 * Builds and drives the status monitor window. The constructor lays out a title band, three
 * buttons, rows of decoded status and a status bar, then fills them. Refresh reads the control
 * into every row through ShowRows and recomputes the icon state, cancelling any blink. Notify puts
 * an event's text in the message panel; a sent command forces the busy icon, and an intermediate
 * answer starts a three-step blink driven by a single-shot timer through BlinkNext. Captions and
 * messages are kept as catalogue keys so Retranslate can retext them, and SetIconState emits
 * IconStateChanged on every change.
 */
#include "sts_mon_dlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>
#include <initializer_list>
#include <utility>

#include "control/custom_control.h"
#include "control/dialogs/printer_images.h"
#include "control/dialogs/qt_text.h"
#include "control/dialogs/tone_colours.h"
#include "control/icon_state.h"

namespace kelt {

namespace {

// The colours come from the tone functions the bench of printers also uses, so both windows agree.
const QColor kAlarm = ToneBackground(TRowTone::Alarm);
const QColor kCaution = ToneBackground(TRowTone::Caution);
const QColor kSilver = ToneText(TRowTone::Dimmed);
const QColor kTitleBand(0, 0, 160);

// This text is never translated; only its colour and frame shadow change with the sync mode.
constexpr const char* kSyncText = "SYNC";

QString Hex4(unsigned value)
{
    // Keeps the low 16 bits as four upper-case hex digits with zero padding: 0x1a3 gives "01A3",
    // and 0x12345 gives "2345".
    return QStringLiteral("%1").arg(value & 0xFFFFu, 4, 16, QLatin1Char('0')).toUpper();
}

QString CodeLine(unsigned value, const std::string& text)
{
    // For example, value 5 and text "Ok" give "0005 - Ok".
    return Hex4(value) + QStringLiteral(" - ") + FromUtf8(text);
}

QString PortName(TCommPort port)
{
    // Serial ports count from zero in the enum: value 0 shows "COM 1", and value 2 shows "COM 3".
    return port == USB ? QStringLiteral("USB") : QStringLiteral("COM %1").arg(static_cast<int>(port) + 1);
}

QString BaudName(TBaudRate rate)
{
    // Indexed by the enum's value, so index 3 shows "9600"; an index outside 0 to 7 shows an empty
    // text.
    static constexpr int kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const int index = static_cast<int>(rate);
    return index >= 0 && index < 8 ? QString::number(kRates[index]) : QString();
}

QLabel* Panel(const char* name, QFrame::Shadow shadow = QFrame::Sunken)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | shadow);
    label->setMargin(2);
    return label;
}

} // namespace

TStsMonDlg::TStsMonDlg(TFPCustomControl& control, QWidget* mainForm)
    : QDialog(nullptr),
      control_(control),
      selvo_(std::string(control.ClassName()) == "TFPSelvoHostControl"),
      mainForm_(mainForm)
{
    // Object names let these widgets be found with findChild or by a style sheet.
    setObjectName("StsMonDlg");
    // A window of its own on the desktop with a tool window's small border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Left open, it must not keep the program running once the main form closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Single-shot: each BlinkNext restarts the timer with its own step's duration, so steps can
    // last different times.
    blinkTimer_.setSingleShot(true);
    connect(&blinkTimer_, &QTimer::timeout, this, &TStsMonDlg::BlinkNext);

    // 1. The title band.
    auto* band = new QFrame;
    band->setObjectName("TitleBand");
    band->setAutoFillBackground(true);
    QPalette bandColours = band->palette();
    bandColours.setColor(QPalette::Window, kTitleBand);
    bandColours.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(bandColours);
    auto* picture = new QLabel;
    picture->setPixmap(PrinterImage32());
    title_ = new QLabel;
    title_->setObjectName("TitleLabel");
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    // The title is 1.3 times the default point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title_->setFont(titleFont);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(8, 6, 8, 6);
    bandLayout->addWidget(picture);
    bandLayout->addSpacing(6);
    bandLayout->addWidget(title_, 1);

    // 2. The buttons.
    connect_ = new QPushButton;
    connect_->setObjectName("ConnectButton");
    config_ = new QPushButton;
    config_->setObjectName("ConfigButton");
    getStatus_ = new QPushButton;
    getStatus_->setObjectName("GetStatusButton");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {connect_, config_, getStatus_}) {
        button->setAutoDefault(false);  // Enter must not connect by surprise
        buttons->addWidget(button);
    }
    connect(connect_, &QPushButton::clicked, this, &TStsMonDlg::OnConnect);
    connect(config_, &QPushButton::clicked, this, &TStsMonDlg::OnConfig);
    connect(getStatus_, &QPushButton::clicked, this, &TStsMonDlg::OnGetStatus);

    // A caption and its value side by side, a row each.
    const auto addRows = [this](QGridLayout* grid, std::initializer_list<std::pair<const char*, QLabel*>> rows) {
        int row = 0;
        for (const auto& [key, value] : rows) {
            grid->addWidget(AddCaption(key), row, 0);
            grid->addWidget(value, row++, 1);
        }
    };

    // 3. Last error, command and return code.
    auto* last = new QGridLayout;
    // The value column takes the spare width, so long texts widen the values and not the captions.
    last->setColumnStretch(1, 1);
    lastError_ = AddValue("LastErrorValue");
    lastCommand_ = AddValue("LastCommandValue");
    returnCode_ = AddValue("ReturnCodeValue");
    addRows(last, {{"Last error : ", lastError_},
                   {"Last command : ", lastCommand_},
                   {"Last return code : ", returnCode_}});

    // 4. The fiscal status.
    fiscalGroup_ = new QGroupBox;
    fiscalGroup_->setObjectName("FiscalGroup");
    auto* fiscal = new QGridLayout(fiscalGroup_);
    fiscal->setColumnStretch(1, 1);
    mode_ = AddValue("ModeValue");
    techMode_ = AddValue("TechModeValue");
    fiscalMemory_ = AddValue("FiscalMemoryValue");
    salesPeriod_ = AddValue("SalesPeriodValue");
    subState_ = AddValue("SubStateValue");
    document_ = AddValue("DocumentValue");
    addRows(fiscal, {{"Mode :", mode_},
                     {"Tech mode :", techMode_},
                     {"Fiscal memory :", fiscalMemory_},
                     {"Sale period :", salesPeriod_},
                     {"Substate :", subState_},
                     {"Doc. in progress :", document_}});

    // 5. The printer status.
    printerGroup_ = new QGroupBox;
    printerGroup_->setObjectName("PrinterGroup");
    auto* printer = new QGridLayout(printerGroup_);
    // Column 2 stretches because most values span columns 1 and 2, and the error and cash drawer
    // labels sit in column 2.
    printer->setColumnStretch(2, 1);
    online_ = AddValue("OnlineValue");
    printerError_ = AddValue("PrinterErrorValue");
    cover_ = AddValue("CoverIndicator");
    cashDrawer_ = AddValue("CashDrawerIndicator");
    station_ = AddValue("StationValue");
    receipt_ = AddValue("ReceiptValue");
    journal_ = AddValue("JournalValue");
    slip_ = AddValue("SlipValue");
    loadSensor_ = AddValue("SlipLoadSensor");
    removeSensor_ = AddValue("SlipRemoveSensor");
    validSensor_ = AddValue("SlipValidSensor");
    printer->addWidget(AddCaption("Status :"), 0, 0);
    printer->addWidget(online_, 0, 1);
    printer->addWidget(printerError_, 0, 2);
    printer->addWidget(cover_, 1, 1);
    printer->addWidget(cashDrawer_, 1, 2);
    printer->addWidget(AddCaption("Active station :"), 2, 0);
    printer->addWidget(station_, 2, 1, 1, 2);
    printer->addWidget(AddCaption("Roll :"), 3, 0);
    auto* receiptCaption = AddCaption("Receipt :");
    auto* journalCaption = AddCaption("Journal :");
    // Receipt and journal get a nested grid so that both share the Roll caption's row.
    auto* rolls = new QGridLayout;
    rolls->addWidget(receiptCaption, 0, 0);
    rolls->addWidget(receipt_, 0, 1);
    rolls->addWidget(journalCaption, 1, 0);
    rolls->addWidget(journal_, 1, 1);
    rolls->setColumnStretch(1, 1);
    printer->addLayout(rolls, 3, 1, 1, 2);
    printer->addWidget(AddCaption("Slip : Status :"), 4, 0);
    printer->addWidget(slip_, 4, 1, 1, 2);
    printer->addWidget(AddCaption("Sensors :"), 5, 0);
    auto* sensors = new QHBoxLayout;
    for (QLabel* sensor : {loadSensor_, removeSensor_, validSensor_})
        sensors->addWidget(sensor);
    sensors->addStretch();
    printer->addLayout(sensors, 5, 1, 1, 2);

    // 6. The status bar.
    message_ = Panel("MessagePanel");
    message_->setMinimumWidth(150);
    iconImage_ = new QLabel;
    iconImage_->setObjectName("IconImage");
    iconText_ = new QLabel;
    iconText_->setObjectName("IconText");
    auto* iconPanel = new QFrame;
    iconPanel->setObjectName("IconPanel");
    iconPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* iconLayout = new QHBoxLayout(iconPanel);
    iconLayout->setContentsMargins(3, 1, 3, 1);
    iconLayout->setSpacing(3);
    iconLayout->addWidget(iconImage_);
    iconLayout->addWidget(iconText_);
    // The icon text is kept at least as wide as this sample, so the status bar does not narrow
    // when a shorter state is shown.
    iconText_->setMinimumWidth(iconText_->fontMetrics().horizontalAdvance(QStringLiteral("Modo Técnico")));
    sync_ = Panel("SyncPanel");
    sync_->setText(QString::fromLatin1(kSyncText));
    port_ = Panel("PortPanel");
    baud_ = Panel("BaudPanel");
    auto* statusBar = new QHBoxLayout;
    statusBar->setSpacing(2);
    statusBar->addWidget(message_, 1);
    statusBar->addWidget(iconPanel);
    for (QLabel* panel : {sync_, port_, baud_})
        statusBar->addWidget(panel);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 4);
    body->addLayout(buttons);
    body->addLayout(last);
    body->addWidget(fiscalGroup_);
    body->addWidget(printerGroup_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(4);
    layout->addWidget(band);
    layout->addLayout(body);
    layout->addLayout(statusBar);
    // The window always takes its layout's size, cannot be resized by hand, and grows or shrinks
    // as the texts change.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Retranslate sets every text first; Refresh then reads the control and replaces icon state 0
    // with the computed one.
    Retranslate();
    Refresh();
}

TStsMonDlg::~TStsMonDlg() = default;

QLabel* TStsMonDlg::AddValue(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setMargin(1);
    return label;
}

// The caption stays empty until Retranslate looks its key up; the key is stored as a pointer, so
// it must outlive the dialog, as string literals do.
QLabel* TStsMonDlg::AddCaption(const char* key)
{
    auto* label = new QLabel;
    captions_.emplace_back(label, key);
    return label;
}

void TStsMonDlg::PaintLook(QLabel* label, const TRowLook& look)
{
    // A key whose first character is zero leaves the label blank instead of looking it up.
    label->setText(look.key[0] ? TrQ(look.key) : QString());
    PaintTone(label, look.tone);
}

void TStsMonDlg::PaintTone(QLabel* label, TRowTone tone)
{
    // Starting from the dialog's palette each time clears the colours of a previous tone, so Plain
    // brings back the default look.
    QPalette colours = palette();
    switch (tone) {
    case TRowTone::Plain:
        break;
    case TRowTone::Caution:
        colours.setColor(QPalette::Window, kCaution);
        colours.setColor(QPalette::WindowText, Qt::black);
        break;
    case TRowTone::Alarm:
        colours.setColor(QPalette::Window, kAlarm);
        colours.setColor(QPalette::WindowText, Qt::black);
        break;
    case TRowTone::Lit:
        colours.setColor(QPalette::WindowText, Qt::black);
        break;
    case TRowTone::Dimmed:
        colours.setColor(QPalette::WindowText, kSilver);
        break;
    }
    // Only Caution and Alarm fill a background; other tones draw their text over the window's own
    // background.
    label->setAutoFillBackground(tone == TRowTone::Caution || tone == TRowTone::Alarm);
    label->setPalette(colours);
}

void TStsMonDlg::Refresh()
{
    // Stopping the timer and clearing the step ends any blink, so a late BlinkNext cannot
    // overwrite the fresh icon state.
    blinkTimer_.stop();
    blinkStep_ = -1;
    ShowRows();
    SetIconState(ComputeIconState(IconStateInputsOf(control_)));
}

void TStsMonDlg::ShowRows()
{
    const TFPCustomControl& c = control_;
    lastError_->setText(CodeLine(static_cast<unsigned>(c.LastError()), c.LastErrorMsg()));
    // A non-success error is painted with the Alarm tone; a success is plain.
    PaintTone(lastError_, c.LastError() != EFP_Success ? TRowTone::Alarm : TRowTone::Plain);
    lastCommand_->setText(CodeLine(c.LastCommand(), c.LastCommandMsg()));
    returnCode_->setText(CodeLine(c.ReturnCode(), c.ReturnCodeMsg()));
    PaintTone(returnCode_, c.ReturnCode() != 0 ? TRowTone::Alarm : TRowTone::Plain);

    // The group titles carry the raw status words as four hex digits next to their decoded rows.
    fiscalGroup_->setTitle(TrQ("FISCAL STATUS : ") + Hex4(c.FiscalStatus()));
    // No answer yet: the zeros say nothing about the mode, nor that the
    // printer is on line.
    const TRowLook unknown{"Unknown", TRowTone::Plain};
    // Before any status answer, mode and online show "Unknown" instead of reading the zeroed
    // words.
    PaintLook(mode_, c.StatusAnswered() ? FiscalModeLook(c.FiscalMode()) : unknown);
    PaintLook(techMode_, TechModeLook(c.TechMode()));
    PaintLook(fiscalMemory_, FiscalMemoryLook(c.FiscalMemoryStatus()));
    PaintLook(salesPeriod_, SalesPeriodLook(c.SalesPeriod()));
    PaintLook(subState_, SubStateLook(c.FiscalSubStates()));
    PaintLook(document_, DocumentLook(c.Document()));

    printerGroup_->setTitle(TrQ("PRINTER STATUS : ") + Hex4(c.PrinterStatus()));
    PaintLook(online_, c.StatusAnswered() ? OnlineLook(c.PrtOnline()) : unknown);
    PaintLook(printerError_, PrinterErrorLook(c.PrtError()));
    PaintLook(cover_, CoverLook(c.PrtCoverOpen()));
    PaintLook(cashDrawer_, CashDrawerLook(c.PrtCashDrw()));
    PaintLook(station_, StationLook(c.PrtSelectedStation()));
    PaintLook(receipt_, RollLook(c.PrtReceiptState()));
    // This family's journal bits mean something else.
    if (!selvo_)
        PaintLook(journal_, RollLook(c.PrtJournalState()));
    PaintLook(slip_, SlipLook(c.PrtSlipState()));
    PaintLook(loadSensor_, SensorLook("Start", c.PrtSlipLoadSensor()));
    PaintLook(removeSensor_, SensorLook("End", c.PrtSlipRmvSensor()));
    PaintLook(validSensor_, SensorLook("Validation", c.PrtSlipValidSensor()));

    const TComState state = c.State();
    // Connect and Config are enabled only while the port is closed, and Get status only while the
    // state is idle.
    connect_->setEnabled(state == EFP_S_Close);
    config_->setEnabled(state == EFP_S_Close);
    getStatus_->setEnabled(state == EFP_S_Idle);

    QPalette syncColours = palette();
    // With sync mode on the panel is black and sunken; off, it is silver and raised.
    syncColours.setColor(QPalette::WindowText, c.SyncMode() ? QColor(Qt::black) : kSilver);
    sync_->setPalette(syncColours);
    sync_->setFrameShadow(c.SyncMode() ? QFrame::Sunken : QFrame::Raised);
    port_->setText(PortName(c.CommPort()));
    baud_->setText(BaudName(c.BaudRate()));
}

// The rows' values are catalogue texts too; the icon state and a running
// blink stay as they are.
void TStsMonDlg::Retranslate()
{
    setWindowTitle(TrQ("ORVEX Fiscal Printer - Status monitor"));
    title_->setText(TrQ("ORVEX FISCAL PRINTER"));
    connect_->setText(TrQ("&Conect"));
    config_->setText(TrQ("C&onfig"));
    getStatus_->setText(TrQ("&Get status"));
    for (const auto& [label, key] : captions_)
        label->setText(TrQ(key));
    // ShowRows runs again because the row values are catalogue texts as well; PaintIconPanel and
    // ShowMessage rebuild their texts from the stored icon state and message key.
    ShowRows();
    PaintIconPanel();
    ShowMessage();
    // Longer texts resize the window now, not at the next event.
    layout()->activate();
}

void TStsMonDlg::ShowMonitor()
{
    // The window is refreshed before it appears, so it never shows stale values.
    Refresh();
    if (!placed_) {
        placed_ = true;
        // adjustSize settles the fixed size first, so frameGeometry is the final size when it is
        // centred.
        adjustSize();
        QRect frame = frameGeometry();
        // The window is centred on the main form if that form is visible, otherwise on its
        // screen's available area; later openings leave it wherever the user moved it.
        if (mainForm_ && mainForm_->isVisible())
            frame.moveCenter(mainForm_->frameGeometry().center());
        else if (QScreen* screen = this->screen())
            frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Left minimized by the user, it would stay out of sight however often it is opened.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Show, raise and activate together bring the window to the front even when it is already open
    // behind others.
    show();
    raise();
    activateWindow();
}

// Every event except CommandSent and IntermediateAnswer sets its message and then falls through to
// Refresh, which also ends any blink.
void TStsMonDlg::Notify(TStatusMonitorEvent event)
{
    switch (event) {
    case TStatusMonitorEvent::PortOpened:
        SetMessage("Port is open");
        break;
    case TStatusMonitorEvent::PortClosed:
        SetMessage("Port closed");
        break;
    case TStatusMonitorEvent::CommandSent:
        // The command's text is appended to the key untranslated, as the suffix.
        SetMessage("Command: ", control_.LastCommandMsg());
        Refresh();
        // The busy state must come after Refresh; the other way round, Refresh would replace it
        // with the computed state.
        SetIconState(icsBusy);
        return;
    case TStatusMonitorEvent::AnswerReceived:
        SetMessage("Answer recieved");
        break;
    case TStatusMonitorEvent::OperationCanceled:
        SetMessage("Canceled operation");
        break;
    case TStatusMonitorEvent::OperationError:
        SetMessage("Error");
        break;
    case TStatusMonitorEvent::IntermediateAnswer:
        // A second answer during a blink starts it again but keeps the state
        // to come back to.
        if (!Blinking())
            blinkRestore_ = iconState_;
        // The step is set to -1 so that BlinkNext starts from step 0.
        blinkStep_ = -1;
        BlinkNext();
        return;
    }
    Refresh();
}

// With the default steps: step 0 shows state 2 for 50 ms, step 1 state 1 for 35 ms, step 2 state 2
// for 50 ms; at step 3 the index passes the end, so blinkRestore_ comes back and the blink ends
// after 135 ms in all.
void TStsMonDlg::BlinkNext()
{
    ++blinkStep_;
    if (blinkStep_ >= static_cast<int>(blinkSteps_.size())) {
        blinkStep_ = -1;
        SetIconState(blinkRestore_);
        return;
    }
    SetIconState(blinkSteps_[blinkStep_].state);
    blinkTimer_.start(blinkSteps_[blinkStep_].ms);
}

void TStsMonDlg::SetIconState(int state)
{
    // The signal is emitted even when the state has not changed.
    iconState_ = state;
    PaintIconPanel();
    emit IconStateChanged(state);
}

void TStsMonDlg::PaintIconPanel()
{
    iconImage_->setPixmap(IconStatePixmap(iconState_));
    iconText_->setText(TrQ(IconStateText(iconState_)));
    // repaint draws at once rather than at the next paint event, so blink steps only tens of
    // milliseconds apart are actually seen; a hidden window is skipped.
    if (isVisible()) {
        iconImage_->repaint();
        iconText_->repaint();
    }
}

// The key is kept and translated whenever it is displayed, so Retranslate can redo the message;
// the suffix stays as it was given.
void TStsMonDlg::SetMessage(const char* key, const std::string& suffix)
{
    messageKey_ = key;
    messageSuffix_ = suffix;
    ShowMessage();
}

void TStsMonDlg::ShowMessage()
{
    // Before any message the panel is empty.
    message_->setText(messageKey_ ? TrQ(messageKey_) + FromUtf8(messageSuffix_) : QString());
}

void TStsMonDlg::OnConnect()
{
    // Whether or not the port opened, Refresh updates the buttons and rows from the control's new
    // state.
    if (!control_.OpenPort())
        SetMessage("Open port error");
    Refresh();
}

void TStsMonDlg::OnConfig()
{
    if (!control_.OpenConfigDialog())
        SetMessage("Error at config");
    Refresh();
}

void TStsMonDlg::OnGetStatus()
{
    // An exception thrown from CmdGetStatus leaves sent false, so it ends in the same message as a
    // false answer.
    bool sent = false;
    try {
        sent = control_.CmdGetStatus();
    } catch (const std::exception&) {
        // With HandleError on the control raises instead of answering false;
        // here that is the same failure.
    }
    if (!sent)
        SetMessage("Send status cmd error");
    Refresh();
}

void TStsMonDlg::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes the window; with a modifier, or any other key, the key goes on to
    // QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kelt
