#include "app/tabs/fisc_tab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

namespace {

QLineEdit* Edit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

TFiscTab::TFiscTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabFisc"));
    auto* layout = new QVBoxLayout(this);
    pnlFiscTop = new QWidget(this);
    pnlFiscTop->setObjectName(QStringLiteral("pnlFiscTop"));
    new QHBoxLayout(pnlFiscTop);
    pnlFiscTop->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlFiscTop);

    auto* columns = new QHBoxLayout;
    auto* data = new QGroupBox(QStringLiteral(" Datos fiscales "), this);
    auto* dataForm = new QFormLayout(data);
    edtFiscDataFiscName = Edit("edtFiscDataFiscName", data);
    edtFiscDataRUTNum = Edit("edtFiscDataRUTNum", data);
    edtFiscDataPVNum = Edit("edtFiscDataPVNum", data);
    cmbFiscRespIva = new QComboBox(data);
    cmbFiscRespIva->setObjectName(QStringLiteral("cmbFiscRespIva"));
    edtFiscTFMaxAmount = Edit("edtFiscTFMaxAmount", data);
    dataForm->addRow(QStringLiteral("Razón social:"), edtFiscDataFiscName);
    dataForm->addRow(QStringLiteral("CUIT:"), edtFiscDataRUTNum);
    dataForm->addRow(QStringLiteral("Punto de venta:"), edtFiscDataPVNum);
    dataForm->addRow(QStringLiteral("Responsabilidad IVA:"), cmbFiscRespIva);
    dataForm->addRow(QStringLiteral("Monto máximo T-F:"), edtFiscTFMaxAmount);
    columns->addWidget(data, 1);

    auto* address = new QGroupBox(QStringLiteral(" Domicilio fiscal "), this);
    auto* addressForm = new QFormLayout(address);
    edtFiscAdrStreet = Edit("edtFiscAdrStreet", address);
    edtFiscAdrNumber = Edit("edtFiscAdrNumber", address);
    edtFiscAdrFloor = Edit("edtFiscAdrFloor", address);
    edtFiscAdrApt = Edit("edtFiscAdrApt", address);
    edtFiscAdrCity = Edit("edtFiscAdrCity", address);
    edtFiscAdrPostalCode = Edit("edtFiscAdrPostalCode", address);
    cmbFiscAdrProvince = new QComboBox(address);
    cmbFiscAdrProvince->setObjectName(QStringLiteral("cmbFiscAdrProvince"));
    addressForm->addRow(QStringLiteral("Calle:"), edtFiscAdrStreet);
    addressForm->addRow(QStringLiteral("Número:"), edtFiscAdrNumber);
    addressForm->addRow(QStringLiteral("Piso:"), edtFiscAdrFloor);
    addressForm->addRow(QStringLiteral("Depto.:"), edtFiscAdrApt);
    addressForm->addRow(QStringLiteral("Localidad:"), edtFiscAdrCity);
    addressForm->addRow(QStringLiteral("Código postal:"), edtFiscAdrPostalCode);
    addressForm->addRow(QStringLiteral("Provincia:"), cmbFiscAdrProvince);
    columns->addWidget(address, 1);
    layout->addLayout(columns, 1);

    auto* bottom = new QHBoxLayout;
    for (const char* name : {"actFiscSendData", "actFiscGetData", "actFiscPrtReport"})
        bottom->addWidget(ActionButton(actions, QString::fromLatin1(name), this));
    bottom->addStretch();
    bottom->addWidget(ActionButton(actions, QStringLiteral("actFiscFiscalize"), this));
    bottom->addWidget(ActionButton(actions, QStringLiteral("actFiscBlock"), this));
    layout->addLayout(bottom);
}

} // namespace kelt
