/*
 * Builds the link-settings dialog as two tabs over an OK and a Cancel button: one tab is a form of
 * three read-only lists (port, baud rate and protocol), the other is the page of ports.
 * SetSettings fills the lists and the page with signals blocked, so only the user's own changes
 * reach EnableOk and make OK available. Settings reads the selection back as list indexes cast to
 * the settings' enumerations, plus the page's device and TLS maps. Retranslate sets every visible
 * text, refills the lists without losing their selection, and widens the tabs to fit the title.
 */
#include "config_dlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "control/dialogs/ports_page.h"
#include "control/dialogs/qt_text.h"

namespace kelt {

namespace {

// Shown as is, without translation; the position of each text is the baud-rate value that Settings
// and SetSettings convert to and from the list index.
constexpr const char* kBaudTexts[] = {
    "1200 bps", "2400 bps", "4800 bps", "9600 bps", "19200 bps", "38400 bps", "57600 bps", "115200 bps",
};
// Catalogue keys: Retranslate passes each one through TrQ, so the list shows translated text while
// indexes 0 and 1 remain the protocol values.
constexpr const char* kProtocolTexts[] = {"Compatible", "Extended"};

// Re-applies the item texts without touching the selection or raising a change.
void SetItems(QComboBox* list, const QStringList& texts)
{
    // Blocked because clearing and refilling move the current index, and that change must not
    // reach EnableOk and enable OK.
    const QSignalBlocker quiet(list);
    const int selected = list->currentIndex();
    // The first call finds the list empty (count 0) and fills it; later calls with the same number
    // of texts only rename the items, so the selection is kept.
    if (list->count() != texts.size()) {
        list->clear();
        list->addItems(texts);
    } else {
        for (int i = 0; i < texts.size(); ++i)
            list->setItemText(i, texts[i]);
    }
    // An empty list reports index -1, so falling back to 0 makes the first fill select the first
    // item, for example Com 1 in the port list.
    list->setCurrentIndex(selected < 0 ? 0 : selected);
}

} // namespace

TConfigDlg::TConfigDlg(TDeviceMonitor& devices, QWidget* parent)
    : QDialog(parent),
      pages_(new QTabWidget(this)),
      portsPage_(new TPortsPage(devices)),
      portLabel_(new QLabel),
      baudLabel_(new QLabel),
      protocolLabel_(new QLabel),
      port_(new QComboBox),
      baud_(new QComboBox),
      protocol_(new QComboBox),
      ok_(new QPushButton),
      cancel_(new QPushButton)
{
    setObjectName("ConfigDlg");
    // A dialog frame hinted as fixed in size, with a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Object names make these widgets findable by name through QObject::findChild.
    port_->setObjectName("PortList");
    baud_->setObjectName("BaudList");
    protocol_->setObjectName("ProtocolList");
    ok_->setObjectName("OkButton");
    cancel_->setObjectName("CancelButton");
    // Read-only lists, each wide enough for at least 12 characters of content.
    for (QComboBox* list : {port_, baud_, protocol_}) {
        list->setEditable(false);
        list->setMinimumContentsLength(12);
    }

    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The page of ports makes the dialog wide; the three lists keep their own width.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(portLabel_, port_);
    form->addRow(baudLabel_, baud_);
    form->addRow(protocolLabel_, protocol_);
    // Tab texts start empty; Retranslate sets them by tab index, 0 and 1.
    pages_->addTab(page, QString());
    pages_->addTab(portsPage_, QString());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed single border

    // OK starts disabled, and only EnableOk enables it, so until something changes only Cancel is
    // offered.
    ok_->setEnabled(false);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    for (QComboBox* list : {port_, baud_, protocol_})
        connect(list, &QComboBox::currentIndexChanged, this, &TConfigDlg::EnableOk);
    // Pointing a port at another device is a change like any other.
    connect(portsPage_, &TPortsPage::MappingChanged, this, &TConfigDlg::EnableOk);

    // Must come after the layout is created, because Retranslate reads layout() for its margins
    // and activates it.
    Retranslate();
}

// Once the user has changed a list, OK stays available for the dialog's lifetime.
void TConfigDlg::EnableOk()
{
    ok_->setEnabled(true);
}

void TConfigDlg::SetSettings(const TLinkSettings& settings)
{
    // Blocked so that selecting the stored values is not a change and OK stays as it was; the
    // page's setters do not emit MappingChanged either.
    const QSignalBlocker quietPort(port_);
    const QSignalBlocker quietBaud(baud_);
    const QSignalBlocker quietProtocol(protocol_);
    // Each enumeration value is used directly as the list index, so a commPort of 16 selects USB,
    // the seventeenth item.
    port_->setCurrentIndex(static_cast<int>(settings.commPort));
    baud_->setCurrentIndex(static_cast<int>(settings.baudRate));
    protocol_->setCurrentIndex(static_cast<int>(settings.protocol));
    portsPage_->SetDeviceMap(settings.devices);
    portsPage_->SetTlsMap(settings.tls);
}

TLinkSettings TConfigDlg::Settings() const
{
    TLinkSettings settings;
    // The inverse of SetSettings: indexes become enumeration values again, which relies on the
    // lists keeping the order Retranslate gives them.
    settings.commPort = static_cast<TCommPort>(port_->currentIndex());
    settings.baudRate = static_cast<TBaudRate>(baud_->currentIndex());
    settings.protocol = static_cast<TProtocolType>(protocol_->currentIndex());
    settings.devices = portsPage_->DeviceMap();
    settings.tls = portsPage_->TlsMap();
    return settings;
}

void TConfigDlg::Retranslate()
{
    setWindowTitle(TrQ("Config ORVEX Fiscal Printer."));
    pages_->setTabText(0, TrQ("Serial Protocol"));
    pages_->setTabText(1, TrQ("Ports"));
    portsPage_->Retranslate();
    portLabel_->setText(TrQ("Port :"));
    baudLabel_->setText(TrQ("Baud Rate :"));
    protocolLabel_->setText(TrQ("Protocol :"));
    ok_->setText(TrQ("&Ok"));
    cancel_->setText(TrQ("&Cancel"));

    QStringList ports;
    // Sixteen items, Com 1 to Com 16, then USB at index 16.
    for (int n = 1; n <= 16; ++n)
        ports << QStringLiteral("Com %1").arg(n);
    ports << QStringLiteral("USB");
    SetItems(port_, ports);
    QStringList bauds;
    for (const char* text : kBaudTexts)
        bauds << QString::fromUtf8(text);
    SetItems(baud_, bauds);
    QStringList protocols;
    for (const char* key : kProtocolTexts)
        protocols << TrQ(key);
    SetItems(protocol_, protocols);
    // Wide enough that a window manager need not cut the caption short: the
    // caption in a bold title font, and room for the frame's buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    // The tab widget's minimum width is the caption's bold width plus 120 pixels for the frame's
    // buttons, less the layout's side margins; for example, a 280-pixel caption with margins of 9
    // and 9 gives 382.
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    pages_->setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + 120 - margins);
    // Longer texts resize the window now, not at the next event.
    layout()->activate();
}

} // namespace kelt
