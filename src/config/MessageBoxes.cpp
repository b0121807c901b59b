/*
 * Shows one modal message box, waits in its own event loop until it closes, and returns the button
 * chosen.
 */
#include "MessageBoxes.h"

namespace MessageBoxes {

QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                 Qt::TextFormat format)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // Set explicitly because Qt otherwise guesses the format from the text.
    box.setTextFormat(format);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace MessageBoxes
