/*
 * Edits one printer entry in a form. The constructor fills the fields from the given entry,
 * Printer() reads them back into a fresh entry, and accept() closes the dialog only when
 * PrinterEntryProblem finds nothing wrong with that entry against the other entries. The three TLS
 * file fields follow the port text: UpdateTls enables them only while the port parses as a network
 * address with TLS, and Printer() copies them only while they are enabled. Every text read back is
 * trimmed at both ends.
 */
#include "app/bench/printer_edit_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/network_address.h"

namespace kelt {

namespace {

// Values are shown untrimmed, exactly as stored.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Every value read back is trimmed, so "  /dev/ttyUSB0 " is kept as "/dev/ttyUSB0" and a field of
// spaces becomes empty.
std::string S(const QString& text)
{
    return text.trimmed().toStdString();
}

} // namespace

TPrinterEditDialog::TPrinterEditDialog(const TPrinterEntry& printer, std::vector<TPrinterEntry> others,
                                       QWidget* parent)
    : QDialog(parent),
      edtName(new QLineEdit(Q(printer.name))),
      edtPort(new QLineEdit(Q(printer.port))),
      cmbSpeed(new QComboBox),
      cmbProtocol(new QComboBox),
      edtCa(new QLineEdit(Q(printer.tls.caFile))),
      edtCert(new QLineEdit(Q(printer.tls.certFile))),
      edtKey(new QLineEdit(Q(printer.tls.keyFile))),
      lblProblem(new QLabel),
      others_(std::move(others))
{
    setObjectName(QStringLiteral("PrinterEditDialog"));
    // An entry with no name is taken as a new one; this changes only the title.
    setWindowTitle(printer.name.empty() ? QStringLiteral("Nueva impresora") : QStringLiteral("Impresora"));
    edtName->setObjectName(QStringLiteral("edtName"));
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setPlaceholderText(QStringLiteral("/dev/ttyUSB0 o rfc2217://equipo:puerto"));
    edtPort->setMinimumWidth(360);
    cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    // Items are added in enum order from br1200 to br115200, each carrying its enum value as item
    // data. Both the index set from printer.baud and the index read back in Printer() rely on this
    // order.
    for (int baud = br1200; baud <= br115200; ++baud)
        cmbSpeed->addItem(QStringLiteral("%1 bit/s").arg(BitsPerSecond(static_cast<TBaudRate>(baud))), baud);
    cmbSpeed->setCurrentIndex(printer.baud);
    cmbProtocol->setObjectName(QStringLiteral("cmbProtocol"));
    cmbProtocol->addItem(QStringLiteral("Compatible"));
    cmbProtocol->addItem(QStringLiteral("Extendido"));
    // Any protocol other than protocol_Compatible is shown as the second item, and Printer() maps
    // that item back to protocol_Extended.
    cmbProtocol->setCurrentIndex(printer.protocol == protocol_Compatible ? 0 : 1);
    edtCa->setObjectName(QStringLiteral("edtCa"));
    edtCert->setObjectName(QStringLiteral("edtCert"));
    edtKey->setObjectName(QStringLiteral("edtKey"));
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setWordWrap(true);
    lblProblem->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nombre :"), edtName);
    form->addRow(QStringLiteral("Puerto :"), edtPort);
    form->addRow(QStringLiteral("Velocidad :"), cmbSpeed);
    form->addRow(QStringLiteral("Protocolo :"), cmbProtocol);
    form->addRow(QStringLiteral("CA del servidor :"), edtCa);
    form->addRow(QStringLiteral("Certificado propio :"), edtCert);
    form->addRow(QStringLiteral("Clave del certificado :"), edtKey);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setText(QStringLiteral("&Aceptar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    // The connection names QDialog::accept, but the call is virtual, so OK runs the overriding
    // accept() and its check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblProblem);
    layout->addWidget(buttons);
    // UpdateTls runs once here as well, so the file fields start enabled or disabled to match the
    // loaded port, not only after the first edit.
    connect(edtPort, &QLineEdit::textChanged, this, [this] { UpdateTls(); });
    UpdateTls();
}

// The files only mean something for a TLS address.
void TPrinterEditDialog::UpdateTls()
{
    // A port that does not parse, such as a serial device path, gives no address and so disables
    // the fields.
    const std::optional<TNetworkAddress> address = ParseNetworkAddress(S(edtPort->text()));
    const bool tls = address && address->tls;
    for (QLineEdit* edit : {edtCa, edtCert, edtKey})
        edit->setEnabled(tls);
}

TPrinterEntry TPrinterEditDialog::Printer() const
{
    TPrinterEntry printer;
    printer.name = S(edtName->text());
    printer.port = S(edtPort->text());
    printer.baud = static_cast<TBaudRate>(cmbSpeed->currentIndex());
    printer.protocol = cmbProtocol->currentIndex() == 0 ? protocol_Compatible : protocol_Extended;
    // With the fields disabled, tls keeps its default value, so file names typed earlier for a TLS
    // port are dropped once the port is no longer one.
    if (edtCa->isEnabled())
        printer.tls = {S(edtCa->text()), S(edtCert->text()), S(edtKey->text())};
    return printer;
}

void TPrinterEditDialog::accept()
{
    // An empty text means no problem. Any other text is shown in red, and the dialog stays open
    // with the user's input intact.
    const std::string problem = PrinterEntryProblem(Printer(), others_);
    if (!problem.empty()) {
        lblProblem->setText(Q(problem));
        return;
    }
    QDialog::accept();
}

} // namespace kelt
