// "Vista previa": the sample ticket built from a configuration, the
// profile's fiscal data and the ticket preferences, and the three buttons
// that open it.

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/preview_form.h"
#include "app/settings.h"
#include "app/tabs/ht_bottom_bar.h"
#include "app/tabs/fisc_tab.h"
#include "app/tabs/pref_tab.h"
#include "shell_fixture.h"

namespace kelt {
namespace {

// Point-of-sale line for PVNum 7, on one line while chkPrefTckPOSSmLn is off.
const QString kPos = "P.V. Nro.: 0007           Nro. T. 00000000";
const QString kDate = "Fecha 00/00/00               Hora 00:00:00";
const QString kItem = "descripcion                           1,00";
// The preview's lines keep the ^ markup as text.
const QString kTotal = "^w^eTOTAL            1,00";

// The fixture fixes the profile and clears every ticket box, so a ticket depends only on the
// configuration chosen and the boxes a test checks.
class Preview : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        TKELTProfile& p = Form().Settings->CurrentProfile();
        p.FiscName = "Mi Comercio";
        // An empty RUT is drawn as "CUIT Nro.: --".
        p.RUTNum.clear();
        p.PVNum = 7;
        // With this value the VAT line expected below reads "RESPONSABLE MONOTRIBUTO".
        p.RespIVA = 2;
        for (QCheckBox* box : Boxes())
            box->setChecked(false);
    }

    // The order matters: BoxCase::box indexes into this list.
    std::vector<QCheckBox*> Boxes()
    {
        const TPrefTab& t = *Form().tabPref;
        return {t.chkPrefTckGrsInc,   t.chkPrefTckComAdrs, t.chkPrefTckFscAdrs, t.chkPrefTckStrtActv,
                t.chkPrefTckVATResp,  t.chkPrefTckConsFinal, t.chkPrefTckPOSSmLn, t.chkPrefTckHTLFs,
                t.chkPrefTckQxP,      t.chkPrefTckTotalLFs, t.chkPrefTckPayInfo};
    }

    // The lines of the ticket drawn for the configuration at index.
    QStringList Ticket(int configuration = 0)
    {
        // LoadPreview reads the form on each call, so profile or box changes made after SetUp show
        // in the next Ticket.
        TPreviewForm& preview = Form().PreviewDialog();
        preview.LoadPreview(Form());
        // Index 0 is "Vacio" and index 1 is the "Lleno" configuration with header and trailer
        // lines.
        preview.cmbHTConfig->setCurrentIndex(configuration);
        return preview.Painter.Lines();
    }

public:
    // Both ends are included: ("Domicilio Comercial #", 1, 3) gives #1, #2 and #3.
    static QStringList Numbered(const char* prefix, int from, int to)
    {
        QStringList lines;
        for (int n = from; n <= to; ++n)
            lines << QString::fromLatin1(prefix) + QString::number(n);
        return lines;
    }
};

TEST_F(Preview, AnEmptyHeaderStartsWithTheTaxpayerAndAnEmptyCuitShowsTwoDashes)
{
    // With every box off and an empty header, the ticket is just these six lines.
    EXPECT_EQ(Ticket(0), QStringList({"Mi Comercio", "CUIT Nro.: --", kPos, kDate, kItem, kTotal}));
    TPreviewForm& preview = Form().PreviewDialog();
    EXPECT_EQ(preview.cmbHTConfig->currentText(), "Vacio");
    EXPECT_EQ(preview.imgPreview->pixmap().size(), preview.Painter.Surface().size());
    // Six lines at 14 each plus 21 and 10: 21 + 84 + 10 = 115 pixels.
    EXPECT_EQ(preview.Painter.Surface().height(), 21 + 6 * 14 + 10);

    // Eleven digits are shown split 2-8-1 with dashes: "20123456786" becomes "20-12345678-6".
    Form().Settings->CurrentProfile().RUTNum = "20123456786";
    EXPECT_EQ(Ticket(0)[1], "CUIT Nro.: 20-12345678-6");
}

TEST_F(Preview, EveryPreferenceAddsItsLinesInTheirPlace)
{
    for (QCheckBox* box : Boxes())
        box->setChecked(true);
    QStringList expected;
    expected << Numbered("Linea de encabezado #", 1, 5) << "Mi Comercio" << "CUIT Nro.: --"
             << Numbered("Linea de Ingresos Brutos #", 1, 3) << Numbered("Domicilio Comercial #", 1, 3)
             << Numbered("Domicilio Fiscal #", 1, 3) << "Linea de Inicio de Actividades"
             << "RESPONSABLE MONOTRIBUTO" << "A CONSUMIDOR FINAL" << Numbered("Linea de encabezado #", 6, 10)
             << "P.V. Nro.: 0007" << "Nro. T.                           00000000" << kDate << " "
             << "1,0000 x 1,0000" << kItem << " " << kTotal << " "
             << "Su pago                               1,00" << "Suma de sus pagos                     1,00"
             << "Su vuelto                             0,00" << " " << Numbered("Linea de cola #", 1, 10);
    EXPECT_EQ(Ticket(1), expected);
}

