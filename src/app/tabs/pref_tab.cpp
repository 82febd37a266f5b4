/*
 * Builds the preferences page as a grid with one labelled row per preference and one framed column
 * per document kind, and moves the boxes' state to and from the printer. Two constant tables drive
 * the build: kColumnDefs gives each column's title and hint, and kRowDefs gives each row's label
 * and, per column, the member pointer the new box is stored in, or none. Each box created is kept
 * both in its named member and in grid_. BoxOf maps a kind's preference bit to a grid cell, which
 * Checked and SetChecked use to turn a column into bits and back. Bind must run before either
 * action, since both reach the printer through the bound form.
 */
#include "app/tabs/pref_tab.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/tabs/action_button.h"

namespace kelt {

namespace {

// A column's heading, and the hint used as tool tip and status tip on its frame, its title and its
// boxes.
struct TColumn {
    const char* title;
    const char* hint;
};

// Indexed by column. BoxOf uses a kind's numeric value as the column, so this order has to follow
// the order of TPrefDocKind.
constexpr TColumn kColumnDefs[TPrefTab::kColumns] = {
    {"Tique", "Preferencias de Tique"},
    {"T-F / T-ND", "Preferencias de Tique-Factura y Tique-Nota de débito"},
    {"T-NC", "Preferencias de Tique-Nota de crédito"},
    {"DNF", "Preferencias de Documento No Fiscal"},
};

// Where one grid cell's box is stored, and the object name it gets.
struct TBoxDef {
    QCheckBox* TPrefTab::*member;   // null where the kind lacks the preference
    const char* name;
};
// #name turns the member's name into the string, so each box's object name equals its member name;
// BOX(chkPrefTckQxP), for example, names its box "chkPrefTckQxP".
#define BOX(name) TBoxDef{&TPrefTab::name, #name}
constexpr TBoxDef kNoBox{nullptr, nullptr};

struct TRow {
    const char* label;
    TBoxDef boxes[TPrefTab::kColumns];
};

// Rows 0 to 13 are the preference bits 0 to 13 in order. The last row exists only for the
// non-fiscal document, whose bit 11 BoxOf sends there.
const TRow kRowDefs[TPrefTab::kRows] = {
    {"Imprime total pagado y el vuelto", {BOX(chkPrefTckPayInfo), BOX(chkPrefTIPayInfo), kNoBox, kNoBox}},
    {"Imprime cant. x precio antes del item",
     {BOX(chkPrefTckQxP), BOX(chkPrefTIQxP), BOX(chkPrefCNQxP), kNoBox}},
    {"Imprime LFs separando encabezado y cola",
     {BOX(chkPrefTckHTLFs), BOX(chkPrefTIHTLFs), BOX(chkPrefCNHTLFs), kNoBox}},
    {"Imprime P.V. y Nro. de Tique en 2 líneas", {BOX(chkPrefTckPOSSmLn), kNoBox, kNoBox, kNoBox}},
    {"Imprime línea \"A CONSUMIDOR FINAL\"", {BOX(chkPrefTckConsFinal), kNoBox, kNoBox, kNoBox}},
    {"Imprime responsabilidad frente al IVA", {BOX(chkPrefTckVATResp), kNoBox, kNoBox, kNoBox}},
    {"Imprime líneas de domicilio comercial",
     {BOX(chkPrefTckComAdrs), BOX(chkPrefTIComAdrs), BOX(chkPrefCNComAdrs), kNoBox}},
    {"Imprime líneas de domicilio fiscal",
     {BOX(chkPrefTckFscAdrs), BOX(chkPrefTIFscAdrs), BOX(chkPrefCNFscAdrs), kNoBox}},
    {"Imprime línea de ingresos brutos",
     {BOX(chkPrefTckGrsInc), BOX(chkPrefTIGrsInc), BOX(chkPrefCNGrsInc), kNoBox}},
    {"Imprime línea de inicio de actividades",
     {BOX(chkPrefTckStrtActv), BOX(chkPrefTIStrtActv), BOX(chkPrefCNStrtActv), kNoBox}},
    {"Imprime líneas de logo",
     {BOX(chkPrefTckLogo), BOX(chkPrefTILogo), BOX(chkPrefCNLogo), BOX(chkPrefDNFLogo)}},
    {"Realiza pago automático", {BOX(chkPrefTckAutoPay), BOX(chkPrefTIAutoPay), kNoBox, kNoBox}},
    {"Separa palabra 'TOTAL' con líneas en blanco",
     {BOX(chkPrefTckTotalLFs), BOX(chkPrefTITotalLFs), BOX(chkPrefCNTotalLFs), kNoBox}},
    {"Imprime cantidades unitarias",
     {BOX(chkPrefTckUniqueQty), BOX(chkPrefTIUniqueQty), BOX(chkPrefCNUniqueQty), kNoBox}},
    {"Imprime líneas de establecimiento", {kNoBox, kNoBox, kNoBox, BOX(chkPrefDNFShpLns)}},
};

#undef BOX

} // namespace

TPrefTab::TPrefTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabPref"));
    auto* layout = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    // No horizontal gap, so neighbouring column frames meet.
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    // Each column is a panel of its own, behind its title and boxes.
    for (int column = 0; column < kColumns; ++column) {
        const QString hint = QString::fromUtf8(kColumnDefs[column].hint);
        // The frame is created before its column's title and boxes, so as an earlier sibling it is
        // stacked beneath them. It spans the title row and all kRows box rows.
        auto* panel = new QFrame(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setToolTip(hint);
        panel->setStatusTip(hint);
        grid->addWidget(panel, 0, column + 1, kRows + 1, 1);
        auto* title = new QLabel(QString::fromUtf8(kColumnDefs[column].title), this);
        title->setAlignment(Qt::AlignCenter);
        title->setContentsMargins(12, 4, 12, 4);
        title->setToolTip(hint);
        title->setStatusTip(hint);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        grid->addWidget(title, 0, column + 1);
    }
    for (int row = 0; row < kRows; ++row) {
        auto* label = new QLabel(QString::fromUtf8(kRowDefs[row].label), this);
        label->setContentsMargins(0, 0, 12, 0);
        grid->addWidget(label, row + 1, 0);
        for (int column = 0; column < kColumns; ++column) {
            const TBoxDef& def = kRowDefs[row].boxes[column];
            // No box is made for a kind that lacks this preference, and its grid_ cell stays null
            // from the value-initialised array.
            if (!def.member)
                continue;
            auto* box = new QCheckBox(this);
            box->setObjectName(QString::fromLatin1(def.name));
            box->setChecked(false);
            const QString hint = QString::fromUtf8(kColumnDefs[column].hint);
            box->setToolTip(hint);
            box->setStatusTip(hint);
            grid->addWidget(box, row + 1, column + 1, Qt::AlignCenter);
            // Each box is stored twice: in its named member for code that refers to that one box,
            // and in grid_ for BoxOf's lookup by row and column.
            this->*def.member = box;
            grid_[row][column] = box;
        }
    }
    // An empty column after the last kind takes all spare width, so the columns stay packed to the
    // left at their natural size.
    grid->setColumnStretch(kColumns + 1, 1);
    layout->addLayout(grid);

    auto* autoPay = new QHBoxLayout;
    auto* autoPayLabel = new QLabel(QStringLiteral("Descripción del pago automático : "), this);
    edtPrefAutoPayDesc = new QLineEdit(this);
    edtPrefAutoPayDesc->setObjectName(QStringLiteral("edtPrefAutoPayDesc"));
    // The TypeWriter hint lets Qt fall back to another fixed-pitch font where Courier New is
    // absent.
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    edtPrefAutoPayDesc->setFont(fixed);
    autoPayLabel->setBuddy(edtPrefAutoPayDesc);
    autoPay->addWidget(autoPayLabel);
    autoPay->addWidget(edtPrefAutoPayDesc, 1);
    layout->addLayout(autoPay);
    layout->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    BitBtn7 = ActionButton(actions, QStringLiteral("actPrefSend"), this);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn8 = ActionButton(actions, QStringLiteral("actPrefGet"), this);
    BitBtn8->setObjectName(QStringLiteral("BitBtn8"));
    BitBtn9 = new QPushButton(QStringLiteral("Vista previa"), this);
    BitBtn9->setObjectName(QStringLiteral("BitBtn9"));
    bottom->addWidget(BitBtn7);
    bottom->addWidget(BitBtn8);
    bottom->addWidget(BitBtn9);
    layout->addLayout(bottom);
}

} // namespace kelt

