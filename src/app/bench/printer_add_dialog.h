#pragma once
// Adding printers to the bench by finding them, not typing them: every serial
// device this machine has and every network serial server port announced on
// the local network, each with a check box and a name that can be changed.
// The network is listened to on a thread of the dialog's own: the window
// never waits for it.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QDialog>

#include "printers/printer_offers.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelt {

class TPrinterAddDialog : public QDialog {
    Q_OBJECT
public:
    // list: the printers already there; devices: the serial devices present.
    TPrinterAddDialog(std::vector<TPrinterEntry> list, std::vector<TSerialDeviceInfo> devices, TBaudRate baud,
                      TProtocolType protocol, QWidget* parent = nullptr);
    ~TPrinterAddDialog() override;

    // The offers checked, with the names as edited and the speed and protocol chosen.
    std::vector<TPrinterEntry> Chosen() const;

    QTreeWidget* lstOffers;
    QComboBox* cmbSpeed;
    QComboBox* cmbProtocol;
    QLabel* lblNetwork;
    QPushButton* btnSearchNetwork;
    QPushButton* btnAdd;

    // Listens to the network again (at start it does by itself).
    void SearchNetwork();
    // The listening has ended and its offers are shown.
    bool NetworkSearched() const { return searched_; }

signals:
    void NetworkSearchEnded();

private:
    void ShowOffers();
    void NetworkFound(const TServiceBrowse& browse);
    void StopSearch();
    QTreeWidgetItem* Group(const QString& title);

    std::vector<TPrinterEntry> list_;
    std::vector<TPrinterOffer> serialOffers_;
    std::vector<TPrinterOffer> networkOffers_;
    QString networkText_;
    bool searched_ = false;
    std::thread search_;
    std::shared_ptr<std::atomic<bool>> stop_;
};

} // namespace kelt
