/*
 * Fills a form with the offered comment and choices, keeps OK in step with the comment, and hands
 * back what the form holds when options() is called.
 */
#include "AcknowledgeDialog.h"

#include <QPushButton>

AcknowledgeDialog::AcknowledgeDialog(const QString &objectText, const CommandOptions &offered, QWidget *parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowTitle(tr("Vigitray: acknowledge problem"));
    ui.lbObject->setText(objectText);
    ui.edComment->setText(offered.comment);
    ui.edComment->selectAll();
    ui.cbSticky->setChecked(offered.sticky);
    ui.cbSendNotification->setChecked(offered.sendNotification);
    ui.cbPersistent->setChecked(offered.persistentComment);
    // Nagios refuses an acknowledgement without a comment.
    connect(ui.edComment, &QLineEdit::textChanged, this, &AcknowledgeDialog::updateOkButton);
    // The signal was connected after setText(), so the offered comment has not reached the button
    // yet; this call sets its state for the text the dialog opens with.
    updateOkButton();
    ui.edComment->setFocus();
}

CommandOptions AcknowledgeDialog::options() const
{
    CommandOptions options;
    // Trimmed just as in updateOkButton(), so a comment that enabled OK is not empty here.
    options.comment = ui.edComment->text().trimmed();
    options.sticky = ui.cbSticky->isChecked();
    options.sendNotification = ui.cbSendNotification->isChecked();
    options.persistentComment = ui.cbPersistent->isChecked();
    return options;
}

void AcknowledgeDialog::updateOkButton()
{
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!ui.edComment->text().trimmed().isEmpty());
}
