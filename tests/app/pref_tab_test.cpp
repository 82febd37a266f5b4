// The preferences grid: which document kind has which preference, under the
// names the ticket preview reads, all unchecked at start.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "app/action_manager.h"
#include "app/tabs/pref_tab.h"

namespace kelt {
namespace {

// One grid row: its label text and, per column, the objectName of its box.
struct TGridRow {
    const char* label;
    // Columns follow kHints: ticket, invoice/debit note, credit note, non-fiscal document.
    const char* boxes[TPrefTab::kColumns];   // empty where the kind lacks it
};

// The entry at row index r is what Box(r, column) must return.
const TGridRow kGrid[] = {
    {"Imprime total pagado y el vuelto", {"chkPrefTckPayInfo", "chkPrefTIPayInfo", "", ""}},
    {"Imprime cant. x precio antes del item", {"chkPrefTckQxP", "chkPrefTIQxP", "chkPrefCNQxP", ""}},
    {"Imprime LFs separando encabezado y cola", {"chkPrefTckHTLFs", "chkPrefTIHTLFs", "chkPrefCNHTLFs", ""}},
    {"Imprime P.V. y Nro. de Tique en 2 líneas", {"chkPrefTckPOSSmLn", "", "", ""}},
    {"Imprime línea \"A CONSUMIDOR FINAL\"", {"chkPrefTckConsFinal", "", "", ""}},
    {"Imprime responsabilidad frente al IVA", {"chkPrefTckVATResp", "", "", ""}},
    {"Imprime líneas de domicilio comercial", {"chkPrefTckComAdrs", "chkPrefTIComAdrs", "chkPrefCNComAdrs", ""}},
    {"Imprime líneas de domicilio fiscal", {"chkPrefTckFscAdrs", "chkPrefTIFscAdrs", "chkPrefCNFscAdrs", ""}},
    {"Imprime línea de ingresos brutos", {"chkPrefTckGrsInc", "chkPrefTIGrsInc", "chkPrefCNGrsInc", ""}},
    {"Imprime línea de inicio de actividades", {"chkPrefTckStrtActv", "chkPrefTIStrtActv", "chkPrefCNStrtActv", ""}},
    {"Imprime líneas de logo", {"chkPrefTckLogo", "chkPrefTILogo", "chkPrefCNLogo", "chkPrefDNFLogo"}},
    {"Realiza pago automático", {"chkPrefTckAutoPay", "chkPrefTIAutoPay", "", ""}},
    {"Separa palabra 'TOTAL' con líneas en blanco", {"chkPrefTckTotalLFs", "chkPrefTITotalLFs", "chkPrefCNTotalLFs", ""}},
    {"Imprime cantidades unitarias", {"chkPrefTckUniqueQty", "chkPrefTIUniqueQty", "chkPrefCNUniqueQty", ""}},
    {"Imprime líneas de establecimiento", {"", "", "", "chkPrefDNFShpLns"}},
};

// The tooltip every box in that column must carry.
const char* const kHints[TPrefTab::kColumns] = {
    "Preferencias de Tique", "Preferencias de Tique-Factura y Tique-Nota de débito",
    "Preferencias de Tique-Nota de crédito", "Preferencias de Documento No Fiscal"};

TEST(PrefTab, EachKindHasItsPreferencesUncheckedUnderTheirNames)
{
    // The tab is built on its own from an action manager, with no main window.
    TKELTActionManager actions;
    TPrefTab tab(actions);
    QStringList labels;
    // Collects every label's text, so row and column titles are found whatever their place in the
    // layout.
    for (QLabel* label : tab.findChildren<QLabel*>())
        labels << label->text();
    int boxes = 0;
    for (int row = 0; row < TPrefTab::kRows; ++row) {
        SCOPED_TRACE(kGrid[row].label);
        EXPECT_TRUE(labels.contains(QString::fromUtf8(kGrid[row].label)));
        for (int column = 0; column < TPrefTab::kColumns; ++column) {
            // An empty name in kGrid means no box in that cell, and Box must then give null.
            const QString name = QString::fromLatin1(kGrid[row].boxes[column]);
            QCheckBox* box = tab.Box(row, column);
            if (name.isEmpty()) {
                EXPECT_EQ(box, nullptr) << "column " << column;
                continue;
            }
            ASSERT_NE(box, nullptr) << "column " << column;
            EXPECT_EQ(box->objectName(), name);
            // Looking the name up through findChild must land on this same box, so the preview's
            // by-name reads reach the grid cell.
            EXPECT_EQ(tab.findChild<QCheckBox*>(name), box);
            EXPECT_FALSE(box->isChecked());
            EXPECT_EQ(box->toolTip(), QString::fromUtf8(kHints[column]));
            ++boxes;
        }
    }
    // Counts every checkbox on the tab against the grid, so no box exists outside it.
    EXPECT_EQ(tab.findChildren<QCheckBox*>().size(), boxes);
    for (const char* title : {"Tique", "T-F / T-ND", "T-NC", "DNF", "Descripción del pago automático : "})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(title))) << title;
    // The members the preview reads are the grid's boxes.
    EXPECT_EQ(tab.chkPrefTckConsFinal, tab.Box(4, 0));
    // Row 14 has a box only in the non-fiscal column.
    EXPECT_EQ(tab.chkPrefDNFShpLns, tab.Box(14, 3));
    EXPECT_EQ(tab.chkPrefCNUniqueQty, tab.Box(13, 2));
    // The automatic-payment text also starts empty.
    EXPECT_TRUE(tab.edtPrefAutoPayDesc->text().isEmpty());
}

} // namespace
} // namespace kelt
