/*
 * Builds the "Vista previa" dialog and draws a sample ticket in it. The constructor puts a combo
 * of the current profile's line configurations over a cream panel that holds two rulers and a
 * scroll area, and any change in the combo redraws. LoadPreview must come before any redraw,
 * because it stores the main form that RefreshPreview reads. It then refills the combo, selects
 * the first entry with signals blocked and draws once; ShowPreview also runs the dialog modally.
 * RefreshPreview replays the ticket line by line through the Painter member and shows the
 * painter's surface as a pixmap.
 */
#include "app/preview_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/ht_config.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/profiles.h"
#include "app/settings.h"
#include "app/tabs/pref_tab.h"
#include "procedures/fiscal_procedures.h"

namespace kelt {

TPreviewForm* PreviewForm = nullptr;

namespace {

// The 42 digit columns match the width of the sample lines below; the date line, for example, is
// 14 + 15 + 13 = 42 characters.
const char* const kRuler = "|123456789012345678901234567890123456789012|";
// The paper's colour around the ticket.
const QColor kCream(255, 251, 240);

// Indexed by profile.RespIVA. RefreshPreview checks 0..4 before indexing, which matches these five
// entries.
const char* const kVatCategories[] = {"IVA RESPONSABLE INSCRIPTO", "IVA RESPONSABLE NO INSCRIPTO",
                                      "RESPONSABLE MONOTRIBUTO", "IVA EXENTO", "MONOTRIBUTISTA SOCIAL"};

// Uses the ticket painter's font, so each ruler digit sits over one character column of the drawn
// ticket.
QLabel* Ruler(QWidget* parent)
{
    auto* ruler = new QLabel(QString::fromLatin1(kRuler), parent);
    ruler->setFont(TTicketPainter::DrawingFont());
    // Its first column over the first column of the ticket.
    const int bar = QFontMetrics(ruler->font()).horizontalAdvance(QStringLiteral("|"));
    // The left margin is shortened by the width of the leading '|', so the digit '1' lands 10
    // pixels in. For example, a bar 3 pixels wide gives a margin of 7.
    ruler->setContentsMargins(10 - bar, 0, 0, 0);
    return ruler;
}

} // namespace

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Vista previa"));
    setModal(true);

