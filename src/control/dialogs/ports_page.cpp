/*
 * Shows, for each port ordinal, the device it resolves to and whether that device is present,
 * lists the present serial devices with the ports reaching them, and edits a network address and
 * TLS files for one chosen port. The state lives in map_ (port to device name or address) and tls_
 * (port to files), and the monitor supplies the devices. Refill rebuilds every port's choice from
 * map_, then ShowStates redraws presence. Chosen and AddressChosen write the user's input into
 * map_ and tls_ and emit MappingChanged; SetDeviceMap, SetTlsMap and the monitor's DevicesChanged
 * only redraw.
 */
#include "ports_page.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "control/dialogs/device_monitor.h"
#include "control/dialogs/qt_text.h"
#include "platform/network_address.h"
#include "platform/serial_devices.h"

namespace kelt {

namespace {

// Column indexes of the port table and the device list; the last member of each enum is its column
// count.
enum PortColumn { colPort, colDevice, colState, PortColumns };
enum DeviceColumn { colName, colMappedPorts, colDescription, colStableName, DeviceColumns };

// Rows each list shows before it scrolls, used to set the minimum heights.
constexpr int kVisiblePortRows = 8;
constexpr int kVisibleDeviceRows = 4;
constexpr int kPageWidthInCharacters = 100;

QString Q(const std::string& text)
{
    return FromUtf8(text);
}

} // namespace

QString TPortsPage::PortCaption(int portOrdinal)
{
    // Ordinals count from 0, so ordinal 2 is Com 3; the USB ordinal gets its own caption.
    return portOrdinal == kUsbPortOrdinal ? QStringLiteral("USB") : QStringLiteral("Com %1").arg(portOrdinal + 1);
}

QString TPortsPage::Describe(const TSerialDeviceInfo& device)
{
    // A UART gets one fixed text; every other kind is described from its USB descriptors.
    if (device.kind == TSerialDeviceKind::Uart)
        return TrQ("Serial port of the computer");
    // Manufacturer and product are joined and trimmed, so a missing one leaves no stray space, and
    // if both are missing the kind picks a generic text; for example, ids abcd and 1234 with
    // serial X1 then append " (abcd:1234), serial number X1".
    QString text = (Q(device.manufacturer) + ' ' + Q(device.product)).trimmed();
    if (text.isEmpty())
        text = device.kind == TSerialDeviceKind::UsbSerial ? TrQ("USB serial adapter") : TrQ("USB serial device");
    if (!device.vendorId.empty())
        text += QStringLiteral(" (%1:%2)").arg(Q(device.vendorId), Q(device.productId));
    if (!device.serialNumber.empty())
        text += QStringLiteral(", ") + TrQ("serial number") + ' ' + Q(device.serialNumber);
    return text;
}

TPortsPage::TPortsPage(TDeviceMonitor& devices, QWidget* parent)
    : QWidget(parent),
      monitor_(devices),
      portsLabel_(new QLabel),
      devicesLabel_(new QLabel),
      ports_(new QTableWidget(kPortCount, PortColumns)),
      devices_(new QTreeWidget),
      networkLabel_(new QLabel),
      networkPort_(new QComboBox),
      addressLabel_(new QLabel),
      address_(new QLineEdit),
      caLabel_(new QLabel),
      ca_(new QLineEdit),
      certLabel_(new QLabel),
      cert_(new QLineEdit),
      keyLabel_(new QLabel),
      key_(new QLineEdit),
      useAddress_(new QPushButton),
      notice_(new QLabel)
{
    setObjectName("PortsPage");
    ports_->setObjectName("PortTable");
    devices_->setObjectName("DeviceList");

    ports_->verticalHeader()->hide();
    ports_->setSelectionMode(QAbstractItemView::NoSelection);
    ports_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ports_->horizontalHeader()->setSectionResizeMode(colPort, QHeaderView::ResizeToContents);
    ports_->horizontalHeader()->setSectionResizeMode(colDevice, QHeaderView::Stretch);
    ports_->horizontalHeader()->setSectionResizeMode(colState, QHeaderView::ResizeToContents);
    // Each row holds a caption item, an empty state item that ShowStates fills, and a read-only
    // device choice; the lambda captures the row so that Chosen knows which port changed.
    for (int n = 0; n < kPortCount; ++n) {
        ports_->setItem(n, colPort, new QTableWidgetItem(PortCaption(n)));
        ports_->setItem(n, colState, new QTableWidgetItem);
        auto* choice = new QComboBox;
        choice->setObjectName(QStringLiteral("DeviceChoice%1").arg(n));
        choice->setEditable(false);
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(28);
        ports_->setCellWidget(n, colDevice, choice);
        connect(choice, &QComboBox::currentIndexChanged, this, [this, n] { Chosen(n); });
    }
    // Rows are sized first so rowHeight(0) is the real height; for example, a 24-pixel header and
    // 30-pixel rows give 24 + 8 * 30 + 4 = 268 pixels.
    ports_->resizeRowsToContents();
    const int rowHeight = ports_->rowHeight(0);
    ports_->setMinimumHeight(ports_->horizontalHeader()->sizeHint().height() + kVisiblePortRows * rowHeight + 4);

    // Wide enough for a device's name and description beside each port.
    setMinimumWidth(fontMetrics().averageCharWidth() * kPageWidthInCharacters);

    devices_->setColumnCount(DeviceColumns);
    devices_->setRootIsDecorated(false);
    devices_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The device list borrows the port table's row height for its four visible rows.
    devices_->setMinimumHeight(devices_->header()->sizeHint().height() + kVisibleDeviceRows * rowHeight + 4);

    networkPort_->setObjectName("NetworkPort");
    address_->setObjectName("NetworkAddress");
    ca_->setObjectName("TlsCa");
    cert_->setObjectName("TlsCertificate");
    key_->setObjectName("TlsKey");
    useAddress_->setObjectName("UseAddress");
    notice_->setObjectName("NetworkNotice");
    notice_->setWordWrap(true);
    // Room for two lines from the start: a notice that appears is read whole,
    // and the page does not jump.
    notice_->setMinimumHeight(2 * notice_->fontMetrics().lineSpacing());
    address_->setPlaceholderText(QStringLiteral("rfc2217://equipo:2001"));
    // Each item's data is its port ordinal, which ShowNetworkPort and AddressChosen read back
    // through currentData.
    for (int n = 0; n < kPortCount; ++n)
        networkPort_->addItem(PortCaption(n), n);
    // Row 0 holds the port, the address and the button; row 1 the CA file across the middle; row 2
    // the certificate and key side by side. Columns 2 and 4 take the spare width.
    auto* network = new QGridLayout;
    network->addWidget(networkPort_, 0, 0);
    network->addWidget(addressLabel_, 0, 1);
    network->addWidget(address_, 0, 2, 1, 3);
    network->addWidget(useAddress_, 0, 5);
    network->addWidget(caLabel_, 1, 1);
    network->addWidget(ca_, 1, 2, 1, 4);
    network->addWidget(certLabel_, 2, 1);
    network->addWidget(cert_, 2, 2);
    network->addWidget(keyLabel_, 2, 3);
    network->addWidget(key_, 2, 4, 1, 2);
    network->setColumnStretch(2, 1);
    network->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(portsLabel_);
    // When the page grows, the port table gets twice the stretch of the device list.
    layout->addWidget(ports_, 2);
    layout->addWidget(networkLabel_);
    layout->addLayout(network);
    layout->addWidget(notice_);
    layout->addWidget(devicesLabel_);
    layout->addWidget(devices_, 1);

    connect(networkPort_, &QComboBox::currentIndexChanged, this, [this] { ShowNetworkPort(); });
    connect(useAddress_, &QPushButton::clicked, this, [this] { AddressChosen(); });
    connect(address_, &QLineEdit::returnPressed, this, [this] { AddressChosen(); });

    // A device plugged in or pulled out shows at once.
    connect(&monitor_, &TDeviceMonitor::DevicesChanged, this, [this] { Refill(); });
    // Retranslate ends in Refill, so this call also fills both tables for the first time.
    Retranslate();
}

QComboBox* TPortsPage::DeviceChoice(int portOrdinal) const
{
    // Null when the cell holds no combo box, for example for an ordinal outside the table.
    return qobject_cast<QComboBox*>(ports_->cellWidget(portOrdinal, colDevice));
}

QString TPortsPage::PortState(int portOrdinal) const
{
    return ports_->item(portOrdinal, colState)->text();
}

void TPortsPage::SetDeviceMap(const TDeviceMap& devices)
{
    // Refill rebuilds the choices and states for the new map, then ShowNetworkPort shows the
    // selected network port's address and files; neither emits MappingChanged.
    map_ = devices;
    Refill();
    ShowNetworkPort();
}

void TPortsPage::SetTlsMap(const TTlsMap& files)
{
    tls_ = files;
    ShowNetworkPort();
}

QString TPortsPage::NetworkNotice() const
{
    return notice_->text();
}

// The chosen port's address and files as kept, for the technician to change.
void TPortsPage::ShowNetworkPort()
{
    const int n = networkPort_->currentData().toInt();
    // A port mapped to a local device shows an empty address field rather than its device name.
    address_->setText(IsNetworkName(map_[n]) ? Q(map_[n]) : QString());
    ca_->setText(Q(tls_[n].caFile));
    cert_->setText(Q(tls_[n].certFile));
    key_->setText(Q(tls_[n].keyFile));
    SayOfAddress(n);
}

void TPortsPage::SayOfAddress(int n)
{
    // Parsed from the stored mapping, not from the field, so the notice speaks of what the port
    // will actually use.
    const std::optional<TNetworkAddress> address = ParseNetworkAddress(map_[n]);
    QString unreadable;
    // Only a TLS address reads its files; if several are unreadable, the last one in CA,
    // certificate, key order is named.
    if (address && address->tls)
        for (const std::string* file : {&tls_[n].caFile, &tls_[n].certFile, &tls_[n].keyFile})
            if (!file->empty() && !QFileInfo(Q(*file)).isReadable())
                unreadable = Q(*file);
    // Files that the port's kind leaves unused would make a plain link look protected.
    const bool tlsFiles = !tls_[n].caFile.empty() || !tls_[n].certFile.empty() || !tls_[n].keyFile.empty();
    // The checks run in this order, and the first that holds sets the only notice shown: stray TLS
    // files, no address, an unreadable file, clear text to a non-local host, then raw TCP.
    if (tlsFiles && !(address && address->tls))
        notice_->setText(address ? TrQ("TLS files are used only with rfc2217+tls:// or tls:// addresses: this one "
                                       "does not use them, and its traffic travels in the clear.")
                                 : TrQ("TLS files are used only with rfc2217+tls:// or tls:// addresses: this port "
                                       "has none and does not use them."));
    else if (!address)
        notice_->clear();
    else if (!unreadable.isEmpty())
        notice_->setText(TrQ("This file cannot be read; the port will not open until it can:") + ' ' + unreadable);
    else if (!address->tls && !IsLocalNetworkHost(address->host))
        notice_->setText(TrQ("The traffic with this address travels in the clear, fiscal data included, "
                             "across networks that are not yours: use rfc2217+tls:// or tls://."));
    else if (!address->telnet)
        notice_->setText(TrQ("Raw TCP: the line speed is the server's; the search tries only the current one."));
    else
        notice_->clear();
}

// The address typed goes on the port as typed, once it reads as one.
void TPortsPage::AddressChosen()
{
    // The port comes from the combo's item data, as in ShowNetworkPort.
    const int n = networkPort_->currentData().toInt();
    const std::string typed = address_->text().toStdString();
    // A malformed address is reported and nothing is stored; an empty field is allowed through.
    if (!typed.empty() && !ParseNetworkAddress(typed)) {
        notice_->setText(TrQ("Not a network address: use rfc2217://host:port, tcp://host:port, "
                             "rfc2217+tls://host:port or tls://host:port."));
        return;
    }
    // The files are stored as typed even for a non-TLS address, and SayOfAddress then warns about
    // them.
    TTlsFiles files{ca_->text().toStdString(), cert_->text().toStdString(), key_->text().toStdString()};
    // An empty address gives the port back to its devices.
    if (typed.empty() && !IsNetworkName(map_[n]) && files == tls_[n])
        return;
    if (!typed.empty() || IsNetworkName(map_[n]))
        map_[n] = typed;
    tls_[n] = files;
    // Refill shows the new mapping in the port's choice, adding an item for the address because no
    // listed device carries it.
    Refill();
    SayOfAddress(n);
    emit MappingChanged();
}

void TPortsPage::Retranslate()
{
    portsLabel_->setText(TrQ("Ports and their devices :"));
    networkLabel_->setText(TrQ("A port on a network serial server (ser2net) :"));
    addressLabel_->setText(TrQ("Address :"));
    caLabel_->setText(TrQ("Server's CA :"));
    certLabel_->setText(TrQ("Certificate :"));
    keyLabel_->setText(TrQ("Key :"));
    useAddress_->setText(TrQ("Use address"));
    devicesLabel_->setText(TrQ("Serial devices present :"));
    ports_->setHorizontalHeaderLabels({TrQ("Port"), TrQ("Device"), TrQ("State")});
    devices_->setHeaderLabels({TrQ("Device"), TrQ("Port"), TrQ("Description"), TrQ("Stable name")});
    Refill();
}

void TPortsPage::FillChoice(int n)
{
    QComboBox* choice = DeviceChoice(n);
    const QSignalBlocker quiet(choice);
    choice->clear();

    // The path the port resolves to for its mapping, together with where that path came from.
    const TPortDevice effective = ResolvePortDevice(n, map_[n]);
    if (effective.source == TDeviceSource::Environment) {
        // The environment wins over any mapping: nothing to choose here.
        choice->addItem(Q(effective.path), Q(map_[n]));
        choice->setEnabled(false);
        choice->setToolTip(TrQ("Set by the environment variable") + ' ' + Q(PortEnvironmentName(n)));
        return;
    }
    choice->setEnabled(true);
    choice->setToolTip(QString());

    // The first item stands for an empty mapping: its data is an empty string, which Chosen stores
    // as no mapping.
    const std::string builtIn = BuiltInDeviceForPort(n);
    choice->addItem(TrQ("Default") + QStringLiteral(" (") + (builtIn.empty() ? TrQ("none") : Q(builtIn)) + ')',
                    QString());
    for (const TSerialDeviceInfo& device : monitor_.Devices()) {
        const QString text = Q(device.name) + QStringLiteral(" - ") + Describe(device);
        // Devices are matched and stored by StableName, which also serves as each item's tooltip.
        choice->addItem(text, Q(device.StableName()));
        choice->setItemData(choice->count() - 1, Q(device.StableName()), Qt::ToolTipRole);
    }
    int selected = 0;
    // An empty mapping selects Default, otherwise the item whose data equals the mapping; a stable
    // name whose adapter is unplugged is not found, so it is appended with " (absent)" and
    // selected, while a network name gets no mark.
    if (!map_[n].empty()) {
        selected = choice->findData(Q(map_[n]));
        if (selected < 0) {
            // Mapped to something not listed: an adapter not plugged in, an emulator's link.
            QString text = Q(map_[n]);
            if (!IsNetworkName(map_[n]) && !DevicePresent(monitor_.Devices(), map_[n]))
                text += QStringLiteral(" (") + TrQ("absent") + ')';
            choice->addItem(text, Q(map_[n]));
            selected = choice->count() - 1;
        }
    }
    choice->setCurrentIndex(selected);
}

void TPortsPage::Refill()
{
    // Set around the rebuild so that Chosen ignores index changes caused by filling, alongside the
    // blocker in FillChoice.
    filling_ = true;
    for (int n = 0; n < kPortCount; ++n)
        FillChoice(n);
    filling_ = false;
    ShowStates();
}

// What each port reaches now, and which ports reach each device.
void TPortsPage::ShowStates()
{
    // One list of port captions per device, in the order of Devices().
    std::vector<QStringList> mappedPorts(monitor_.Devices().size());
    for (int n = 0; n < kPortCount; ++n) {
        // Resolved the same way as in FillChoice, so environment settings and built-in defaults
        // count as well.
        const std::string path = ResolvePortDevice(n, map_[n]).path;
        QTableWidgetItem* state = ports_->item(n, colState);
        // A server's port is there while its connection is: no folder shows it.
        if (IsNetworkName(path)) {
            state->setText(TrQ("Network"));
            state->setForeground(palette().text());
            continue;
        }
        const bool present = DevicePresent(monitor_.Devices(), path);
        state->setText(present ? TrQ("Present") : TrQ("Absent"));
        state->setForeground(present ? palette().text() : QBrush(Qt::darkRed));
        if (const TSerialDeviceInfo* device = monitor_.Find(path))
            mappedPorts[static_cast<size_t>(device - monitor_.Devices().data())] << PortCaption(n);
    }

    // Rebuilt from scratch on every call, so any selection in the list is lost.
    devices_->clear();
    for (size_t i = 0; i < monitor_.Devices().size(); ++i) {
        const TSerialDeviceInfo& device = monitor_.Devices()[i];
        auto* row = new QTreeWidgetItem(devices_);
        row->setText(colName, Q(device.path));
        row->setText(colDescription, Describe(device));
        // Only the last part of the by-id path is shown, with the full path as the tooltip; both
        // are empty when the device has none.
        row->setText(colStableName,
                     device.byId.empty() ? QString() : Q(std::filesystem::path(device.byId).filename().string()));
        row->setToolTip(colStableName, Q(device.byId));
        row->setText(colMappedPorts, mappedPorts[i].join(QStringLiteral(", ")));
    }
    for (int c = 0; c < DeviceColumns; ++c)
        devices_->resizeColumnToContents(c);
}

void TPortsPage::Chosen(int n)
{
    // Index changes made while filling are not choices by the user.
    if (filling_)
        return;
    // Stores the item's data: empty for Default, a stable name for a device, or the mapping itself
    // for an absent or unlisted one.
    map_[n] = DeviceChoice(n)->currentData().toString().toStdString();
    ShowStates();
    emit MappingChanged();
}

} // namespace kelt
