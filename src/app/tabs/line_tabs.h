#pragma once
// "Encabezados y colas" (ten header and ten trailer lines) and "Líneas de
// establecimiento" (ten establishment lines). Both leave room at the bottom
// for the shared configuration bar.

#include <array>

#include "app/tabs/kelt_page.h"

class QLineEdit;
class QVBoxLayout;

namespace kelt {

class THTsTab : public TKELTPage {
    Q_OBJECT
public:
    explicit THTsTab(QWidget* parent = nullptr);

    // Home of the format buttons while this tab is shown.
    QWidget* pnlHTTop;
    std::array<QLineEdit*, 10> edtHTHeader{};
    std::array<QLineEdit*, 10> edtHTTrailer{};
    // Where the shared bottom bar goes.
    QVBoxLayout* BottomSlot;
};

class TShopLnsTab : public TKELTPage {
    Q_OBJECT
public:
    explicit TShopLnsTab(QWidget* parent = nullptr);

    // edtHTComAddrs1..3, edtHTFscAddrs1..3, edtHTGrssIncm1..3, edtHTActivtyStrt.
    std::array<QLineEdit*, 10> Lines{};
    QVBoxLayout* BottomSlot;
};

} // namespace kelt
