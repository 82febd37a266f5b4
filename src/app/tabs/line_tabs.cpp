/*
 * Builds the two tab pages that hold printer text lines: the header/trailer tab with its barcode
 * parameters and two panels of ten lines, and the establishment tab with ten labelled lines. Both
 * create and name all their widgets in the constructor and end with an empty BottomSlot layout for
 * the shared bottom bar. Bind stores the main form, and on the header/trailer tab also connects
 * the two group check boxes. Once bound, each page's activation refills the bar's configuration
 * list.
 */
#include "app/tabs/line_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/main_form.h"
#include "app/tabs/ht_bottom_bar.h"
#include "app/tabs/panel_controls.h"

namespace kelt {

namespace {

// Every line edit gets the fixed-pitch font, so characters line up in columns.
QLineEdit* LineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFont(LineEditFont());
    return edit;
}

// Items are decoded as UTF-8 and the first starts selected, so each list has a value before the
// user picks one.
QComboBox* List(const char* name, std::initializer_list<const char*> items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    combo->setCurrentIndex(0);
    return combo;
}

// A few bars of different widths.
QIcon BarcodeIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    int x = 1;
    for (int width : {1, 2, 1, 1, 3, 1, 2, 1})
        painter.fillRect(x, 2, width, 12, Qt::black), x += width + 1;
    return QIcon(pixmap);
}

// A panel of ten numbered line edits under its group check box.
QFrame* LinesPanel(const QString& title, const char* checkName, const char* editPrefix, QCheckBox*& check,
                   std::array<QLineEdit*, 10>& edits, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setVerticalSpacing(2);
    // The check box, checked at start, fills row 0 across both columns.
    check = new QCheckBox(title, panel);
    check->setObjectName(QString::fromLatin1(checkName));
    check->setChecked(true);
    grid->addWidget(check, 0, 0, 1, 2);
    // Line i sits on row i + 1 beside its number label, and the edits are named prefix plus 1 to
    // 10, e.g. "edtHTHeader3".
    for (int i = 0; i < 10; ++i) {
        const QString number = QString::number(i + 1);
        edits[static_cast<size_t>(i)] = LineEdit(QString::fromLatin1(editPrefix) + number, panel);
        grid->addWidget(new QLabel(number, panel), i + 1, 0);
        grid->addWidget(edits[static_cast<size_t>(i)], i + 1, 1);
    }
    return panel;
}

} // namespace