namespace kelt {

// Stores the form whose Steps() both actions use, then registers the two actions by name.
void TPrefTab::Bind(TMainForm& form)
{
    form_ = &form;
    form.ActionManager1->SetExecute(QStringLiteral("actPrefSend"), [this] { actPrefSendExecute(); });
    form.ActionManager1->SetExecute(QStringLiteral("actPrefGet"), [this] { actPrefGetExecute(); });
}

QCheckBox* TPrefTab::BoxOf(TPrefDocKind kind, int bit) const
{
    const int column = static_cast<int>(kind);
    // The non-fiscal document's field 12 has a row of its own, the last one.
    constexpr int kNonFiscalShopLinesBit = 11;
    // Apart from that case, the bit number is the row. Tique bit 3 gives row 3, chkPrefTckPOSSmLn.
    // NonFiscal bit 11 gives row 14, chkPrefDNFShpLns. NonFiscal bit 3 gives row 3, whose DNF cell
    // is null.
    const int row = kind == TPrefDocKind::NonFiscal && bit == kNonFiscalShopLinesBit ? kRows - 1 : bit;
    return grid_[row][column];
}

TPrefBits TPrefTab::Checked(TPrefDocKind kind) const
{
    TPrefBits bits = 0;
    // Only bits 0 to 13 are read, and a bit whose box is null or unchecked stays 0. For example,
    // Tique with only its QxP and logo boxes checked gives bits 1 and 10, that is 0x402.
    for (int bit = 0; bit < 14; ++bit)
        if (QCheckBox* box = BoxOf(kind, bit); box && box->isChecked())
            bits |= static_cast<TPrefBits>(1u << bit);
    return bits;
}

void TPrefTab::SetChecked(TPrefDocKind kind, TPrefBits bits)
{
    // Bits that have no box for the kind are ignored, and bits above 13 are never looked at.
    for (int bit = 0; bit < 14; ++bit)
        if (QCheckBox* box = BoxOf(kind, bit))
            box->setChecked((bits >> bit) & 1);
}

void TPrefTab::actPrefSendExecute()
{
    // All four kinds go to the printer in one call, each built from its own column.
    TPrintPreferences prefs;
    for (TPrefDocKind kind : kPrefDocKinds)
        prefs.Of(kind) = Checked(kind);
    // The edit holds markup; the procedure sends its printer form.
    prefs.autoPayText = ToPrinterText(edtPrefAutoPayDesc->text());
    SendPrintPreferences(form_->Steps(), prefs);
}

void TPrefTab::actPrefGetExecute()
{
    // Each kind is shown as soon as it is read: a failure keeps what came before it.
    for (TPrefDocKind kind : kPrefDocKinds) {
        // Filled by GetPrintPrefs for this kind. It is used only where HasAutoPayText says the
        // kind carries that text, and if several kinds do, the edit ends up showing the last one
        // read.
        std::string autoPay;
        SetChecked(kind, GetPrintPrefs(form_->Steps(), kind, &autoPay));
        if (HasAutoPayText(kind))
            edtPrefAutoPayDesc->setText(FromPrinterText(autoPay));
    }
}

} // namespace kelt
