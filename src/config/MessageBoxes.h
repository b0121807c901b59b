// Message boxes of the configuration: a name, address or pattern the user
// typed is shown literally; only texts built as rich text are shown as such.
#pragma once

#include <QMessageBox>

namespace MessageBoxes {

QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                 Qt::TextFormat format = Qt::PlainText);

} // namespace MessageBoxes
