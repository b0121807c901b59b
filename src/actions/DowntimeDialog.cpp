/*
 * Shows the offered length as hours and minutes, allows OK only for a comment and a length above
 * zero, and joins the two fields to minutes again in options().
 */
#include "DowntimeDialog.h"

#include <QPushButton>

DowntimeDialog::DowntimeDialog(const QString &objectText, const CommandOptions &offered, QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowTitle(tr("Vigitray: schedule downtime"));
    ui.lbObject->setText(objectText);
    ui.edComment->setText(offered.comment);
    ui.edComment->selectAll();
    // The length is split over two fields: 150 minutes become 2 hours and 30 minutes, and
    // options() computes 2 * 60 + 30 to get 150 back.
    ui.sbHours->setValue(offered.durationMinutes / 60);
    ui.sbMinutes->setValue(offered.durationMinutes % 60);
    (offered.fixed ? ui.rbFixed : ui.rbFlexible)->setChecked(true);
    // Nagios refuses a downtime without a comment, or one that ends as it starts.
    connect(ui.edComment, &QLineEdit::textChanged, this, &DowntimeDialog::updateOkButton);
    connect(ui.sbHours, &QSpinBox::valueChanged, this, &DowntimeDialog::updateOkButton);
    connect(ui.sbMinutes, &QSpinBox::valueChanged, this, &DowntimeDialog::updateOkButton);
    // The offered values were set before the signals were connected, so the button needs this
    // first update.
    updateOkButton();
    ui.edComment->setFocus();
}

CommandOptions DowntimeDialog::options() const
{
    CommandOptions options;
    options.comment = ui.edComment->text().trimmed();
    options.durationMinutes = ui.sbHours->value() * 60 + ui.sbMinutes->value();
    options.fixed = ui.rbFixed->isChecked();
    return options;
}

void DowntimeDialog::updateOkButton()
{
    // Judging the result of options() keeps the test on the very values the caller will get, with
    // the comment already trimmed.
    const CommandOptions chosen = options();
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!chosen.comment.isEmpty() && chosen.durationMinutes > 0);
}
