// The workbench: creates its forms in order and runs until the main window closes.

#include <exception>
#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "app/about_box.h"
#include "app/autoconfig_form.h"
#include "app/block_pass_form.h"
#include "app/app_setup.h"
#include "app/command_line.h"
#include "app/main_form.h"
#include "app/preview_form.h"
#include "app/select_profile_form.h"
#include "app/start_up.h"

int main(int argc, char** argv)
{
    // Answered before Qt needs a display.
    if (const std::optional<int> done = kelt::HandleCommandLine(argc, argv))
        return *done;
    QApplication app(argc, argv);
    kelt::SetUpApplication(app);
    try {
        // A null form ends the program with code 1 before any dialog exists.
        std::unique_ptr<kelt::TMainForm> mainForm = kelt::CreateMainForm();
        if (!mainForm)
            return 1;
        // The global is set before the dialogs are built. Each dialog is parented to the main
        // form, so it is destroyed with it.
        kelt::MainForm = mainForm.get();
        kelt::AboutBox = new kelt::TAboutBox(mainForm.get());
        kelt::SelProfileForm = new kelt::TSelProfileForm(mainForm.get());
        kelt::AutoconfigForm = new kelt::TAutoconfigForm(mainForm.get());
        kelt::PreviewForm = new kelt::TPreviewForm(mainForm.get());
        kelt::BlockPassForm = new kelt::TBlockPassForm(mainForm.get());
        mainForm->show();
        const int code = QApplication::exec();
        // The globals are cleared before mainForm goes out of scope and deletes these dialogs with
        // it.
        kelt::AboutBox = nullptr;
        kelt::SelProfileForm = nullptr;
        kelt::AutoconfigForm = nullptr;
        kelt::PreviewForm = nullptr;
        kelt::BlockPassForm = nullptr;
        return code;
    } catch (const std::exception& e) {
        // Shown with no parent, since unwinding has already destroyed any main form by the time
        // the exception gets here.
        QMessageBox::critical(nullptr, QStringLiteral("KELT"), QString::fromUtf8(e.what()));
        return 1;
    }
}
