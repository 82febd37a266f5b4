/*
 * Keeps the format buttons and the barcode button in step with the focused line edit, which it
 * records in the main form's CurrentLineEdit. As an event filter on each watched edit, it makes an
 * edit current on focus-in and refreshes the buttons from the markup flags at the caret on mouse
 * and key releases. A format click inserts a two-character code at the caret, the barcode button
 * adds or strips a code at the start of the line, and Up and Down releases walk the active tab's
 * edits, wrapping at the ends.
 */
#include "app/tabs/line_format.h"

#include <string_view>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

#include "app/main_form.h"
#include "app/printer_text.h"
#include "app/tabs/line_tabs.h"
#include "procedures/rt_format_tools.h"

namespace kelt {

THTLineFormat::THTLineFormat(TMainForm& form) : QObject(&form), form_(form)
{
    // Button i goes with letter i of kCodeLetters, the same pairing UpdateFormatButtons uses when
    // it sets button i from bit i of the flags.
    for (int i = 0; i < form_.FormatButtons.size(); ++i) {
        const char letter = TKELTRTFormatTools::kCodeLetters[i];
        connect(form_.FormatButtons[i], &QToolButton::clicked, this,
                [this, letter](bool down) { ToggleAttribute(letter, down); });
    }
    connect(form_.tabHTs->btnHTBarcode, &QToolButton::clicked, this, [this] { btnHTBarcodeClick(); });
}

void THTLineFormat::Watch(QLineEdit* edit, bool keys)
{
    edit->installEventFilter(this);
    edit->setProperty("keltLineKeys", keys);
}

bool THTLineFormat::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        edtHTLineEnter(edit);
        break;
    case QEvent::FocusOut:
        edtHTLineExit(edit);
        break;
    case QEvent::MouseButtonRelease:
        // The press has already placed the caret and the moves the selection.
        edtHTLineMouseUp();
        break;
    case QEvent::KeyPress: {
        // A line edit has no use for Up and Down; passed on, they would also
        // scroll the page the lines sit in.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only the press is swallowed; the release still reaches edtHTLineKeyUp, which does the
        // move.
        if (edit->property("keltLineKeys").toBool() && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        if (edit->property("keltLineKeys").toBool())
            edtHTLineKeyUp(edit, static_cast<QKeyEvent*>(event)->key());
        break;
    default:
        break;
    }
    return false;
}

void THTLineFormat::edtHTLineEnter(QLineEdit* edit)
{
    form_.CurrentLineEdit = edit;
    UpdateFormatButtons();
}

void THTLineFormat::edtHTLineExit(QLineEdit* edit)
{
    // When the key handler has already made the next edit current, a late focus-out from the old
    // edit must not clear it.
    if (form_.CurrentLineEdit == edit)
        form_.CurrentLineEdit = nullptr;
}

void THTLineFormat::edtHTLineMouseUp()
{
    UpdateFormatButtons();
}

void THTLineFormat::edtHTLineKeyUp(QLineEdit* edit, int key)
{
    QWidget* page = form_.PageControl1->currentWidget();
    // Only the header/trailer and establishment tabs have a ring; on any other page the keys move
    // nothing and the buttons are just refreshed.
    const QList<QLineEdit*>* ring = page == form_.tabHTs        ? &form_.HTLineEdits
                                    : page == form_.tabShopLns ? &form_.ShopLineEdits
                                                               : nullptr;
    if (ring && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        const int count = static_cast<int>(ring->size());
        const int at = static_cast<int>(ring->indexOf(edit));
        const int step = key == Qt::Key_Down ? 1 : -1;
        if (at >= 0) {
            // Trying at most count - 1 others skips disabled edits and stops before reaching the
            // edit itself, so with all others disabled the focus stays put.
            for (int k = 1; k < count; ++k) {
                // The second modulo keeps the index non-negative, as % of a negative number is
                // negative: Up from index 0 of 30 gives ((0 - 1) % 30 + 30) % 30 = 29, the last
                // edit.
                QLineEdit* next = (*ring)[((at + step * k) % count + count) % count];
                if (next->isEnabled()) {
                    next->setFocus(Qt::OtherFocusReason);
                    // On a small screen the page scrolls: the line the focus
                    // went to comes into view.
                    for (QWidget* up = next->parentWidget(); up; up = up->parentWidget())
                        if (auto* scroller = qobject_cast<QScrollArea*>(up)) {
                            scroller->ensureWidgetVisible(next);
                            break;
                        }
                    // The focus event may come later (or never, off screen).
                    edtHTLineEnter(next);
                    break;
                }
            }
        }
    }
    // Runs for every released key, since arrows, Home or typing may have moved the caret into
    // other attributes.
    UpdateFormatButtons();
}

void THTLineFormat::UpdateFormatButtons()
{
    QLineEdit* edit = form_.CurrentLineEdit;
    if (!edit)
        return;
    // With a selection the flags are those at its end; the caret is clamped to zero before it
    // becomes an index.
    const int caret = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    const uint8_t flags =
        TKELTRTFormatTools().FlagsAt(ToPrinterText(edit->text()), static_cast<size_t>(std::max(caret, 0)));
    for (int i = 0; i < form_.FormatButtons.size(); ++i)
        form_.FormatButtons[i]->setChecked(flags & (1u << i));
    form_.tabHTs->btnHTBarcode->setChecked(flags & TKELTRTFormatTools::fmtBarcode);
}

void THTLineFormat::ToggleAttribute(char letter, bool down)
{
    QLineEdit* edit = form_.CurrentLineEdit;
    // Without a current edit the click has still toggled the button, so it is set back to !down.
    if (!edit) {
        // Nothing was inserted: the button does not claim otherwise.
        const int index = static_cast<int>(std::string_view(TKELTRTFormatTools::kCodeLetters).find(letter));
        if (index >= 0 && index < form_.FormatButtons.size())
            form_.FormatButtons[index]->setChecked(!down);
        return;
    }
    // A pressed button inserts ^ and the lowercase letter, a released one ^ and its uppercase
    // form: letter 'b' gives "^b" when checked and "^B" when unchecked.
    const QString code = QStringLiteral("^") + QChar::fromLatin1(down ? letter : static_cast<char>(letter - 'a' + 'A'));
    // With a selection the code goes before it and setText drops the selection; the caret then
    // sits just past the two inserted characters, so the refresh reads the new state.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString text = edit->text();
    text.insert(caret, code);
    edit->setText(text);
    edit->setCursorPosition(caret + 2);
    UpdateFormatButtons();
}

void THTLineFormat::btnHTBarcodeClick()
{
    QLineEdit* edit = form_.CurrentLineEdit;
    THTsTab& tab = *form_.tabHTs;
    if (!edit) {
        tab.btnHTBarcode->setChecked(!tab.btnHTBarcode->isChecked());
        return;
    }
    if (tab.btnHTBarcode->isChecked()) {
        bool number = false;
        int height = tab.edtHTCBHeight->text().toInt(&number);
        // A height that is not a number becomes 64 and one above 255 becomes 255, and the field is
        // rewritten with the value used: "300" shows as 255.
        if (!number)
            height = 64;
        else if (height > 255)
            height = 255;
        tab.edtHTCBHeight->setText(QString::number(height));
        const std::string code =
            TKELTRTFormatTools::BarcodeCode(tab.cmbHTCBType->currentIndex(), height & 0xFF,
                                            tab.cmbHTCBWidth->currentText().toInt(), tab.cmbHTCBPos->currentIndex(),
                                            tab.cmbHTCBFont->currentIndex());
        edit->setText(QString::fromLatin1(code.c_str()) + edit->text());
    } else {
        const QString text = edit->text();
        // Unchecking drops the first kBarcodeCodeLength characters; a line no longer than that is
        // emptied.
        edit->setText(text.size() > static_cast<qsizetype>(TKELTRTFormatTools::kBarcodeCodeLength)
                          ? text.mid(TKELTRTFormatTools::kBarcodeCodeLength)
                          : QString());
    }
}

} // namespace kelt
