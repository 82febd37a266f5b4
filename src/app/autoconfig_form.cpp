#include "app/autoconfig_form.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/message_pump.h"
#include "link/link_timeouts.h"
#include "platform/serial_devices.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A device tried on a port by the node it is today ("/dev/ttyUSB0"), shorter
// than its stable name.
QString DeviceShown(const TPortSpeed& pair)
{
    const std::string node = ResolveDevicePath(pair.device);
    return QString::fromStdString(node.empty() ? pair.device : node);
}

} // namespace

TAutoconfigForm::TAutoconfigForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoconfigForm"));
    setWindowTitle(QStringLiteral("Autodetectar puerto serie y velocidad de transmisión"));
    // A fixed border: a title and a close button, nothing to resize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblComPort = new QLabel(this);
    lblComPort->setObjectName(QStringLiteral("lblComPort"));
    lblBaudRate = new QLabel(this);
    lblBaudRate->setObjectName(QStringLiteral("lblBaudRate"));
    grid->addWidget(BoldLabel(QStringLiteral("Puerto : "), this), 0, 0);
    grid->addWidget(lblComPort, 0, 1);
    grid->addWidget(BoldLabel(QStringLiteral("Velocidad : "), this), 1, 0);
    grid->addWidget(lblBaudRate, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    lblActionNow = new QLabel(this);
    lblActionNow->setObjectName(QStringLiteral("lblActionNow"));
    QFont italic = lblActionNow->font();
    italic.setItalic(true);
    lblActionNow->setFont(italic);
    // Room for the longest text and its dots, and for the whole caption, so
    // the fixed window never clips either.
    QFont titleFont = font();
    titleFont.setBold(true);
    lblActionNow->setMinimumWidth(std::max(
        lblActionNow->fontMetrics().horizontalAdvance(QStringLiteral("No se encontró IF en este puerto..........")),
        QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 120));
    layout->addWidget(lblActionNow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // A fixed border: the dialog keeps the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnCancelClick(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(QDialog::Rejected); });

    dots_.setInterval(LinkTimeouts().autodetectWaitMs);
    connect(&dots_, &QTimer::timeout, this, [this] { AppendDot(); });
}

TAutoconfigForm::~TAutoconfigForm() = default;

int TAutoconfigForm::Execute(TPrinterSteps& steps, TQtMessagePump& pump)
{
    if (pump_)
        disconnect(pump_, nullptr, this, nullptr);
    steps_ = &steps;
    pump_ = &pump;
    // Queued: the search never takes its next step inside the component's
    // message handling, only from the event loop.
    connect(pump_, &TQtMessagePump::Dispatched, this, [this] { Follow(); }, Qt::QueuedConnection);
    started_ = false;
    closeWith_.reset();
    search_.reset();  // the last run's search is over, this one's not begun
    return exec();
}

bool TAutoconfigForm::Searching() const
{
    return search_ && search_->State() != TAutodetectSearch::TState::Idle && !search_->Finished();
}

bool TAutoconfigForm::SearchOver() const
{
    return search_ && search_->Finished();
}

void TAutoconfigForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the dialog is on screen, so the person sees every step.
    if (!started_) {
        started_ = true;
        QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
    }
}

void TAutoconfigForm::FormActivate()
{
    // Closed before its start came round: nobody would see the search, and it
    // would leave the component on a pair the person did not choose.
    if (!isVisible())
        return;
    AutoDetect();
}

void TAutoconfigForm::AutoDetect()
{
    Cancelled = false;
    FoundDevice.clear();
    btnOK->setEnabled(false);
    btnOK->setDefault(false);
    btnCancel->setFocus(Qt::OtherFocusReason);
    if (!steps_)
        return;
    search_ = std::make_unique<TAutodetectSearch>(*steps_, Candidates);
    search_->OnPair = [this](const TPortSpeed& pair) { ShowPair(pair); };
    search_->OnAction = [this](TAutodetectAction action) {
        QString text = QString::fromUtf8(AutodetectActionText(action));
        // Found on a device no port reached: say which, and the port it gets.
        const TPortSpeed& pair = search_->Current();
        if (action == TAutodetectAction::Detected && !pair.device.empty())
            text += QStringLiteral(" en %1; se le asigna %2").arg(DeviceShown(pair), QString::fromUtf8(PortLabel(pair.port)));
        lblActionNow->setText(text);
    };
    dots_.start();
    search_->Start();
    Follow();
}

void TAutoconfigForm::ShowPair(const TPortSpeed& pair)
{
    FoundPort = pair.port;
    FoundBaudRate = pair.baud;
    QString port = QString::fromUtf8(PortLabel(pair.port));
    // A device tried on a port that does not reach it yet.
    if (!pair.device.empty())
        port += QStringLiteral(" (%1)").arg(DeviceShown(pair));
    lblComPort->setText(port);
    lblBaudRate->setText(QString::fromUtf8(BaudLabel(pair.baud)));
}

void TAutoconfigForm::AppendDot()
{
    // Only the waits of an attempt grow dots; the closing once the search is
    // decided keeps its last word ("IF detectada") as it is.
    const TAutodetectSearch::TState state = search_ ? search_->State() : TAutodetectSearch::TState::Idle;
    if (state == TAutodetectSearch::TState::Closing || state == TAutodetectSearch::TState::WaitingAnswer)
        lblActionNow->setText(lblActionNow->text() + QLatin1Char('.'));
}

void TAutoconfigForm::Follow()
{
    if (!search_)
        return;
    search_->Advance();
    if (!search_->Finished())
        return;
    dots_.stop();
    FoundPort = search_->Current().port;
    FoundBaudRate = search_->Current().baud;
    FoundDevice = search_->Found() ? search_->Current().device : std::string();
    btnOK->setEnabled(search_->Found());
    // Enter takes the printer found; Cancel keeps the focus only when none was.
    if (search_->Found()) {
        btnOK->setDefault(true);
        btnOK->setFocus(Qt::OtherFocusReason);
    }
    if (closeWith_) {
        const int result = *closeWith_;
        closeWith_.reset();
        done(result);
    }
}

void TAutoconfigForm::btnCancelClick(int result)
{
    Cancelled = true;
    if (Searching()) {
        // The dialog closes once the port is closed (see Follow).
        closeWith_ = result;
        search_->Cancel();
        Follow();
        return;
    }
    lblActionNow->setText(QString::fromUtf8(AutodetectActionText(TAutodetectAction::Cancelled)));
    done(result);
}

void TAutoconfigForm::reject()
{
    // Escape and the window's close button are "Cancelar".
    btnCancelClick(QDialog::Rejected);
}

} // namespace kelt
