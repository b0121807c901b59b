// The popup for the changes that found no free place on the screen: "12 more
// changes", counting on while more come. Its "Problems..." button asks for
// the problems window. Red once one of them is a problem. It has no parent
// and deletes itself when closed.
#pragma once

#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;

class OverflowWindow : public QWidget
{
    Q_OBJECT

public:
    explicit OverflowWindow(bool stayOnTop);
    // The size it always has, for keeping a place free for it.
    static QSize fixedSize() { return QSize(280, 121); }
    ~OverflowWindow() override;

    // `changes` more changes, `problems` of them problems.
    void add(int changes, int problems);
    int count() const { return changes; }
    QString summaryText() const;
    bool showsProblems() const { return problems > 0; }
    QPushButton *problemsButton() const { return btnProblems; }
    QPushButton *okButton() const { return closeButton; }

signals:
    void problemsWindowRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int changes = 0;
    int problems = 0;
    QLabel *lbSummary = nullptr;
    QLabel *lbEventTime = nullptr;
    QPushButton *btnProblems = nullptr;
    QPushButton *closeButton = nullptr;
};
