// Asks for the comment, the length and the kind of a downtime that starts
// now. Enter schedules it.
#pragma once

#include "CommandKind.h"
#include "ui_DowntimeDialog.h"

#include <QDialog>

class DowntimeDialog : public QDialog
{
    Q_OBJECT

public:
    DowntimeDialog(const QString &objectText, const CommandOptions &offered, QWidget *parent = nullptr);

    CommandOptions options() const;
    Ui::DowntimeDialogClass &form() { return ui; }

private:
    void updateOkButton();

    Ui::DowntimeDialogClass ui;
};