QFont LineEditFont()
{
    // The style hint and fixed pitch let Qt pick another monospace face when this family is
    // missing.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

THTsTab::THTsTab(QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabHTs"));
    auto* layout = new QVBoxLayout(this);
    pnlHTTop = new QWidget(this);
    pnlHTTop->setObjectName(QStringLiteral("pnlHTTop"));
    auto* top = new QHBoxLayout(pnlHTTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addSpacing(12);
    btnHTBarcode = new QToolButton(pnlHTTop);
    btnHTBarcode->setObjectName(QStringLiteral("btnHTBarcode"));
    btnHTBarcode->setIcon(BarcodeIcon());
    btnHTBarcode->setToolTip(QStringLiteral("Codigo de barra"));
    btnHTBarcode->setStatusTip(btnHTBarcode->toolTip());
    btnHTBarcode->setCheckable(true);
    // Without focus, clicking it leaves the focus, and with it CurrentLineEdit, on the line the
    // barcode is meant for.
    btnHTBarcode->setFocusPolicy(Qt::NoFocus);
    btnHTBarcode->setFixedSize(24, 22);
    top->addWidget(btnHTBarcode);
    // The barcode's parameters on two rows beside its button, so the row of
    // buttons does not widen the window.
    auto* barcode = new QWidget(pnlHTTop);
    barcode->setObjectName(QStringLiteral("pnlHTBarcode"));
    auto* grid = new QGridLayout(barcode);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    // The position of each item here is the index btnHTBarcodeClick passes as the barcode type, as
    // with the HRI position and font lists below.
    cmbHTCBType = List("cmbHTCBType",
                       {"UPC-A", "UPC-E", "JAN13 (EAN13)", "JAN8 (EAN8)", "CODE39", "ITF", "CODABAR", "CODE93",
                        "CODE128"},
                       barcode);
    // Starts at 0; the barcode button rewrites it with the height actually used.
    edtHTCBHeight = new QLineEdit(QStringLiteral("0"), barcode);
    edtHTCBHeight->setObjectName(QStringLiteral("edtHTCBHeight"));
    edtHTCBHeight->setFixedWidth(40);
    // Its texts are read back as numbers when a barcode is inserted.
    cmbHTCBWidth = List("cmbHTCBWidth", {"0", "2", "3", "4", "5", "6"}, barcode);
    cmbHTCBPos = List("cmbHTCBPos", {"Sin Impresión", "Arriba", "Debajo", "Arriba y debajo"}, barcode);
    cmbHTCBFont = List("cmbHTCBFont", {"Letra A", "Letra B"}, barcode);
    grid->addWidget(cmbHTCBType, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("h ( 0-255 ): "), barcode), 0, 1, Qt::AlignRight);
    grid->addWidget(edtHTCBHeight, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("w: "), barcode), 0, 3, Qt::AlignRight);
    grid->addWidget(cmbHTCBWidth, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Pos. HRI :"), barcode), 1, 0, Qt::AlignRight);
    grid->addWidget(cmbHTCBPos, 1, 1, 1, 2);
    grid->addWidget(cmbHTCBFont, 1, 3, 1, 2);
    top->addWidget(barcode);
    top->addStretch();

    layout->addWidget(pnlHTTop);

    auto* columns = new QHBoxLayout;
    columns->addWidget(
        LinesPanel(QStringLiteral("Encabezados :"), "chkHTHeaders", "edtHTHeader", chkHTHeaders, edtHTHeader, this));
    columns->addWidget(
        LinesPanel(QStringLiteral("Colas :"), "chkHTTrailers", "edtHTTrailer", chkHTTrailers, edtHTTrailer, this));
    // Stretch factor 1 gives the extra height to the line panels, not to the bar slot below.
    layout->addLayout(columns, 1);
    BottomSlot = new QVBoxLayout;
    layout->addLayout(BottomSlot);
}

void THTsTab::Bind(TMainForm& form)
{
    form_ = &form;
    // clicked fires on user clicks, not on setChecked, so a check changed in code does not run
    // chkHTClick.
    for (QCheckBox* check : {chkHTHeaders, chkHTTrailers})
        connect(check, &QCheckBox::clicked, this, [this, check] { chkHTClick(check); });
}

void THTsTab::chkHTClick(QCheckBox* check)
{
    EnablePanelControls(check);
}

void THTsTab::PageActivated()
{
    // Before Bind there is no form and nothing is refilled; afterwards every showing refills the
    // list shared with the establishment tab.
    if (form_)
        form_->pnlHTBottom->RefreshHTConfigs(true);
}

TShopLnsTab::TShopLnsTab(QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabShopLns"));
    struct Row {
        const char* name;
        const char* label;
    };
    // The loop below reads exactly ten rows, so this table must keep ten entries, one per element
    // of Lines.
    static constexpr Row rows[] = {
        {"edtHTComAddrs1", "Domicilio comercial 1 :"}, {"edtHTComAddrs2", "Domicilio comercial 2 :"},
        {"edtHTComAddrs3", "Domicilio comercial 3 :"}, {"edtHTFscAddrs1", "Domicilio fiscal 1 :"},
        {"edtHTFscAddrs2", "Domicilio fiscal 2 :"},   {"edtHTFscAddrs3", "Domicilio fiscal 3 :"},
        {"edtHTGrssIncm1", "Ingresos brutos 1 :"},    {"edtHTGrssIncm2", "Ingresos brutos 2 :"},
        {"edtHTGrssIncm3", "Ingresos brutos 3 :"},    {"edtHTActivtyStrt", "Inicio de actividades :"},
    };
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Líneas de establecimiento "), this);
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 10; ++i) {
        // Each row's name becomes the edit's object name; its label, decoded as UTF-8 for the
        // accents, goes in column 0.
        Lines[static_cast<size_t>(i)] = LineEdit(QString::fromLatin1(rows[i].name), box);
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].label), box), i, 0);
        grid->addWidget(Lines[static_cast<size_t>(i)], i, 1);
    }
    layout->addWidget(box, 1);
    BottomSlot = new QVBoxLayout;
    layout->addLayout(BottomSlot);
}

void TShopLnsTab::Bind(TMainForm& form)
{
    // Only stores the form; this tab has no check boxes to connect.
    form_ = &form;
}

void TShopLnsTab::PageActivated()
{
    // Same refill as the header/trailer tab, so the bar lists the current profile's configurations
    // whichever of the two is shown.
    if (form_)
        form_->pnlHTBottom->RefreshHTConfigs(true);
}

} // namespace kelt
