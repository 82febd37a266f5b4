#pragma once
// One printer of the bench, typed or changed by hand: its name, its port (a
// device, a /dev/serial/by-id name or a network address), speed, protocol
// and, for a TLS address, its files. Nothing is kept until it can be.

#include <vector>

#include <QDialog>

#include "printers/printer_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelt {

class TPrinterEditDialog : public QDialog {
    Q_OBJECT
public:
    // others: the rest of the list, whose names this one must not repeat.
    TPrinterEditDialog(const TPrinterEntry& printer, std::vector<TPrinterEntry> others, QWidget* parent = nullptr);

    TPrinterEntry Printer() const;

    QLineEdit* edtName;
    QLineEdit* edtPort;
    QComboBox* cmbSpeed;
    QComboBox* cmbProtocol;
    QLineEdit* edtCa;
    QLineEdit* edtCert;
    QLineEdit* edtKey;
    QLabel* lblProblem;
    QPushButton* btnOk;

    void accept() override;

private:
    void UpdateTls();

    std::vector<TPrinterEntry> others_;
};

} // namespace kelt
