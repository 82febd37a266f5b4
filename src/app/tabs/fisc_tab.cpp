/*
 * Builds the fiscal-data tab: a column of checkable panels for taxpayer data, VAT responsibility,
 * ticket-invoice maximum and standard VAT rate, an address panel beside it, and action buttons
 * below. The constructor only lays out widgets. Bind wires the actions, check boxes, edits and
 * combos, and must run before any handler, because every handler dereferences form_. The current
 * profile is the shared state: FillFromProfile copies it into the controls, and each user edit
 * writes one field back. Sending and reading go through ProfileData and StoreInProfile, which
 * convert text to and from printer text.
 */
#include "app/tabs/fisc_tab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/block_pass_form.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/profiles.h"
#include "app/settings.h"
#include "app/tabs/action_button.h"
#include "app/tabs/confirm_box.h"
#include "app/tabs/line_format.h"
#include "app/tabs/line_tabs.h"
#include "app/tabs/panel_controls.h"
#include "procedures/fiscal_procedures.h"

namespace kelt {

namespace {

// QtWarningMsg is the threshold, so the qCDebug lines in edtFiscDataKeyUp stay silent unless
// logging rules enable this category.
Q_LOGGING_CATEGORY(lcFiscKeys, "kelt.fisc.keys", QtWarningMsg)

const char* const kRespIvaItems[] = {"Responsable Inscripto", "No Responsable", "Monotributista", "IVA Excento",
                                     "Monotributista Social"};

// The list skips code 15, so from "16 - Chaco" on a row's index differs from its leading number
// (index 14 holds 16). For that reason the combo index is always converted through ProvinceIndex
// and ProvinceCode and never stored as the code.
const char* const kProvinceItems[] = {
    "00 - Capital Federal", "01 - Buenos Aires", "02 - Catamarca",   "03 - Córdoba",
    "04 - Corrientes",      "05 - Entre Rios",   "06 - Jujuy",       "07 - Mendoza",
    "08 - La Rioja",        "09 - Salta",        "10 - San Juan",    "11 - San Luis",
    "12 - Santa Fe",        "13 - Santiago del Estero",              "14 - Tucumán",
    "16 - Chaco",           "17 - Chubut",       "18 - Formosa",     "19 - Misiones",
    "20 - Neuquén",         "21 - La Pampa",     "22 - Rio Negro",   "23 - Santa Cruz",
    "24 - Tierra del Fuego"};

// Shared title of the fiscalize and block confirmations.
const QString kImportant = QStringLiteral("IMPORTANTE !!!");

QChar DecimalSeparator()
{
    // The default QLocale decides the separator; if it yields no text, '.' is used.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

// Hundredths as "#0.##": 2100 reads 21, 1050 reads 10,5.
QString HundredthsShort(int32_t value)
{
    // Widening to 64 bits lets the sign be stripped without overflow, even for the lowest int32_t
    // value.
    const int64_t v = value;
    const int64_t magnitude = v < 0 ? -v : v;
    QString text = (v < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
    int fraction = static_cast<int>(magnitude % 100);
    if (fraction == 0)
        return text;
    // The fraction is padded to two digits, so 1005 gives "05" and reads 10,05 rather than 10,5.
    QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    // At most one trailing zero can exist here, because a zero fraction returned above: 1050 gives
    // "50", which is cut to "5".
    if (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return text + DecimalSeparator() + digits;
}

// The hint serves as both tooltip and status tip; a null hint leaves both empty.
QLineEdit* Edit(const char* name, const char* hint, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (hint) {
        edit->setToolTip(QString::fromUtf8(hint));
        edit->setStatusTip(edit->toolTip());
    }
    return edit;
}

QFrame* Panel(QWidget* parent, const char* hint = nullptr)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    if (hint) {
        panel->setToolTip(QString::fromUtf8(hint));
        panel->setStatusTip(panel->toolTip());
    }
    return panel;
}

// Every group starts checked, so actFiscSendDataExecute sends all five groups until the user
// unchecks some.
QCheckBox* GroupCheck(const char* name, const QString& caption, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setChecked(true);
    return check;
}

} // namespace

TFiscTab::TFiscTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabFisc"));
    auto* layout = new QVBoxLayout(this);
    pnlFiscTop = new QWidget(this);
    pnlFiscTop->setObjectName(QStringLiteral("pnlFiscTop"));
    auto* top = new QHBoxLayout(pnlFiscTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    layout->addWidget(pnlFiscTop);

    // "Datos de fiscalización :"
    QFrame* data = Panel(this);
    auto* dataGrid = new QGridLayout(data);
    chkFiscData = GroupCheck("chkFiscData", QStringLiteral("Datos de fiscalización :"), data);
    edtFiscDataFiscName = Edit("edtFiscDataFiscName", "Razón social: hasta 40 caracteres imprimibles", data);
    edtFiscDataRUTNum = Edit("edtFiscDataRUTNum", "CUIT: numérico de 11 digitos exactos sin guiones", data);
    edtFiscDataPVNum = Edit("edtFiscDataPVNum", "Punto de venta: numérico hasta 4 digitos", data);
    dataGrid->addWidget(chkFiscData, 0, 0, 1, 2);
    dataGrid->addWidget(new QLabel(QStringLiteral("Razón social :"), data), 1, 0);
    dataGrid->addWidget(edtFiscDataFiscName, 1, 1);
    dataGrid->addWidget(new QLabel(QStringLiteral("Número de CUIT :"), data), 2, 0);
    dataGrid->addWidget(edtFiscDataRUTNum, 2, 1);
    dataGrid->addWidget(new QLabel(QStringLiteral("Número de caja :"), data), 3, 0);
    dataGrid->addWidget(edtFiscDataPVNum, 3, 1);

    // VAT responsibility.
    QFrame* resp = Panel(this);
    auto* respGrid = new QGridLayout(resp);
    chkFiscRespIva = GroupCheck("chkFiscRespIva", QString(), resp);
    cmbFiscRespIva = new QComboBox(resp);
    cmbFiscRespIva->setObjectName(QStringLiteral("cmbFiscRespIva"));
    for (const char* item : kRespIvaItems)
        cmbFiscRespIva->addItem(QString::fromUtf8(item));
    cmbFiscRespIva->setToolTip(QStringLiteral("Responsabilidad frente al IVA"));
    cmbFiscRespIva->setStatusTip(cmbFiscRespIva->toolTip());
    respGrid->addWidget(chkFiscRespIva, 0, 0);
    respGrid->addWidget(new QLabel(QStringLiteral("Responsabilidad frente al IVA :"), resp), 0, 1);
    respGrid->addWidget(cmbFiscRespIva, 1, 1);
    respGrid->setColumnStretch(1, 1);

    // Ticket-invoice maximum; its check box greys only the label.
    QFrame* tfMax = Panel(this, "Monto máximo de tique-factura");
    auto* tfMaxGrid = new QGridLayout(tfMax);
    chkFiscTFMax = GroupCheck("chkFiscTFMax", QString(), tfMax);
    lblFiscTFMax = new QLabel(QStringLiteral("Monto máximo de tique-factura :"), tfMax);
    edtFiscTFMaxAmount = Edit("edtFiscTFMaxAmount", nullptr, tfMax);
    tfMaxGrid->addWidget(chkFiscTFMax, 0, 0);
    tfMaxGrid->addWidget(lblFiscTFMax, 0, 1);
    tfMaxGrid->addWidget(edtFiscTFMaxAmount, 0, 2);

    // Standard VAT rate: shown, not edited.
    QFrame* ivaStnd = Panel(this, "Tasa de IVA estándar");
    auto* ivaStndGrid = new QGridLayout(ivaStnd);
    chkFiscIvaStnd = GroupCheck("chkFiscIvaStnd", QString(), ivaStnd);
    lblFiscIvaStnd = new QLabel(QStringLiteral("Tasa de IVA estándar ( % ) :"), ivaStnd);
    edtFiscDataMaxDisc = Edit("edtFiscDataMaxDisc", nullptr, ivaStnd);
    edtFiscDataMaxDisc->setEnabled(false);
    ivaStndGrid->addWidget(chkFiscIvaStnd, 0, 0);
    ivaStndGrid->addWidget(lblFiscIvaStnd, 0, 1);
    ivaStndGrid->addWidget(edtFiscDataMaxDisc, 0, 2);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Fecha fiscalización :"), this));
    lblFiscDate = new QLabel(this);
    lblFiscDate->setObjectName(QStringLiteral("lblFiscDate"));
    dateRow->addWidget(lblFiscDate, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(data);
    left->addWidget(resp);
    left->addWidget(tfMax);
    left->addWidget(ivaStnd);
    left->addLayout(dateRow);
    left->addStretch();

    // "Domicilio :"
    QFrame* address = Panel(this);
    auto* addressGrid = new QGridLayout(address);
    chkFiscAddress = GroupCheck("chkFiscAddress", QStringLiteral("Domicilio :"), address);
    edtFiscAdrStreet = Edit("edtFiscAdrStreet", "Calle: texto enriquecido hasta 40 caracteres", address);
    edtFiscAdrNumber = Edit("edtFiscAdrNumber", "Número: alfanumérico hasta 5 caracteres", address);
    edtFiscAdrFloor = Edit("edtFiscAdrFloor", "Piso: opcional, hasta 2 caracteres imprimibles", address);
    edtFiscAdrApt =
        Edit("edtFiscAdrApt", "Departamento/Local/Oficina: opcional, hasta 6 caracteres imprimibles", address);
    edtFiscAdrCity = Edit("edtFiscAdrCity", "Localidad: texto enriquecido hasta 30 caracteres", address);
    edtFiscAdrPostalCode = Edit("edtFiscAdrPostalCode", "Código postal: alfanumérico de 8 caracteres exactos", address);
    for (QLineEdit* rich : {edtFiscAdrStreet, edtFiscAdrCity})
        rich->setFont(LineEditFont());
    cmbFiscAdrProvince = new QComboBox(address);
    cmbFiscAdrProvince->setObjectName(QStringLiteral("cmbFiscAdrProvince"));
    for (const char* item : kProvinceItems)
        cmbFiscAdrProvince->addItem(QString::fromUtf8(item));
    cmbFiscAdrProvince->setToolTip(QStringLiteral("Provincia"));
    cmbFiscAdrProvince->setStatusTip(cmbFiscAdrProvince->toolTip());
    addressGrid->addWidget(chkFiscAddress, 0, 0, 1, 2);
    // Each label and its control share a grid row, starting at 1 under the check box. After the
    // seven rows, row is 8, and stretching that row keeps the fields packed at the top.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Calle :", edtFiscAdrStreet},           {"Nro. :", edtFiscAdrNumber},
        {"Piso :", edtFiscAdrFloor},             {"Dpto./ Local / Ofi. :", edtFiscAdrApt},
        {"Localidad :", edtFiscAdrCity},         {"Cód. postal :", edtFiscAdrPostalCode},
        {"Provincia :", cmbFiscAdrProvince},
    };
    int row = 1;
    for (const auto& [label, control] : rows) {
        addressGrid->addWidget(new QLabel(QString::fromUtf8(label), address), row, 0);
        addressGrid->addWidget(control, row++, 1);
    }
    addressGrid->setRowStretch(row, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(address, 1);
    layout->addLayout(columns, 1);

    auto* bottom = new QHBoxLayout;
    struct Button {
        const char* action;
        const char* name;
    };
    // The buttons take their caption and state from the named actions; their handlers are attached
    // later in Bind.
    for (const Button& b : {Button{"actFiscSendData", "BitBtn12"}, Button{"actFiscGetData", "BitBtn13"},
                            Button{"actFiscPrtReport", "BitBtn6"}}) {
        QPushButton* button = ActionButton(actions, QString::fromLatin1(b.action), this);
        button->setObjectName(QString::fromLatin1(b.name));
        bottom->addWidget(button);
    }
    // This button has no action; Bind connects it to the form's own handler.
    btnFiscQuickview = new QPushButton(QStringLiteral("Vista previa"), this);
    btnFiscQuickview->setObjectName(QStringLiteral("btnFiscQuickview"));
    btnFiscQuickview->setToolTip(QStringLiteral("Pasar la I.F. a modo fiscalizado"));
    btnFiscQuickview->setStatusTip(btnFiscQuickview->toolTip());
    bottom->addWidget(btnFiscQuickview);
    bottom->addStretch();
    for (const Button& b : {Button{"actFiscFiscalize", "BitBtn15"}, Button{"actFiscBlock", "BitBtn10"}}) {
        QPushButton* button = ActionButton(actions, QString::fromLatin1(b.action), this);
        button->setObjectName(QString::fromLatin1(b.name));
        bottom->addWidget(button);
    }
    layout->addLayout(bottom);
}

void TFiscTab::Bind(TMainForm& form)
{
    // Stored first, because every lambda connected below reaches the form through form_.
    form_ = &form;
    TKELTActionManager& actions = *form.ActionManager1;
    struct Handler {
        const char* name;
        void (TFiscTab::*execute)();
    };
    // Maps each action name to a member function. Each lambda captures this and the member
    // pointer, so one table serves all six actions.
    static constexpr Handler handlers[] = {
        {"actFiscSendData", &TFiscTab::actFiscSendDataExecute},
        {"actFiscGetData", &TFiscTab::actFiscGetDataExecute},
        {"actFiscPrtReport", &TFiscTab::actFiscPrtReportExecute},
        {"actFiscFiscalize", &TFiscTab::actFiscFiscalizeExecute},
        {"actFiscBlock", &TFiscTab::actFiscBlockExecute},
        {"actGetFPData", &TFiscTab::actGetFPDataExecute},
    };
    for (const Handler& h : handlers)
        actions.SetExecute(QString::fromLatin1(h.name), [this, fn = h.execute] { (this->*fn)(); });

    // The three panel checks pass themselves to chkHTClick, which enables or disables their
    // panel's controls. The TFMax and IvaStnd checks only grey their labels.
    for (QCheckBox* check : {chkFiscData, chkFiscAddress, chkFiscRespIva})
        connect(check, &QCheckBox::clicked, this, [this, check] { chkHTClick(check); });
    connect(chkFiscTFMax, &QCheckBox::clicked, this, [this] { chkFiscTFMaxClick(); });
    connect(chkFiscIvaStnd, &QCheckBox::clicked, this, [this] { chkFiscIvaStndClick(); });

    for (QLineEdit* edit : {edtFiscDataFiscName, edtFiscDataRUTNum, edtFiscDataPVNum, edtFiscTFMaxAmount,
                            edtFiscDataMaxDisc, edtFiscAdrStreet, edtFiscAdrNumber, edtFiscAdrFloor, edtFiscAdrApt,
                            edtFiscAdrCity, edtFiscAdrPostalCode}) {
        // Each edit reports itself as the changed control, so edtFiscDataChange can tell which
        // profile field to update. The event filter routes its key releases to edtFiscDataKeyUp.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { edtFiscDataChange(edit); });
        edit->installEventFilter(this);
    }
    for (QComboBox* combo : {cmbFiscRespIva, cmbFiscAdrProvince}) {
        // currentIndexChanged also fires for changes made by the program. FillFromProfile raises
        // FillingControls to keep those from writing back.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { edtFiscDataChange(combo); });
        combo->installEventFilter(this);
    }
    // Street and city are markup lines: the format buttons follow them.
    form.HTLineFormat->Watch(edtFiscAdrStreet, false);
    form.HTLineFormat->Watch(edtFiscAdrCity, false);
    // The form is the context object, so the connection ends when the form is destroyed.
    connect(btnFiscQuickview, &QPushButton::clicked, &form, [&form] { form.btnFiscQuickviewClick(); });
}

void TFiscTab::PageActivated()
{
    // The page is refilled every time it is shown, so changes made to the profile elsewhere
    // appear.
    FillFromProfile();
}

bool TFiscTab::eventFilter(QObject* watched, QEvent* event)
{
    // Key releases from any filtered widget are reported, and then the event continues normally.
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        edtFiscDataKeyUp(key->key(), key->modifiers());
    } else if (event->type() == QEvent::KeyPress && watched == edtFiscDataMaxDisc) {
        // Key presses are filtered only for the VAT-rate edit. The handler returns false to
        // swallow a key, while eventFilter must return true to stop it, hence the negation.
        return !edtFiscDataMaxDiscKeyPress(*static_cast<QKeyEvent*>(event));
    }
    return false;
}

void TFiscTab::FillFromProfile()
{
    const TKELTProfile& p = form_->Settings->CurrentProfile();
    // While this flag is up, edtFiscDataChange ignores the signals these setters emit. Without it,
    // a value could be written back in converted form; for example, an out-of-range RespIVA would
    // be stored as -1 from the combo below.
    form_->FillingControls = true;
    edtFiscDataFiscName->setText(p.FiscName);
    edtFiscDataRUTNum->setText(p.RUTNum);
    edtFiscDataPVNum->setText(QString::number(p.PVNum));
    // The rate is kept in hundredths: 2100 shows as 21.
    edtFiscDataMaxDisc->setText(HundredthsShort(p.StdVatRate));
    // The stored RespIVA is the combo row itself. An out-of-range value shows no selection instead
    // of a wrong item.
    cmbFiscRespIva->setCurrentIndex(p.RespIVA >= 0 && p.RespIVA < cmbFiscRespIva->count() ? p.RespIVA : -1);
    edtFiscTFMaxAmount->setText(p.TFMaxAmount);
    edtFiscAdrStreet->setText(p.AddressStreet);
    edtFiscAdrNumber->setText(p.AddressNumber);
    edtFiscAdrFloor->setText(p.AddressFloor);
    edtFiscAdrApt->setText(p.AddressApt);
    edtFiscAdrCity->setText(p.AddressCity);
    edtFiscAdrPostalCode->setText(p.AddressPostalCode);
    const int province = ProvinceIndex(p.AddressProv);
    cmbFiscAdrProvince->setCurrentIndex(province >= 0 && province < cmbFiscAdrProvince->count() ? province : -1);
    form_->FillingControls = false;
}

void TFiscTab::edtFiscDataChange(QObject* control)
{
    // Set only while FillFromProfile copies the profile into the controls.
    if (form_->FillingControls)
        return;
    TKELTProfile& p = form_->Settings->CurrentProfile();
    const std::pair<QLineEdit*, QString TKELTProfile::*> texts[] = {
        {edtFiscDataFiscName, &TKELTProfile::FiscName},
        {edtFiscDataRUTNum, &TKELTProfile::RUTNum},
        {edtFiscTFMaxAmount, &TKELTProfile::TFMaxAmount},
        {edtFiscAdrStreet, &TKELTProfile::AddressStreet},
        {edtFiscAdrNumber, &TKELTProfile::AddressNumber},
        {edtFiscAdrFloor, &TKELTProfile::AddressFloor},
        {edtFiscAdrApt, &TKELTProfile::AddressApt},
        {edtFiscAdrCity, &TKELTProfile::AddressCity},
        {edtFiscAdrPostalCode, &TKELTProfile::AddressPostalCode},
    };
    // Controls are matched by identity, so at most one entry matches; numeric and combo controls
    // match none here and are handled below.
    for (const auto& [edit, field] : texts)
        if (control == edit)
            p.*field = edit->text();
    if (control == edtFiscDataPVNum) {
        bool number = false;
        const int value = edtFiscDataPVNum->text().toInt(&number);
        // Empty or non-numeric text stores 0; for example, "12a" becomes 0.
        p.PVNum = number ? value : 0;
    } else if (control == cmbFiscRespIva) {
        p.RespIVA = cmbFiscRespIva->currentIndex();
    } else if (control == cmbFiscAdrProvince && cmbFiscAdrProvince->currentIndex() >= 0) {
        p.AddressProv = ProvinceCode(cmbFiscAdrProvince->currentIndex());
    }
}

void TFiscTab::edtFiscDataKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Alt released on its own arrives with key 0 and is logged separately.
    if ((modifiers & Qt::AltModifier) && key == 0)
        qCDebug(lcFiscKeys, "alt up");
    else
        qCDebug(lcFiscKeys, "keyup");
    // The format buttons are refreshed after every key release, so they follow the caret in the
    // current line edit.
    if (form_->CurrentLineEdit)
        form_->HTLineFormat->UpdateFormatButtons();
}

bool TFiscTab::edtFiscDataMaxDiscKeyPress(QKeyEvent& event)
{
    const QString text = event.text();
    // Returning true lets the key through. Keys with no single printable text, such as arrows,
    // pass, and so does Backspace.
    if (text.size() != 1 || !text.front().isPrint() || event.key() == Qt::Key_Backspace)
        return true;
    const QChar c = text.front();
    if (c.isDigit())
        return true;
    // '.', ',' and 'n' all insert the locale's separator instead of themselves, so "2,5" typed
    // under a '.' locale reads "2.5".
    if (c == u'.' || c == u',' || c == u'n') {
        edtFiscDataMaxDisc->insert(QString(DecimalSeparator()));
        return false;
    }
    // Every other printable character, including letters and signs, is swallowed.
    return false;
}

void TFiscTab::chkHTClick(QCheckBox* check)
{
    EnablePanelControls(check);
}

void TFiscTab::chkFiscTFMaxClick()
{
    lblFiscTFMax->setEnabled(chkFiscTFMax->isChecked());
}

void TFiscTab::chkFiscIvaStndClick()
{
    lblFiscIvaStnd->setEnabled(chkFiscIvaStnd->isChecked());
}

TFiscalData TFiscTab::ProfileData() const
{
    const TKELTProfile& p = form_->Settings->CurrentProfile();
    TFiscalData d;
    // Text fields go through ToPrinterText; numeric fields are copied unchanged. StoreInProfile
    // applies the inverse conversions.
    d.FiscName = ToPrinterText(p.FiscName);
    d.RUTNum = ToPrinterText(p.RUTNum);
    d.PVNum = p.PVNum;
    d.StdVatRate = p.StdVatRate;
    d.RespIVA = p.RespIVA;
    d.TFMaxAmount = ToPrinterText(p.TFMaxAmount);
    d.AddressStreet = ToPrinterText(p.AddressStreet);
    d.AddressNumber = ToPrinterText(p.AddressNumber);
    d.AddressFloor = ToPrinterText(p.AddressFloor);
    d.AddressApt = ToPrinterText(p.AddressApt);
    d.AddressCity = ToPrinterText(p.AddressCity);
    d.AddressPostalCode = ToPrinterText(p.AddressPostalCode);
    d.AddressProv = p.AddressProv;
    return d;
}

void TFiscTab::StoreInProfile(const TFiscalData& d)
{
    TKELTProfile& p = form_->Settings->CurrentProfile();
    p.FiscName = FromPrinterText(d.FiscName);
    p.RUTNum = FromPrinterText(d.RUTNum);
    p.PVNum = d.PVNum;
    p.StdVatRate = d.StdVatRate;
    p.RespIVA = d.RespIVA;
    p.TFMaxAmount = FromPrinterText(d.TFMaxAmount);
    p.AddressStreet = FromPrinterText(d.AddressStreet);
    p.AddressNumber = FromPrinterText(d.AddressNumber);
    p.AddressFloor = FromPrinterText(d.AddressFloor);
    p.AddressApt = FromPrinterText(d.AddressApt);
    p.AddressCity = FromPrinterText(d.AddressCity);
    p.AddressPostalCode = FromPrinterText(d.AddressPostalCode);
    p.AddressProv = d.AddressProv;
}

void TFiscTab::actFiscSendDataExecute()
{
    TFiscalGroups groups;
    groups.Data = chkFiscData->isChecked();
    groups.RespIva = chkFiscRespIva->isChecked();
    groups.TFMax = chkFiscTFMax->isChecked();
    groups.IvaStnd = chkFiscIvaStnd->isChecked();
    groups.Address = chkFiscAddress->isChecked();
    // The profile is sent rather than the controls' text; edtFiscDataChange keeps the two in step
    // as the user types.
    SendFiscalData(form_->Steps(), ProfileData(), groups);
}

void TFiscTab::Receive(bool print)
{
    // data starts as the profile's current values and is passed by reference; whatever it holds
    // after the call is stored back. If ReceiveFiscalData throws, the profile is left unchanged.
    TFiscalData data = ProfileData();
    const std::string date = ReceiveFiscalData(form_->Steps(), print, data);
    StoreInProfile(data);
    // An empty date leaves the label as it was.
    if (!date.empty()) {
        const QString ddmmyy = FromPrinterText(date);
        // Six characters "aabbcc" are shown as "aa/bb/cc".
        lblFiscDate->setText(ddmmyy.left(2) + QLatin1Char('/') + ddmmyy.mid(2, 2) + QLatin1Char('/') + ddmmyy.mid(4));
    }
    // Refilled last, so the controls show what was just stored.
    FillFromProfile();
}

void TFiscTab::actFiscGetDataExecute()
{
    Receive(false);
}

void TFiscTab::actFiscPrtReportExecute()
{
    Receive(true);
}

void TFiscTab::actFiscFiscalizeExecute()
{
    // The printer's data is read first, so the confirmation text shows what the printer holds.
    Receive(false);
    // toLatin1 yields 0 for a separator outside Latin-1, and '.' is used instead.
    const char separator = DecimalSeparator().toLatin1();
    const QString text = QString::fromStdString(FiscalizeConfirmationText(ProfileData(), separator ? separator : '.'));
    // If the user declines, nothing is sent to the printer.
    if (!ConfirmColumns(form_, QStringLiteral("FiscalizeConfirmBox"), kImportant, text))
        return;
    Fiscalize(form_->Steps());
}

void TFiscTab::actFiscBlockExecute()
{
    TBlockPassForm& dialog = form_->BlockPassDialog();
    // Cleared on every use, so an earlier entry is never shown again.
    dialog.PwdEdt->clear();
    if (dialog.exec() != QDialog::Accepted)
        return;
    QMessageBox box(QMessageBox::Warning, kImportant,
                    QStringLiteral("¿Está seguro que desea bloquear la impresora fiscal?"),
                    QMessageBox::Ok | QMessageBox::Cancel, form_);
    box.setObjectName(QStringLiteral("BlockConfirmBox"));
    // Cancel is the default, so pressing Enter does not block the printer.
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    BlockPrinter(form_->Steps());
}

void TFiscTab::actGetFPDataExecute()
{
    std::string serial = ToPrinterText(form_->FPSerialNumber);
    // Kept as soon as it is read, also when the query after it fails.
    const auto keep = qScopeGuard([&] { form_->FPSerialNumber = FromPrinterText(serial); });
    GetFPData(form_->Steps(), serial);
}

} // namespace kelt