    cmbHTConfig = new QComboBox(this);
    cmbHTConfig->setObjectName(QStringLiteral("cmbHTConfig"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Configuración encabezados :"), this));
    top->addWidget(cmbHTConfig, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlPreview"));
    panel->setAutoFillBackground(true);
    QPalette cream = panel->palette();
    cream.setColor(QPalette::Window, kCream);
    panel->setPalette(cream);
    lblRulerTop = Ruler(panel);
    lblRulerTop->setObjectName(QStringLiteral("lblRulerTop"));
    lblRulerBottom = Ruler(panel);
    lblRulerBottom->setObjectName(QStringLiteral("lblRulerBottom"));
    // Created without a parent: setWidget below hands it to the scroll area, which owns it from
    // then on.
    imgPreview = new QLabel;
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scbPreview = new QScrollArea(panel);
    scbPreview->setObjectName(QStringLiteral("scbPreview"));
    scbPreview->setWidget(imgPreview);
    // With horizontal scrolling off and the width fixed to the ticket width plus the vertical
    // scroll bar, the ticket scrolls only up and down.
    scbPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scbPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scbPreview->setFrameShape(QFrame::NoFrame);
    scbPreview->setFixedWidth(TTicketPainter::kWidth + scbPreview->verticalScrollBar()->sizeHint().width());
    scbPreview->setMinimumHeight(360);
    auto* paper = new QVBoxLayout(panel);
    paper->setSpacing(2);
    paper->addWidget(lblRulerTop);
    paper->addWidget(scbPreview, 1);
    paper->addWidget(lblRulerBottom);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(panel, 1);
    layout->addLayout(bottom);

    // Every selection change asks for a redraw. ControlClick drops it until LoadPreview has set
    // form_.
    connect(cmbHTConfig, &QComboBox::currentIndexChanged, this, [this] { ControlClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TPreviewForm::LoadPreview(TMainForm& form)
{
    form_ = &form;
    FillPreviewConfigs();
    {
        // Blocked so the selection does not trigger a redraw; RefreshPreview below then draws
        // exactly once.
        const QSignalBlocker blocker(cmbHTConfig);
        cmbHTConfig->setCurrentIndex(cmbHTConfig->count() > 0 ? 0 : -1);
    }
    RefreshPreview();
}

void TPreviewForm::ShowPreview(TMainForm& form)
{
    LoadPreview(form);
    exec();
}

void TPreviewForm::FillPreviewConfigs()
{
    // The blocker stops clear() and each addItem from emitting currentIndexChanged and redrawing
    // half-filled.
    const QSignalBlocker blocker(cmbHTConfig);
    const int index = cmbHTConfig->currentIndex();
    cmbHTConfig->clear();
    // Dereferences form_, so this needs LoadPreview to have run first.
    for (const auto& config : form_->Settings->CurrentProfile().HTs)
        cmbHTConfig->addItem(config->Name);
    // Keeps the previous selection if it is still in range. Otherwise it selects the first entry,
    // or -1 when the profile has no configurations.
    cmbHTConfig->setCurrentIndex(index >= 0 && index < cmbHTConfig->count() ? index : (cmbHTConfig->count() > 0 ? 0 : -1));
}

void TPreviewForm::ControlClick()
{
    if (form_)
        RefreshPreview();
}

void TPreviewForm::RefreshPreview()
{
    const TKELTProfile& profile = form_->Settings->CurrentProfile();
    const int selected = cmbHTConfig->currentIndex();
    // A selection of -1, or one past the profile's list, leaves config null.
    const TKELTHTConfig* config = selected >= 0 && selected < static_cast<int>(profile.HTs.size())
                                      ? profile.HTs[static_cast<size_t>(selected)].get()
                                      : nullptr;
    // Without a configuration, each line slot still gets a PrintLine call, with an empty text.
    const auto line = [config](int k) { return config ? config->GetLine(k) : QString(); };
    const auto lines = [&](int from, int to) {
        for (int k = from; k <= to; ++k)
            Painter.PrintLine(line(k));
    };
    const TPrefTab& pref = *form_->tabPref;
    // A missing check box counts as unchecked.
    const auto checked = [](const QCheckBox* box) { return box && box->isChecked(); };
    const QString blank = QStringLiteral(" ");

    // The surface is reset first, so each refresh draws a fresh ticket instead of appending to the
    // last one.
    Painter.ResetPreview();
    lines(0, 4);
    Painter.PrintLine(profile.FiscName);
    // The RUT goes through printer text (Latin-1 bytes) for CuitWithDashes and is converted back
    // for display.
    Painter.PrintLine(QStringLiteral("CUIT Nro.: ") + FromPrinterText(CuitWithDashes(ToPrinterText(profile.RUTNum))));
    if (checked(pref.chkPrefTckGrsInc))
        lines(26, 28);
    if (checked(pref.chkPrefTckComAdrs))
        lines(20, 22);
    if (checked(pref.chkPrefTckFscAdrs))
        lines(23, 25);
    if (checked(pref.chkPrefTckStrtActv))
        lines(29, 29);
    if (checked(pref.chkPrefTckVATResp) && profile.RespIVA >= 0 && profile.RespIVA < 5)
        Painter.PrintLine(QString::fromLatin1(kVatCategories[profile.RespIVA]));
    if (checked(pref.chkPrefTckConsFinal))
        Painter.PrintLine(QStringLiteral("A CONSUMIDOR FINAL"));
    lines(5, 9);
    // "%.4d" pads to at least four digits: a PVNum of 7 prints "0007", and 12345 prints whole as
    // "12345".
    const QString pos = QString::asprintf("%.4d", profile.PVNum);
    if (checked(pref.chkPrefTckPOSSmLn)) {
        Painter.PrintLine(QStringLiteral("P.V. Nro.: ") + pos);
        Painter.PrintLine(QStringLiteral("Nro. T.                           00000000"));
    } else {
        Painter.PrintLine(QStringLiteral("P.V. Nro.: ") + pos + QStringLiteral("           Nro. T. 00000000"));
    }
    Painter.PrintLine(QStringLiteral("Fecha 00/00/00               Hora 00:00:00"));
    if (checked(pref.chkPrefTckHTLFs))
        Painter.PrintLine(blank);
    if (checked(pref.chkPrefTckQxP))
        Painter.PrintLine(QStringLiteral("1,0000 x 1,0000"));
    Painter.PrintLine(QStringLiteral("descripcion                           1,00"));
    if (checked(pref.chkPrefTckTotalLFs))
        Painter.PrintLine(blank);
    Painter.PrintLine(QStringLiteral("^w^eTOTAL            1,00"));
    if (checked(pref.chkPrefTckTotalLFs))
        Painter.PrintLine(blank);
    if (checked(pref.chkPrefTckPayInfo)) {
        Painter.PrintLine(QStringLiteral("Su pago                               1,00"));
        Painter.PrintLine(QStringLiteral("Suma de sus pagos                     1,00"));
        Painter.PrintLine(QStringLiteral("Su vuelto                             0,00"));
    }
    if (checked(pref.chkPrefTckHTLFs))
        Painter.PrintLine(blank);
    lines(10, 19);

    // The label is resized by hand so the scroll area's vertical range covers the whole surface.
    imgPreview->setPixmap(QPixmap::fromImage(Painter.Surface()));
    imgPreview->resize(Painter.Surface().size());
}

} // namespace kelt
