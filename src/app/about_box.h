#pragma once
// "About": the product name, version, company and legal notice of the
// running program, as its version information gives them.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelt {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName;
    QLabel* Version;
    QLabel* CompanyName;
    QLabel* Copyright;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace kelt
