/*
 * Asks for a name and answers through emitNewName at most once: the text as typed when accepted, a
 * null string when cancelled. Closing the window also deletes it.
 */
#include "RenameProfile.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

RenameProfile::RenameProfile(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    // close() may run before rejectNewName because deleteLater() waits for the event loop; the
    // object still exists when the second slot is called.
    connect(ui.bboxOkCancel, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(ui.bboxOkCancel, &QDialogButtonBox::accepted, this, &RenameProfile::acceptNewName);
    connect(ui.bboxOkCancel, &QDialogButtonBox::rejected, this, &RenameProfile::rejectNewName);
    connect(ui.edNewName, &QLineEdit::returnPressed, this, &RenameProfile::acceptNewName);
}

void RenameProfile::acceptNewName()
{
    // Enter in the field can arrive both as returnPressed and as a click on the default button;
    // the flag lets just one through.
    if (nameEmitted)
        return;
    const QString name = ui.edNewName->text();
    if (name.isEmpty()) {
        QMessageBox::warning(parentWidget(), tr("Vigitray: configuration error"), tr("Profile name can't be empty."));
        ui.edNewName->setFocus();
        return;
    }
    nameEmitted = true;
    emit emitNewName(name);
    close();
}

void RenameProfile::rejectNewName()
{
    if (nameEmitted)
        return;
    nameEmitted = true;
    emit emitNewName(QString());
}

void RenameProfile::closeEvent(QCloseEvent *event)
{
    event->accept();
    deleteLater();
}
