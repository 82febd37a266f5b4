/*
 * Builds a dialog that offers printers to add, drawn from two sources and shown together in one
 * tree under two headings. The serial offers are worked out once, in the constructor, from the
 * devices passed in. The network offers come from a DNS-SD listening that runs on a thread of the
 * dialog's own. The constructor starts that listening at once. Its result comes back through a
 * queued call to NetworkFound, which joins the thread, turns the services into offers and rebuilds
 * the tree through ShowOffers. Chosen reads the checked rows back as printer entries.
 */
#include "app/bench/printer_add_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelt {

namespace {

// Long enough for the announcements of a shop's network to come in; the
// listening ends sooner once the resolver has told all it knows.
constexpr std::chrono::milliseconds kListenFor{3000};

// Column indexes of the tree. ColPort also holds the row's port under Qt::UserRole, which
// ShowOffers uses to match rows across rebuilds.
enum TColumn { ColName, ColPort, ColWhat };

// Converts the std::string fields of offers, entries and browse errors for display.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// The list of printers already on the bench is kept in list_; every rebuild of the tree settles
// the offers against it.
TPrinterAddDialog::TPrinterAddDialog(std::vector<TPrinterEntry> list, std::vector<TSerialDeviceInfo> devices,
                                     TBaudRate baud, TProtocolType protocol, QWidget* parent)
    : QDialog(parent),
      lstOffers(new QTreeWidget),
      cmbSpeed(new QComboBox),
      cmbProtocol(new QComboBox),
      lblNetwork(new QLabel),
      btnSearchNetwork(new QPushButton(QStringLiteral("Buscar en la &red"))),
      list_(std::move(list))
{
    setObjectName(QStringLiteral("PrinterAddDialog"));
    setWindowTitle(QStringLiteral("Agregar impresoras"));
    // Computed only here, with the speed and protocol given to the constructor. Network offers, by
    // contrast, take the combo boxes' values at the moment they arrive.
    serialOffers_ = SerialDeviceOffers(devices, baud, protocol);

    lstOffers->setObjectName(QStringLiteral("lstOffers"));
    lstOffers->setColumnCount(3);
    lstOffers->setHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Puerto"), QStringLiteral("Qué es")});
    lstOffers->setRootIsDecorated(false);
    lstOffers->setMinimumSize(760, 300);
    lstOffers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    // The combo index is used directly as the TBaudRate, both here and when it is read back. This
    // holds only while the items stay in enum order from br1200 and br1200 is the enum's zero.
    for (int b = br1200; b <= br115200; ++b)
        cmbSpeed->addItem(QStringLiteral("%1 bit/s").arg(BitsPerSecond(static_cast<TBaudRate>(b))));
    cmbSpeed->setCurrentIndex(baud);
    cmbProtocol->setObjectName(QStringLiteral("cmbProtocol"));
    cmbProtocol->addItem(QStringLiteral("Compatible"));
    cmbProtocol->addItem(QStringLiteral("Extendido"));
    // Index 0 means Compatible and any other index means Extended; NetworkFound and Chosen read it
    // back the same way.
    cmbProtocol->setCurrentIndex(protocol == protocol_Compatible ? 0 : 1);
    lblNetwork->setObjectName(QStringLiteral("lblNetwork"));
    lblNetwork->setWordWrap(true);
    btnSearchNetwork->setObjectName(QStringLiteral("btnSearchNetwork"));
    connect(btnSearchNetwork, &QPushButton::clicked, this, [this] { SearchNetwork(); });

    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(QStringLiteral("Velocidad :")));
    settings->addWidget(cmbSpeed);
    settings->addSpacing(12);
    settings->addWidget(new QLabel(QStringLiteral("Protocolo :")));
    settings->addWidget(cmbProtocol);
    settings->addStretch();
    settings->addWidget(btnSearchNetwork);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnAdd = buttons->button(QDialogButtonBox::Ok);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setText(QStringLiteral("&Agregar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral(
        "Marque las que quiere agregar; el nombre se puede cambiar con un doble clic. La velocidad y el "
        "protocolo elegidos abajo son los de todas las que se agregan ahora.")));
    layout->addWidget(lstOffers);
    layout->addWidget(lblNetwork);
    layout->addLayout(settings);
    layout->addWidget(buttons);
    // The first showing has the serial devices and the "Buscando…" line; the network heading stays
    // empty until NetworkFound.
    ShowOffers();
    SearchNetwork();
}

// The listening thread captures this, so it is stopped and joined before any member goes.
TPrinterAddDialog::~TPrinterAddDialog()
{
    StopSearch();
}

// Does nothing when no search ever ran, since stop_ is still null and the thread is not joinable.
void TPrinterAddDialog::StopSearch()
{
    if (stop_)
        *stop_ = true;
    // The listening looks at its stop flag every few milliseconds.
    if (search_.joinable())
        search_.join();
}

// Each search gets a fresh stop flag. An earlier thread that sees its own flag raised returns
// without posting, so only the newest search reaches NetworkFound. The button stays disabled until
// that call.
void TPrinterAddDialog::SearchNetwork()
{
    StopSearch();
    searched_ = false;
    btnSearchNetwork->setEnabled(false);
    networkText_ = QStringLiteral("Buscando servidores ser2net anunciados en la red…");
    ShowOffers();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The thread holds its own copy of the shared flag, so the flag outlives any later replacement
    // of stop_.
    search_ = std::thread([this, stop = stop_] {
        const TServiceBrowse browse =
            BrowseAnnouncedServices(kSerialServerServiceType, kListenFor, [stop] { return stop->load(); });
        if (*stop)
            return;
        // The dialog outlives this thread: its destructor joins it.
        QMetaObject::invokeMethod(this, [this, browse] { NetworkFound(browse); }, Qt::QueuedConnection);
    });
}

