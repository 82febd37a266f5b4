#pragma once
// "Vista previa": a sample ticket drawn with the lines of one configuration
// of the current profile, the profile's fiscal data and the ticket
// preferences checked on the preferences tab.

#include <QDialog>

#include "app/ticket_painter.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kelt {

class TMainForm;

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);

    // Lists the configurations, selects the first, draws, and shows the
    // window modally.
    void ShowPreview(TMainForm& form);
    // All of that but showing the window.
    void LoadPreview(TMainForm& form);

    void FillPreviewConfigs();
    void RefreshPreview();
    void ControlClick();

    TTicketPainter Painter;

    QComboBox* cmbHTConfig;
    QLabel* lblRulerTop;
    QLabel* lblRulerBottom;
    QScrollArea* scbPreview;
    QLabel* imgPreview;
    QPushButton* btnOK;

private:
    TMainForm* form_ = nullptr;
};

extern TPreviewForm* PreviewForm;

} // namespace kelt
