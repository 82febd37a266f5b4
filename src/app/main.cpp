// The workbench: creates its forms in order and runs until the main window closes.

#include <exception>
#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "app/about_box.h"
#include "app/autoconfig_form.h"
#include "app/block_pass_form.h"
#include "app/main_form.h"
#include "app/preview_form.h"
#include "app/select_profile_form.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KELT"));
    try {
        auto mainForm = std::make_unique<kelt::TMainForm>();
        kelt::MainForm = mainForm.get();
        kelt::AboutBox = new kelt::TAboutBox(mainForm.get());
        kelt::SelProfileForm = new kelt::TSelProfileForm(mainForm.get());
        kelt::AutoconfigForm = new kelt::TAutoconfigForm(mainForm.get());
        kelt::PreviewForm = new kelt::TPreviewForm(mainForm.get());
        kelt::BlockPassForm = new kelt::TBlockPassForm(mainForm.get());
        mainForm->show();
        const int code = QApplication::exec();
        kelt::AboutBox = nullptr;
        kelt::SelProfileForm = nullptr;
        kelt::AutoconfigForm = nullptr;
        kelt::PreviewForm = nullptr;
        kelt::BlockPassForm = nullptr;
        return code;
    } catch (const std::exception& e) {
        // An unreadable Settings.xml lands here: the message, then the end.
        QMessageBox::critical(nullptr, QStringLiteral("KELT"), QString::fromUtf8(e.what()));
        return 1;
    }
}