// Runs on the window's thread after the worker has posted. The worker has nothing left to do but
// return, so the join only waits for that.
void TPrinterAddDialog::NetworkFound(const TServiceBrowse& browse)
{
    if (search_.joinable())
        search_.join();
    btnSearchNetwork->setEnabled(true);
    const TBaudRate baud = static_cast<TBaudRate>(cmbSpeed->currentIndex());
    const TProtocolType protocol = cmbProtocol->currentIndex() == 0 ? protocol_Compatible : protocol_Extended;
    networkOffers_ = AnnouncedServerOffers(browse.services, baud, protocol);
    // done false means no listening took place at all; browse.error gives the reason, shown in
    // place of a count.
    if (!browse.done)
        networkText_ = QStringLiteral("No se buscó en la red: %1.").arg(Q(browse.error));
    else if (networkOffers_.empty())
        networkText_ = QStringLiteral("Ningún servidor ser2net anuncia puertos en la red (DNS-SD).");
    else
        networkText_ = QStringLiteral("Servidores ser2net anunciados en la red: %1 puertos.").arg(networkOffers_.size());
    searched_ = true;
    ShowOffers();
    emit NetworkSearchEnded();
}

// A heading row spanning every column. It is enabled but not checkable, selectable or editable, so
// both the kept-names pass and Chosen skip it.
QTreeWidgetItem* TPrinterAddDialog::Group(const QString& title)
{
    auto* group = new QTreeWidgetItem(lstOffers, {title});
    group->setFirstColumnSpanned(true);
    group->setFlags(Qt::ItemIsEnabled);
    QFont bold = group->font(ColName);
    bold.setBold(true);
    group->setFont(ColName, bold);
    return group;
}

// Rebuilds the whole tree. Before clearing it, each checkable row's port and name are saved,
// joined by a newline, with its check state. A rebuilt offer on the same port gets back that name
// and check; when several saved rows share a port, the last one wins.
void TPrinterAddDialog::ShowOffers()
{
    // Names and checks the technician already changed stay.
    std::vector<std::pair<QString, bool>> kept;
    std::vector<TPrinterOffer> offers = serialOffers_;
    offers.insert(offers.end(), networkOffers_.begin(), networkOffers_.end());
    SettleOffers(offers, list_);
    for (int i = 0; i < lstOffers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstOffers->topLevelItem(i);
        if (item->flags() & Qt::ItemIsUserCheckable)
            kept.emplace_back(item->data(ColPort, Qt::UserRole).toString() + '\n' + item->text(ColName),
                              item->checkState(ColName) == Qt::Checked);
    }
    lstOffers->clear();
    const auto add = [&](const TPrinterOffer& offer) {
        auto* item = new QTreeWidgetItem(lstOffers, {Q(offer.printer.name), Q(offer.printer.port),
                                                     Q(offer.description)});
        item->setData(ColPort, Qt::UserRole, Q(offer.printer.port));
        // An offer with a problem is shown grey with its reason and cannot be checked, so Chosen
        // never returns it.
        if (!offer.problem.empty()) {
            item->setText(ColWhat, Q(offer.description) + QStringLiteral(" — ") + Q(offer.problem));
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(ColName, QColor(128, 128, 128));
            item->setForeground(ColWhat, QColor(128, 128, 128));
            return;
        }
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        item->setCheckState(ColName, Qt::Unchecked);
        for (const auto& [port, checked] : kept) {
            if (port.section('\n', 0, 0) == Q(offer.printer.port)) {
                item->setText(ColName, port.section('\n', 1));
                item->setCheckState(ColName, checked ? Qt::Checked : Qt::Unchecked);
            }
        }
    };
    Group(QStringLiteral("Dispositivos serie de este equipo"));
    // offers holds the serial ones first and the network ones after, so the split at
    // serialOffers_.size() puts each under its heading.
    for (size_t i = 0; i < serialOffers_.size(); ++i)
        add(offers[i]);
    if (serialOffers_.empty())
        Group(QStringLiteral("   (ninguno)"));
    Group(QStringLiteral("Puertos ser2net anunciados en la red"));
    for (size_t i = serialOffers_.size(); i < offers.size(); ++i)
        add(offers[i]);
    lblNetwork->setText(networkText_);
}

// Takes only rows that are checkable and checked. The name is trimmed and the port taken from its
// column text. The speed and protocol chosen now apply to every row; for example, two rows checked
// with 19200 chosen both come back at 19200.
std::vector<TPrinterEntry> TPrinterAddDialog::Chosen() const
{
    std::vector<TPrinterEntry> chosen;
    const TBaudRate baud = static_cast<TBaudRate>(cmbSpeed->currentIndex());
    const TProtocolType protocol = cmbProtocol->currentIndex() == 0 ? protocol_Compatible : protocol_Extended;
    for (int i = 0; i < lstOffers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstOffers->topLevelItem(i);
        if (!(item->flags() & Qt::ItemIsUserCheckable) || item->checkState(ColName) != Qt::Checked)
            continue;
        TPrinterEntry printer;
        printer.name = item->text(ColName).trimmed().toStdString();
        printer.port = item->text(ColPort).toStdString();
        printer.baud = baud;
        printer.protocol = protocol;
        chosen.push_back(std::move(printer));
    }
    return chosen;
}

} // namespace kelt