// One preference box alone, and what it does to the ticket of "Lleno".
struct BoxCase {
    const char* name;
    int box;   // index into Boxes()
    std::function<void(QStringList& ticket)> change;
};

// If the anchor is missing, indexOf gives -1, so the lines go in at the front. Advancing at keeps
// them in order.
void InsertAfter(QStringList& ticket, const QString& anchor, const QStringList& lines)
{
    int at = static_cast<int>(ticket.indexOf(anchor)) + 1;
    for (const QString& line : lines)
        ticket.insert(at++, line);
}

const QString kCuit = "CUIT Nro.: --";

class PreviewBox : public Preview, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PreviewBox, AddsItsOwnLinesInTheirPlace)
{
    // The baseline is taken before the box is checked, so the expected ticket differs from it only
    // by this box's own lines.
    QStringList expected = Ticket(1);
    // The cast is needed because Boxes() is a std::vector indexed by size_t.
    Boxes()[static_cast<size_t>(GetParam().box)]->setChecked(true);
    GetParam().change(expected);
    EXPECT_EQ(Ticket(1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    TicketPreferences, PreviewBox,
    ::testing::Values(
        BoxCase{"GrossIncome", 0,
                [](QStringList& t) { InsertAfter(t, kCuit, Preview::Numbered("Linea de Ingresos Brutos #", 1, 3)); }},
        BoxCase{"CommercialAddress", 1,
                [](QStringList& t) { InsertAfter(t, kCuit, Preview::Numbered("Domicilio Comercial #", 1, 3)); }},
        BoxCase{"FiscalAddress", 2,
                [](QStringList& t) { InsertAfter(t, kCuit, Preview::Numbered("Domicilio Fiscal #", 1, 3)); }},
        BoxCase{"StartOfActivities", 3,
                [](QStringList& t) { InsertAfter(t, kCuit, {"Linea de Inicio de Actividades"}); }},
        BoxCase{"VatCategory", 4, [](QStringList& t) { InsertAfter(t, kCuit, {"RESPONSABLE MONOTRIBUTO"}); }},
        BoxCase{"FinalConsumer", 5, [](QStringList& t) { InsertAfter(t, kCuit, {"A CONSUMIDOR FINAL"}); }},
        BoxCase{"PointOfSaleOnTwoLines", 6,
                [](QStringList& t) {
                    // The single point-of-sale line becomes two: the P.V. line and the
                    // ticket-number line.
                    const qsizetype at = t.indexOf(kPos);
                    t.replace(at, "P.V. Nro.: 0007");
                    t.insert(at + 1, "Nro. T.                           00000000");
                }},
        BoxCase{"BlankAfterDateAndBeforeTrailer", 7,
                [](QStringList& t) {
                    InsertAfter(t, kDate, {" "});
                    // The blank goes before the first trailer line, the spot where the all-boxes
                    // ticket has it.
                    t.insert(t.indexOf("Linea de cola #1"), " ");
                }},
        BoxCase{"QuantityByPrice", 8, [](QStringList& t) { InsertAfter(t, kDate, {"1,0000 x 1,0000"}); }},
        BoxCase{"BlanksAroundTotal", 9,
                [](QStringList& t) {
                    // One blank before the total and one after it.
                    t.insert(t.indexOf(kTotal), " ");
                    InsertAfter(t, kTotal, {" "});
                }},
        BoxCase{"Payments", 10,
                [](QStringList& t) {
                    // The three payment lines go straight after the total.
                    InsertAfter(t, kTotal,
                                {"Su pago                               1,00", "Suma de sus pagos                     1,00",
                                 "Su vuelto                             0,00"});
                }}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(Preview, EachVistaPreviaButtonOpensItOnTheFirstConfiguration)
{
    TMainForm& f = Form();
    int opened = 0;
    for (QPushButton* button : {f.pnlHTBottom->btnHTPreview, f.tabFisc->btnFiscQuickview, f.tabPref->BitBtn9}) {
        // The handler is registered before each click, so each button's modal is checked on its
        // own. A dialog on another configuration, or with the wrong name or title, is not counted.
        OnNextModal([&](QWidget& modal) {
            if (modal.objectName() == "PreviewForm" && modal.windowTitle() == "Vista previa" &&
                static_cast<TPreviewForm&>(modal).cmbHTConfig->currentIndex() == 0)
                ++opened;
        });
        button->click();
    }
    // All three buttons opened the preview on configuration 0.
    EXPECT_EQ(opened, 3);
}

} // namespace
} // namespace kelt
