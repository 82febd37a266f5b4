#include "app/tabs/line_tabs.h"

#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelt {

namespace {

QLineEdit* LineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return edit;
}

} // namespace

THTsTab::THTsTab(QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabHTs"));
    auto* layout = new QVBoxLayout(this);
    pnlHTTop = new QWidget(this);
    pnlHTTop->setObjectName(QStringLiteral("pnlHTTop"));
    auto* top = new QHBoxLayout(pnlHTTop);
    top->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlHTTop);

    auto* columns = new QHBoxLayout;
    auto* headers = new QGroupBox(QStringLiteral(" Encabezados "), this);
    auto* trailers = new QGroupBox(QStringLiteral(" Colas "), this);
    auto* headersGrid = new QGridLayout(headers);
    auto* trailersGrid = new QGridLayout(trailers);
    headersGrid->setVerticalSpacing(2);
    trailersGrid->setVerticalSpacing(2);
    for (int i = 0; i < 10; ++i) {
        const QString number = QString::number(i + 1);
        edtHTHeader[static_cast<size_t>(i)] = LineEdit(QStringLiteral("edtHTHeader") + number, headers);
        edtHTTrailer[static_cast<size_t>(i)] = LineEdit(QStringLiteral("edtHTTrailer") + number, trailers);
        headersGrid->addWidget(new QLabel(number, headers), i, 0);
        headersGrid->addWidget(edtHTHeader[static_cast<size_t>(i)], i, 1);
        trailersGrid->addWidget(new QLabel(number, trailers), i, 0);
        trailersGrid->addWidget(edtHTTrailer[static_cast<size_t>(i)], i, 1);
    }
    columns->addWidget(headers);
    columns->addWidget(trailers);
    layout->addLayout(columns, 1);
    BottomSlot = new QVBoxLayout;
    layout->addLayout(BottomSlot);
}

TShopLnsTab::TShopLnsTab(QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabShopLns"));
    struct Row {
        const char* name;
        const char* label;
    };
    static constexpr Row rows[] = {
        {"edtHTComAddrs1", "Domicilio comercial 1"}, {"edtHTComAddrs2", "Domicilio comercial 2"},
        {"edtHTComAddrs3", "Domicilio comercial 3"}, {"edtHTFscAddrs1", "Domicilio fiscal 1"},
        {"edtHTFscAddrs2", "Domicilio fiscal 2"},   {"edtHTFscAddrs3", "Domicilio fiscal 3"},
        {"edtHTGrssIncm1", "Ingresos brutos 1"},    {"edtHTGrssIncm2", "Ingresos brutos 2"},
        {"edtHTGrssIncm3", "Ingresos brutos 3"},    {"edtHTActivtyStrt", "Inicio de actividades"},
    };
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Líneas de establecimiento "), this);
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 10; ++i) {
        Lines[static_cast<size_t>(i)] = LineEdit(QString::fromLatin1(rows[i].name), box);
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].label), box), i, 0);
        grid->addWidget(Lines[static_cast<size_t>(i)], i, 1);
    }
    layout->addWidget(box, 1);
    BottomSlot = new QVBoxLayout;
    layout->addLayout(BottomSlot);
}

} // namespace kelt
