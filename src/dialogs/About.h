// The About window: program name, version, release date and two links.
#pragma once

#include "ui_About.h"

#include <QWidget>

class About : public QWidget
{
    Q_OBJECT

public:
    static const char *const releaseDate; // "23.07.2009"

    explicit About(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::AboutClass ui;
};
