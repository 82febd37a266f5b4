/*
 * Builds the diagnostics page: groups of labels for errors, fiscal traits, debug and block
 * information, a read-only list of system events, and eight action buttons in two rows. Bind makes
 * the data holder over the form's FPOrvex and gives the actions their handlers, so it must run
 * before any handler or ShowDiagnosticData. Query handlers fill that holder through the procedures
 * and, via a guard, refresh the labels on exit even when a step fails; the print-mechanism and
 * ripple tests change no shown data and skip the refresh. ShowDiagnosticData updates only the
 * sections the holder reports as read.
 */
#include "app/tabs/diagnostic_tab.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/action_manager.h"
#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/settings.h"
#include "app/tabs/action_button.h"
#include "control/mirra_host_control.h"
#include "procedures/diagnostic_procedures.h"

namespace kelt {

namespace {

// Runs at the end of a handler however it ends: the tab shows what was read,
// also when a later step failed.
class TShowOnExit {
public:
    explicit TShowOnExit(TDiagnosticTab& tab) : tab_(tab) {}
    // A destructor runs during stack unwinding too, so the refresh happens whether the procedure
    // returns or throws.
    ~TShowOnExit() { tab_.ShowDiagnosticData(); }
    // Not copyable, so a handler gets exactly one refresh.
    TShowOnExit(const TShowOnExit&) = delete;
    TShowOnExit& operator=(const TShowOnExit&) = delete;

private:
    TDiagnosticTab& tab_;
};

// The label shows its prefix alone until data arrives; ShowDiagnosticData writes the same prefix
// plus the value, so a prefix changed here must change there too.
QLabel* AddRow(QGroupBox* box, const char* name, const char* prefix)
{
    auto* label = new QLabel(QString::fromUtf8(prefix), box);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Relies on the box having been made by Group, which gives it a QVBoxLayout.
    static_cast<QVBoxLayout*>(box->layout())->addWidget(label);
    return label;
}

QGroupBox* Group(const char* title, QWidget* parent)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* layout = new QVBoxLayout(box);
    // Tight spacing and margins keep the many one-line rows compact.
    layout->setSpacing(1);
    layout->setContentsMargins(6, 4, 6, 4);
    return box;
}

QString Printer(const std::string& text)
{
    return FromPrinterText(text);
}

} // namespace

