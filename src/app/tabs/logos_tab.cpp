#include "app/tabs/logos_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/tabs/action_button.h"

namespace kelt {

TLogosTab::TLogosTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabLogos"));
    auto* layout = new QHBoxLayout(this);
    lstLogosFiles = new QListWidget(this);
    lstLogosFiles->setObjectName(QStringLiteral("lstLogosFiles"));
    layout->addWidget(lstLogosFiles, 1);
    auto* right = new QVBoxLayout;
    imgLogosPreview = new QLabel(this);
    imgLogosPreview->setObjectName(QStringLiteral("imgLogosPreview"));
    imgLogosPreview->setFrameShape(QFrame::StyledPanel);
    imgLogosPreview->setMinimumSize(200, 120);
    imgLogosPreview->setAlignment(Qt::AlignCenter);
    right->addWidget(imgLogosPreview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ActionButton(actions, QStringLiteral("actLogosSendLogos"), this));
    buttons->addWidget(ActionButton(actions, QStringLiteral("actLogosTestSel"), this));
    buttons->addWidget(ActionButton(actions, QStringLiteral("actLogosTestAll"), this));
    right->addLayout(buttons);
    layout->addLayout(right, 1);
}

} // namespace kelt
