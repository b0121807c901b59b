// Asks for the comment and the choices of an acknowledgement. Enter sends it.
#pragma once

#include "CommandKind.h"
#include "ui_AcknowledgeDialog.h"

#include <QDialog>

class AcknowledgeDialog : public QDialog
{
    Q_OBJECT

public:
    AcknowledgeDialog(const QString &objectText, const CommandOptions &offered, QWidget *parent = nullptr);

    CommandOptions options() const;
    Ui::AcknowledgeDialogClass &form() { return ui; }

private:
    void updateOkButton();

    Ui::AcknowledgeDialogClass ui;
};