TDiagnosticTab::TDiagnosticTab(TKELTActionManager& actions, QWidget* parent) : TKELTPage(parent)
{
    setObjectName(QStringLiteral("tabDiagnostic"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    // Two columns of groups, each as tall as its labels need.
    auto* groups = new QHBoxLayout;
    groups->setSpacing(4);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    groups->addLayout(left, 1);
    groups->addLayout(right, 1);

    QGroupBox* errors = Group("Errores :", this);
    lblIniError = AddRow(errors, "lblIniError", "Error de inicio : ");
    lblIntProcError = AddRow(errors, "lblIntProcError", "Error de proceso interno : ");
    left->addWidget(errors);

    QGroupBox* fiscal = Group("Características fiscales :", this);
    lblFCVerName = AddRow(fiscal, "lblFCVerName", "Nombre de la versión : ");
    lblFCCountry = AddRow(fiscal, "lblFCCountry", "País : ");
    lblFCFirmwareVer = AddRow(fiscal, "lblFCFirmwareVer", "Versión de Firmware : ");
    lblFCMech = AddRow(fiscal, "lblFCMech", "Mecanismo : ");
    lblFCFMSize = AddRow(fiscal, "lblFCFMSize", "Capacidad memoria fiscal : ");
    lblFCEJSize = AddRow(fiscal, "lblFCEJSize", "Capacidad memoria transacciones : ");
    lblFCRAMSize = AddRow(fiscal, "lblFCRAMSize", "Capacidad memoria de trabajo : ");
    lblFCJumper = AddRow(fiscal, "lblFCJumper", "Jumper de servicio : ");
    lblFCDipSW = AddRow(fiscal, "lblFCDipSW", "Estado dip-switches : ");
    left->addWidget(fiscal);
    // The stretch keeps the groups at the top of a taller column.
    left->addStretch();

    QGroupBox* debug = Group("Información de debug :", this);
    lblDIInstSysOFF = AddRow(debug, "lblDIInstSysOFF", "Cont. de instrucción (al apagar el sistema) : ");
    lblDIInstSysON = AddRow(debug, "lblDIInstSysON", "Cont. de instrucción (al recuperar el sistema) : ");
    lblDISysONNorm = AddRow(debug, "lblDISysONNorm", "arranque normal : ");
    lblDISysONTech = AddRow(debug, "lblDISysONTech", "arranque en modo técnico : ");
    lblDIWatchDog = AddRow(debug, "lblDIWatchDog", "arranque por watchdog : ");
    lblDICrtSecWD = AddRow(debug, "lblDICrtSecWD", "arranque por watchdog (sección critica) : ");
    lblDIOffSeqError = AddRow(debug, "lblDIOffSeqError", "arranque por error en seq de apagado : ");
    right->addWidget(debug);

    QGroupBox* block = Group("Información de bloqueo :", this);
    lblBIIDSource = AddRow(block, "lblBIIDSource", "ID código fuente : ");
    lblBIIDLine = AddRow(block, "lblBIIDLine", "ID linea de código : ");
    lblBIReason = AddRow(block, "lblBIReason", "Causa del bloqueo : ");
    lblBICommand = AddRow(block, "lblBICommand", "Comando donde se produjo : ");
    right->addWidget(block);
    right->addStretch();

    auto* eventsBox = new QVBoxLayout;
    eventsBox->setSpacing(1);
    auto* heading = new QLabel(QStringLiteral("Eventos sist. (aaaa/mm/dd-hh:mm-id-fuente-línea):"), this);
    heading->setObjectName(QStringLiteral("lblSysEvents"));
    eventsBox->addWidget(heading);
    memSysEvents = new QPlainTextEdit(this);
    memSysEvents->setObjectName(QStringLiteral("memSysEvents"));
    memSysEvents->setReadOnly(true);
    // No wrapping, so each event keeps to one line.
    memSysEvents->setLineWrapMode(QPlainTextEdit::NoWrap);
    heading->setBuddy(memSysEvents);
    eventsBox->addWidget(memSysEvents, 1);
    // Only the event list takes extra height; the groups keep the height their labels need.
    layout->addLayout(groups);
    layout->addLayout(eventsBox, 1);

    // Two rows, so the bar fits the window's width with any font.
    auto* bottom = new QGridLayout;
    int column = 0;
    for (const char* name : {"actDiagFullTest", "actDiagGetErrors", "actDiagPrtMech", "actDiagRippleTest",
                             "actDiagGetFiscChars", "actDiagGetDebugInfo", "actDiagGetBlockInfo", "actDiagGetEvents"}) {
        // Four buttons per row: the sixth name, at column 5, lands in row 5 / 4 = 1 and column 5 %
        // 4 = 1.
        bottom->addWidget(ActionButton(actions, QString::fromLatin1(name), this), column / 4, column % 4);
        ++column;
    }
    layout->addLayout(bottom);
}

TDiagnosticTab::~TDiagnosticTab() = default;

void TDiagnosticTab::Bind(TMainForm& form)
{
    form_ = &form;
    // Each Bind makes a fresh holder over the form's FPOrvex, dropping any earlier readings; the
    // handlers and ShowDiagnosticData need it, so Bind comes first.
    diagData_ = std::make_unique<TKELTDiagnosticData>(*form.FPOrvex);
    struct Handler {
        const char* name;
        void (TDiagnosticTab::*execute)();
    };
    // Order here is free; the buttons take theirs from the constructor's list.
    static constexpr Handler handlers[] = {
        {"actDiagGetErrors", &TDiagnosticTab::actDiagGetErrorsExecute},
        {"actDiagPrtMech", &TDiagnosticTab::actDiagPrtMechExecute},
        {"actDiagRippleTest", &TDiagnosticTab::actDiagRippleTestExecute},
        {"actDiagGetFiscChars", &TDiagnosticTab::actDiagGetFiscCharsExecute},
        {"actDiagGetDebugInfo", &TDiagnosticTab::actDiagGetDebugInfoExecute},
        {"actDiagGetBlockInfo", &TDiagnosticTab::actDiagGetBlockInfoExecute},
        {"actDiagGetEvents", &TDiagnosticTab::actDiagGetEventsExecute},
        {"actDiagFullTest", &TDiagnosticTab::actDiagFullTestExecute},
    };
    for (const Handler& h : handlers)
        form.ActionManager1->SetExecute(QString::fromLatin1(h.name), [this, fn = h.execute] { (this->*fn)(); });
}

void TDiagnosticTab::actDiagGetErrorsExecute()
{
    const TShowOnExit show(*this);
    DiagGetErrors(form_->Steps(), *diagData_);
}

void TDiagnosticTab::actDiagPrtMechExecute()
{
    // This test and the ripple test leave no data to show, so they set no refresh guard.
    DiagPrintMechanism(form_->Steps());
}

void TDiagnosticTab::actDiagRippleTestExecute()
{
    DiagRippleTest(form_->Steps());
}

void TDiagnosticTab::actDiagGetFiscCharsExecute()
{
    const TShowOnExit show(*this);
    DiagGetFiscalChars(form_->Steps(), *diagData_, form_->Settings->PrintFiscalCharsDoc);
}

void TDiagnosticTab::actDiagGetDebugInfoExecute()
{
    const TShowOnExit show(*this);
    DiagGetDebugInfo(form_->Steps(), *diagData_);
}

void TDiagnosticTab::actDiagGetBlockInfoExecute()
{
    const TShowOnExit show(*this);
    DiagGetBlockInfo(form_->Steps(), *diagData_);
}

void TDiagnosticTab::actDiagGetEventsExecute()
{
    const TShowOnExit show(*this);
    DiagGetEvents(form_->Steps(), *diagData_);
}

void TDiagnosticTab::actDiagFullTestExecute()
{
    TFullTestContext context;
    // The profile's folder is turned into the file system's 8-bit encoding for the procedure's
    // std::string.
    context.diagDir = QFile::encodeName(form_->Settings->CurrentProfile().DiagDir).toStdString();
    context.printFiscalCharsDoc = form_->Settings->PrintFiscalCharsDoc;
    context.fpSerialNumber = ToPrinterText(form_->FPSerialNumber);
    // The procedure can call this while the test runs, so the labels follow each step, not only
    // the end.
    context.dataChanged = [this] { ShowDiagnosticData(); };

    const TShowOnExit show(*this);
    // Guards unwind in reverse order: the serial number goes back to the form first, then the
    // labels refresh, and both happen even if the test throws.
    const auto keepSerial = qScopeGuard([&] { form_->FPSerialNumber = FromPrinterText(context.fpSerialNumber); });
    const std::string file = RunFullDiagnosticTest(form_->Steps(), *diagData_, context);
    // Only reached when the test returns normally; the returned name is shown as the file written.
    form_->ShowFileWritten(QStringLiteral("Testeo completo guardado en"), QFile::decodeName(file.c_str()));
}

void TDiagnosticTab::ShowDiagnosticData()
{
    // Needs Bind to have made diagData_.
    const TKELTDiagnosticData& d = *diagData_;
    auto set = [](QLabel* label, const char* prefix, const QString& value) {
        label->setText(QString::fromUtf8(prefix) + value);
    };
    // A size of 8192 reads "8192 bytes".
    auto bytes = [](int32_t value) { return QString::number(value) + QStringLiteral(" bytes"); };

    // A label shows what a query read, else stays as it was: a refused query
    // leaves the defaults, which no printer said.
    using D = TKELTDiagnosticData;
    if (d.Has(D::dpInitError))
        set(lblIniError, "Error de inicio : ", QString::fromStdString(HexCode(d.InitError)));
    if (d.Has(D::dpIntProcError))
        set(lblIntProcError, "Error de proceso interno : ", QString::fromStdString(HexCode(d.IntProcessError)));
    // The dip-switch value is shown as two uppercase hex digits: 5 reads "05", 60 reads "3C".
    if (d.Has(D::dpFiscalChars)) {
        set(lblFCVerName, "Nombre de la versión : ", Printer(d.VerName));
        set(lblFCCountry, "País : ", QString::number(d.CountryID));
        set(lblFCFirmwareVer, "Versión de Firmware : ", Printer(d.FirmwareVersionText()));
        set(lblFCMech, "Mecanismo : ", Printer(d.MechanismText()));
        set(lblFCFMSize, "Capacidad memoria fiscal : ", bytes(d.FMSize));
        set(lblFCEJSize, "Capacidad memoria transacciones : ", bytes(d.EJSize));
        set(lblFCRAMSize, "Capacidad memoria de trabajo : ", bytes(d.RAMSize));
        set(lblFCJumper, "Jumper de servicio : ",
            d.JumperOn ? QStringLiteral("Conectado") : QStringLiteral("Desconectado"));
        // All switches set is what an unanswered query leaves: the label keeps its text.
        if (d.DipSW != -1)
            set(lblFCDipSW, "Estado dip-switches : ",
                QStringLiteral("%1").arg(d.DipSW, 2, 16, QLatin1Char('0')).toUpper());
    }
    // Debug counters arrive as printer text and are shown converted, not parsed.
    if (d.Has(D::dpDebugInfo)) {
        set(lblDIInstSysOFF, "Cont. de instrucción (al apagar el sistema) : ", Printer(d.InstSysOFF));
        set(lblDIInstSysON, "Cont. de instrucción (al recuperar el sistema) : ", Printer(d.InstSysON));
        set(lblDISysONNorm, "arranque normal : ", Printer(d.SysONNorm));
        set(lblDISysONTech, "arranque en modo técnico : ", Printer(d.SysONTech));
        set(lblDIWatchDog, "arranque por watchdog : ", Printer(d.WatchDog));
        set(lblDICrtSecWD, "arranque por watchdog (sección critica) : ", Printer(d.CrtSecWD));
        set(lblDIOffSeqError, "arranque por error en seq de apagado : ", Printer(d.OffSeqError));
    }
    // The source id is text; the line, reason and command are numbers shown in decimal.
    if (d.Has(D::dpBlockInfo)) {
        set(lblBIIDSource, "ID código fuente : ", Printer(d.IDSource));
        set(lblBIIDLine, "ID linea de código : ", QString::number(d.IDLine));
        set(lblBIReason, "Causa del bloqueo : ", QString::number(d.Reason));
        set(lblBICommand, "Comando donde se produjo : ", QString::number(d.Command));
    }
    // Without an events reading the list keeps its previous text.
    if (!d.Has(D::dpSysEvents))
        return;

    QStringList events;
    for (const TKELTDiagSysEvent& event : d.SysEvents)
        events << Printer(event.EventText());
    // Replaces the whole list, one event per line; a reading with no events clears it.
    memSysEvents->setPlainText(events.join(QLatin1Char('\n')));
}

} // namespace kelt
