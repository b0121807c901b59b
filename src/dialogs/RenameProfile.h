// Asks for a profile name; used for new profiles and for renaming.
#pragma once

#include "ui_RenameProfile.h"

#include <QWidget>

class RenameProfile : public QWidget
{
    Q_OBJECT

public:
    explicit RenameProfile(QWidget *parent = nullptr);

signals:
    void emitNewName(QString newName);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void acceptNewName();
    void rejectNewName();

private:
    Ui::RenameProfileClass ui;
    bool nameEmitted = false;
};
