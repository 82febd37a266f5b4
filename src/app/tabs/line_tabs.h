#pragma once
// "Encabezados y colas" (ten header and ten trailer lines) and "Líneas de
// establecimiento" (ten establishment lines). Both leave room at the bottom
// for the shared configuration bar, which the main window moves to the one
// shown, and refill it when they are shown.

#include <array>

#include "app/tabs/kelt_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kelt {

class THTsTab : public TKELTPage {
    Q_OBJECT
public:
    explicit THTsTab(QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;
    void PageActivated() override;
    void chkHTClick(QCheckBox* check);

    // Home of the format buttons while this tab is shown; they go first in it.
    QWidget* pnlHTTop;
    QToolButton* btnHTBarcode;
    QComboBox* cmbHTCBType;
    QLineEdit* edtHTCBHeight;
    QComboBox* cmbHTCBWidth;
    QComboBox* cmbHTCBPos;
    QComboBox* cmbHTCBFont;
    QCheckBox* chkHTHeaders;
    QCheckBox* chkHTTrailers;
    std::array<QLineEdit*, 10> edtHTHeader{};
    std::array<QLineEdit*, 10> edtHTTrailer{};
    // Where the shared bottom bar goes.
    QVBoxLayout* BottomSlot;

private:
    TMainForm* form_ = nullptr;
};

class TShopLnsTab : public TKELTPage {
    Q_OBJECT
public:
    explicit TShopLnsTab(QWidget* parent = nullptr);

    void Bind(TMainForm& form) override;
    void PageActivated() override;

    // edtHTComAddrs1..3, edtHTFscAddrs1..3, edtHTGrssIncm1..3, edtHTActivtyStrt.
    std::array<QLineEdit*, 10> Lines{};
    QVBoxLayout* BottomSlot;

private:
    TMainForm* form_ = nullptr;
};

// The fixed-pitch font of the line edits.
QFont LineEditFont();

} // namespace kelt
