// The configuration window's form on its own: initial states, the connections
// the form makes, key handling and texts, built on a plain widget without the
// Vigitray object around it.

#include "TestMain.h"
#include "ui_Vigitray.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>

namespace {

// The form built on a plain widget, as the configuration window builds it on itself.
struct Form
{
    // Widgets created by setupUi() become children of this window and are destroyed with it; ui
    // only holds pointers to them.
    QWidget window;
    Ui::VigitrayClass ui;

    Form() { ui.setupUi(&window); }

    // Searches the whole tree under the window and returns null when no object has both this name
    // and this type. Tests that take names from a data table check the result before using it. The
    // default T fits lookups where only the enabled state or the focus matters.
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
};

// Widgets of the form itself, not the helpers that Qt's composite widgets
// create inside (spin box editors, tab bar scroll buttons).
QList<QWidget *> formWidgets(const QWidget &window)
{
    QList<QWidget *> widgets;
    // The search is recursive but leaves out the window itself, which is why textsOf() and
    // clearTexts() handle the window title separately.
    const auto children = window.findChildren<QWidget *>();
    for (QWidget *w : children) {
        const QString name = w->objectName();
        // A widget has to pass three checks: it has a name, the name lacks Qt's internal prefix,
        // and its parent is not a tab bar. The last check is needed because a tab bar's scroll
        // buttons may carry names without that prefix.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        widgets << w;
    }
    return widgets;
}

// The empty name matches any action, and the direct-children option keeps out actions that belong
// to widgets inside the window. The list follows the order in which the actions became children,
// and actions() relies on that to look them up by position.
QList<QAction *> formActions(const QWidget &window)
{
    return window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
}

// A widget's own enabled flag, regardless of whether its parent is enabled.
bool ownEnabled(const QWidget *w)
{
    // setEnabled(false) sets this attribute on the widget it is called on, while children that are
    // disabled only through their parent do not get it. A field switched on inside a disabled
    // frame therefore counts as enabled here although isEnabled() returns false.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// The map is keyed by object name, so names have to be unique: a second widget with the same name
// would overwrite the first. Sorted keys let two snapshots be compared directly.
QMap<QString, bool> ownEnabledStates(const QWidget &window)
{
    QMap<QString, bool> states;
    for (QWidget *w : formWidgets(window))
        states.insert(w->objectName(), ownEnabled(w));
    return states;
}

// Every non-empty user-visible text of the window, keyed "object/property".
using Texts = QMap<QString, QString>;

Texts textsOf(const QWidget &window)
{
    Texts texts;
    // Empty values get no entry. A text that appears or vanishes thus changes the key set, which
    // compareTexts() checks first, and a fully cleared form gives an empty map.
    auto add = [&texts](const QString &key, const QString &value) {
        if (!value.isEmpty())
            texts.insert(key, value);
    };
    add(QStringLiteral("window/windowTitle"), window.windowTitle());
    for (QWidget *w : formWidgets(window)) {
        const QString name = w->objectName();
        if (auto *label = qobject_cast<QLabel *>(w))
            add(name + QLatin1String("/text"), label->text());
        // QAbstractButton covers push buttons, check boxes and radio buttons in one branch.
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            add(name + QLatin1String("/text"), button->text());
            // The portable form keeps key names independent of platform and language, so "Del"
            // reads the same with or without a translator installed.
            add(name + QLatin1String("/shortcut"), button->shortcut().toString(QKeySequence::PortableText));
        }
        if (auto *box = qobject_cast<QGroupBox *>(w))
            add(name + QLatin1String("/title"), box->title());
        // The mask comes back in the form QLineEdit reports, which need not be the exact string
        // that was set. Expected masks go through reportedMask() for that reason.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            add(name + QLatin1String("/inputMask"), edit->inputMask());
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                // The key uses the page's object name instead of its index, as in
                // "tabConfig/tab:tabMisc/toolTip", so a failure message names the page concerned.
                const QString page = name + QLatin1String("/tab:") + tabs->widget(i)->objectName();
                add(page + QLatin1String("/text"), tabs->tabText(i));
                add(page + QLatin1String("/toolTip"), tabs->tabToolTip(i));
            }
        }
    }
    for (QAction *action : formActions(window)) {
        add(action->objectName() + QLatin1String("/text"), action->text());
        // An action without a tool tip of its own returns one derived from its text, so such an
        // action still gets two entries.
        add(action->objectName() + QLatin1String("/toolTip"), action->toolTip());
    }
    return texts;
}

// Blanks every text that textsOf() reads, so a later retranslateUi() has to set
// each of them again.
void clearTexts(QWidget &window)
{
    // The branches below mirror those in textsOf(). A kind of text added there has to be cleared
    // here too, or the emptiness check in retranslateSetsEveryText() fails.
    window.setWindowTitle(QString());
    for (QWidget *w : formWidgets(window)) {
        if (auto *label = qobject_cast<QLabel *>(w))
            label->clear();
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->setText(QString());
            // setText() replaces the shortcut with the mnemonic found in the new text, so the
            // shortcut is set after it. The explicit call also covers a button whose text was
            // already empty, where setText() changes nothing.
            button->setShortcut(QKeySequence());
        }
        if (auto *box = qobject_cast<QGroupBox *>(w))
            box->setTitle(QString());
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setInputMask(QString());
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setTabText(i, QString());
                tabs->setTabToolTip(i, QString());
            }
        }
    }
    for (QAction *action : formActions(window)) {
        // Both properties have to be emptied: with the text left in place, toolTip() would still
        // fall back to it and return something.
        action->setText(QString());
        action->setToolTip(QString());
    }
}

// The QtTest macros return from this helper only, not from the test that called it. A mismatch is
// recorded as a failure, but the caller runs on with its next statement.
void compareTexts(const Texts &actual, const Texts &expected)
{
    // Comparing the key sets first reports a missing or extra text as such; value() below would
    // return an empty string for a missing key.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString got = actual.value(it.key());
        QVERIFY2(got == it.value(),
                 qPrintable(QStringLiteral("%1: got \"%2\", expected \"%3\"").arg(it.key(), got, it.value())));
    }
}

// Answers every text of the form's context with a visibly different one; input
// masks and shortcuts get other valid values so that their use can be seen.
class MarkingTranslator : public QTranslator
{
public:
    // Static, so that everyTextIsTranslated() can work out its expected values with the same rule
    // that translate() applies.
    static QString mark(const QString &source)
    {
        // Brackets around these four would not give a usable key sequence or mask. The
        // replacements differ visibly: the five-digit mask shrinks to four digits and the
        // one-digit mask grows to two.
        static const QHash<QString, QString> special = {
            {QStringLiteral("Del"), QStringLiteral("Ctrl+D")},
            {QStringLiteral("Esc"), QStringLiteral("Ctrl+E")},
            {QStringLiteral("99999; "), QStringLiteral("9999; ")},
            {QStringLiteral("0; "), QStringLiteral("00; ")},
        };
        // Anything not in the table is wrapped in brackets, so "Exit" becomes "[Exit]".
        return special.value(source, QLatin1Char('[') + source + QLatin1Char(']'));
    }

    // With no translation file loaded the base class would report itself as empty, and
    // installTranslator() does not announce an empty translator with a language change event.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "not handled here", so texts of other contexts, such as Qt's own, go
        // on to the next translator or keep their source text.
        if (qstrcmp(context, "VigitrayClass") != 0)
            return QString();
        // Source texts are UTF-8, which matters for the Cyrillic tool tip of the "tabMisc" page.
        return mark(QString::fromUtf8(sourceText));
    }
};

// What a line edit reports as its mask after being given this one.
QString reportedMask(const QString &mask)
{
    // A throwaway line edit does the conversion, so expected masks follow whatever form the Qt in
    // use reports instead of a form written down here.
    QLineEdit probe;
    probe.setInputMask(mask);
    return probe.inputMask();
}

} // namespace

// Each test function builds its own window, so no state passes from one data row or test to the
// next. The one application-wide change, the translator in everyTextIsTranslated(), is undone
// inside that test.
class tst_VigitrayForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name: the first fills a
    // table, the second runs once per row and reads its columns with QFETCH. Renaming one means
    // renaming both.
    void keepsExistingObjectName_data();
    void keepsExistingObjectName();

    void initialEnabledStates_data();
    void initialEnabledStates();

    void initialSelections_data();
    void initialSelections();

    void checkBoxSwitchesExactlyItsFields_data();
    void checkBoxSwitchesExactlyItsFields();

    void statusModeSwitchesFrames_data();
    void statusModeSwitchesFrames();

    void radioGroupsAreIndependent_data();
    void radioGroupsAreIndependent();

    void returnInAddFieldClicksAddButton_data();
    void returnInAddFieldClicksAddButton();

    void deleteKeyActsOnShownPage_data();
    void deleteKeyActsOnShownPage();

    void escapeHidesWindow_data();
    void escapeHidesWindow();

    void inputMasksLimitDigits_data();
    void inputMasksLimitDigits();

    void tabPages_data();
    void tabPages();

    void actions_data();
    void actions();

    // The last four tests have no data table and run once each.
    void retranslateTwiceKeepsTexts();
    void retranslateSetsEveryText();
    void everyTextIsTranslated();
    void retranslateKeepsStatesAndContents();
};

void tst_VigitrayForm::keepsExistingObjectName_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // A null name stands for a window that was never given one; only then may setupUi() assign its
    // own.
    QTest::newRow("unnamed window gets the form's name") << QString() << QStringLiteral("VigitrayClass");
    QTest::newRow("named window keeps its name") << QStringLiteral("configWindow") << QStringLiteral("configWindow");
}

void tst_VigitrayForm::keepsExistingObjectName()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    // Form is not used here because its constructor runs setupUi() at once, while this test has to
    // set the name before that call.
    QWidget window;
    window.setObjectName(before);
    Ui::VigitrayClass ui;
    ui.setupUi(&window);

    QCOMPARE(window.objectName(), after);
    // Building the form must not show the window; that is left to whoever owns it.
    QVERIFY(window.isHidden());
}

void tst_VigitrayForm::initialEnabledStates_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("enabled");

    const char *disabled[] = {"spinBoxClose", "edExecDir", "edHostsRequest", "edServicesRequest",
                              "edLogin", "edPassword", "cbOpenUrlFromTray", "edHostsRegExp",
                              "edHostStatRxPos", "edHostLinkRxPos", "edHostNameRxPos", "edSrvcsRegExp",
                              "edSrvStatRxPos", "edSrvLinkRxPos", "edSrvNameRxPos"};
    // The widget name doubles as the row name, so a failing row shows directly which field is
    // meant.
    for (const char *name : disabled)
        QTest::newRow(name) << QString::fromLatin1(name) << false;

    // Fields that stay usable although they sit beside the switched ones.
    const char *enabled[] = {"label_4", "label_5", "lbMinutes", "cbPopupsStayOnTop", "cbShowHosts",
                             "cbShowSrvcs", "cbHostsRegExp", "cbSrvcsRegExp", "edServerPort"};
    for (const char *name : enabled)
        QTest::newRow(name) << QString::fromLatin1(name) << true;
}

void tst_VigitrayForm::initialEnabledStates()
{
    QFETCH(QString, widget);
    QFETCH(bool, enabled);

    Form form;
    QWidget *w = form.find(widget);
    QVERIFY2(w, qPrintable(widget));
    // isEnabled() also takes the parents into account. This checks what a user would meet, unlike
    // the own flag compared in checkBoxSwitchesExactlyItsFields().
    QCOMPARE(w->isEnabled(), enabled);
}

void tst_VigitrayForm::initialSelections_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("checked");

    QTest::newRow("all hosts except specified") << QStringLiteral("rbAllExceptSpecifedHosts") << true;
    QTest::newRow("only specified hosts") << QStringLiteral("rbOnlyListedHosts") << false;
    QTest::newRow("all services except specified") << QStringLiteral("rbAllExceptSpecifedSrvcs") << true;
    QTest::newRow("only specified services") << QStringLiteral("rbOnlyListedSrvcs") << false;
    // The status pair starts with neither button checked, so code that depends on one of the two
    // modes has to choose it first.
    QTest::newRow("basic statuses not preselected") << QStringLiteral("rbBaseRegExpConfig") << false;
    QTest::newRow("advanced statuses not preselected") << QStringLiteral("rbExpertRegExpConfig") << false;
}

void tst_VigitrayForm::initialSelections()
{
    QFETCH(QString, button);
    QFETCH(bool, checked);

    Form form;
    auto *radio = form.find<QRadioButton>(button);
    QVERIFY2(radio, qPrintable(button));
    QCOMPARE(radio->isChecked(), checked);
}

void tst_VigitrayForm::checkBoxSwitchesExactlyItsFields_data()
{
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<QStringList>("enabledWhenTicked");
    // A widget named in neither list must keep the state it had before the box was touched.
    QTest::addColumn<QStringList>("disabledWhenTicked");

    const QStringList none;
    QTest::newRow("host expression")
        << QStringLiteral("cbHostsRegExp")
        << QStringList{"edHostsRegExp", "edHostStatRxPos", "edHostLinkRxPos", "edHostNameRxPos"} << none;
    QTest::newRow("service expression")
        << QStringLiteral("cbSrvcsRegExp")
        << QStringList{"edSrvcsRegExp", "edSrvStatRxPos", "edSrvLinkRxPos", "edSrvNameRxPos"} << none;
    QTest::newRow("HTTP authentication")
        << QStringLiteral("cbUseHTTPAuth") << QStringList{"edLogin", "edPassword"} << none;
    QTest::newRow("executable directory") << QStringLiteral("cbExecDir") << QStringList{"edExecDir"} << none;
    QTest::newRow("hosts request") << QStringLiteral("cbHostsRequest") << QStringList{"edHostsRequest"} << none;
    QTest::newRow("services request")
        << QStringLiteral("cbServicesRequest") << QStringList{"edServicesRequest"} << none;
    // Only the spin box is listed, so "lbMinutes" beside it has to stay enabled in both positions
    // of the box.
    QTest::newRow("auto close, label untouched")
        << QStringLiteral("cbAutoClose") << QStringList{"spinBoxClose"} << none;
    // "cbShowHosts" starts enabled although its switch starts unticked, so the first tick changes
    // nothing visible here. It is the unticking that shows the connection at work. The services
    // row below behaves the same way.
    QTest::newRow("monitoring of hosts") << QStringLiteral("cbEnableHosts") << QStringList{"cbShowHosts"} << none;
    QTest::newRow("monitoring of services")
        << QStringLiteral("cbEnableSrvcs") << QStringList{"cbShowSrvcs"} << none;
    // The one row that works in both directions: ticking enables "cbOpenUrlFromTray" and disables
    // "cbPopupsStayOnTop", and unticking reverses both.
    QTest::newRow("tray messages")
        << QStringLiteral("cbUseTrayMessages") << QStringList{"cbOpenUrlFromTray"}
        << QStringList{"cbPopupsStayOnTop"};
}

void tst_VigitrayForm::checkBoxSwitchesExactlyItsFields()
{
    QFETCH(QString, checkBox);
    QFETCH(QStringList, enabledWhenTicked);
    QFETCH(QStringList, disabledWhenTicked);

    Form form;
    auto *box = form.find<QCheckBox>(checkBox);
    QVERIFY2(box, qPrintable(checkBox));
    // setChecked(true) on a box that is already ticked emits no signal, so the first step below
    // would test nothing.
    QVERIFY(!box->isChecked());
    const QMap<QString, bool> before = ownEnabledStates(form.window);

    // Three steps are needed because some fields start in the state that ticking gives them. Going
    // on, off and on again forces a real change in each direction.
    for (bool ticked : {true, false, true}) {
        box->setChecked(ticked);
        const QMap<QString, bool> now = ownEnabledStates(form.window);
        QCOMPARE(now.keys(), before.keys());
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            // The starting state is the default expectation, and only the listed fields override
            // it. For "cbAutoClose", "spinBoxClose" has to follow true, false, true while the
            // other widgets stay as recorded, so a box wired to one field too many fails as well.
            bool expected = before.value(it.key());
            if (enabledWhenTicked.contains(it.key()))
                expected = ticked;
            else if (disabledWhenTicked.contains(it.key()))
                expected = !ticked;
            QVERIFY2(it.value() == expected,
                     qPrintable(QStringLiteral("%1 with %2 %3").arg(it.key(), checkBox, ticked ? "ticked" : "unticked")));
        }
    }
}

void tst_VigitrayForm::statusModeSwitchesFrames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("enabledFrame");
    QTest::addColumn<QString>("disabledFrame");

    QTest::newRow("basic") << QStringLiteral("rbBaseRegExpConfig") << QStringLiteral("rbExpertRegExpConfig")
                           << QStringLiteral("frameBasicRegExpConf") << QStringLiteral("frameExpertRegExpConf");
    QTest::newRow("advanced") << QStringLiteral("rbExpertRegExpConfig") << QStringLiteral("rbBaseRegExpConfig")
                              << QStringLiteral("frameExpertRegExpConf") << QStringLiteral("frameBasicRegExpConf");
}

void tst_VigitrayForm::statusModeSwitchesFrames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, other);
    QFETCH(QString, enabledFrame);
    QFETCH(QString, disabledFrame);

    Form form;
    // The other mode is chosen first so that the last step is a real switch between modes: one
    // button goes off as the other goes on, and both frames have to follow.
    form.find<QRadioButton>(other)->setChecked(true);
    form.find<QRadioButton>(chosen)->setChecked(true);

    QVERIFY(!form.find<QRadioButton>(other)->isChecked());
    QVERIFY(form.find(enabledFrame)->isEnabled());
    QVERIFY(!form.find(disabledFrame)->isEnabled());
    // The fields inside the switched-off frame are out of reach with it.
    const auto inside = form.find(disabledFrame)->findChildren<QWidget *>();
    // Without this check an empty frame would let the loop below pass without testing anything.
    QVERIFY(!inside.isEmpty());
    for (QWidget *w : inside)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
}

// The five groups of mutually exclusive radio buttons.
static const QList<QStringList> &radioGroups()
{
    // The rows of radioGroupsAreIndependent_data() refer to these groups by index, so the order
    // here and there has to match.
    static const QList<QStringList> groups = {
        {"rbAllExceptSpecifedHosts", "rbOnlyListedHosts"},
        {"rbAllExceptSpecifedSrvcs", "rbOnlyListedSrvcs"},
        {"rbBaseRegExpConfig", "rbExpertRegExpConfig"},
        {"rbDenyInvalidCert", "rbAllowInvalidCert"},
        {"rbHostsAndSrvcsOnLMK", "rbHostOnLMK", "rbSrvcsOnLMK"},
    };
    return groups;
}

void tst_VigitrayForm::radioGroupsAreIndependent_data()
{
    QTest::addColumn<int>("group");

    QTest::newRow("host filter") << 0;
    QTest::newRow("service filter") << 1;
    QTest::newRow("status mode") << 2;
    QTest::newRow("certificates") << 3;
    QTest::newRow("tray click") << 4;
}

void tst_VigitrayForm::radioGroupsAreIndependent()
{
    QFETCH(int, group);

    Form form;
    // Four pairs and one group of three make 11. A radio button added to the form but not to
    // radioGroups() is caught here.
    QCOMPARE(form.window.findChildren<QRadioButton *>().size(), 11);
    // Every other group holds a selection of its own, which must survive.
    QMap<QString, bool> others;
    for (int g = 0; g < radioGroups().size(); ++g) {
        if (g == group)
            continue;
        // The last button of each other group is chosen. In the first two groups that is not the
        // initial selection, so a group falling back to its initial state would be noticed.
        form.find<QRadioButton>(radioGroups().at(g).last())->setChecked(true);
        for (const QString &name : radioGroups().at(g))
            others.insert(name, name == radioGroups().at(g).last());
    }

    const QStringList &members = radioGroups().at(group);
    for (const QString &name : members) {
        // click() acts as a user would and does nothing on a disabled button, so the buttons also
        // have to be usable for this to pass.
        form.find<QRadioButton>(name)->click();
        for (const QString &member : members)
            QCOMPARE(form.find<QRadioButton>(member)->isChecked(), member == name);
        // Checked after each click, not just at the end, so a disturbance that a later click would
        // undo still shows.
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            QVERIFY2(form.find<QRadioButton>(it.key())->isChecked() == it.value(), qPrintable(it.key()));
    }
}

void tst_VigitrayForm::returnInAddFieldClicksAddButton_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("addButton");
    QTest::addColumn<QStringList>("untouched");

    QTest::newRow("hosts") << QStringLiteral("edAddHost") << QStringLiteral("btnAddHost")
                           << QStringList{"btnDelHost", "btnAddService", "btnOk", "btnCancel"};
    QTest::newRow("services") << QStringLiteral("edAddService") << QStringLiteral("btnAddService")
                              << QStringList{"btnDelService", "btnAddHost", "btnOk", "btnCancel"};
}

void tst_VigitrayForm::returnInAddFieldClicksAddButton()
{
    QFETCH(QString, field);
    QFETCH(QString, addButton);
    QFETCH(QStringList, untouched);

    Form form;
    auto *add = form.find<QPushButton>(addButton);
    // The window is a plain QWidget, where being the default button does not bring in Return as it
    // does in a QDialog. The click counted below has to come from the form's own wiring.
    QVERIFY(add->isDefault());
    QSignalSpy addClicks(add, &QAbstractButton::clicked);
    // A QSignalSpy is a QObject and cannot be copied into a list, hence the shared pointers.
    QList<QSharedPointer<QSignalSpy>> otherClicks;
    for (const QString &name : untouched)
        otherClicks << QSharedPointer<QSignalSpy>::create(form.find<QPushButton>(name), &QAbstractButton::clicked);

    auto *edit = form.find<QLineEdit>(field);
    // The key events go straight to the line edit, so the window needs neither to be shown nor to
    // have focus.
    QTest::keyClicks(edit, QStringLiteral("web01"));
    QTest::keyClick(edit, Qt::Key_Return);

    // Exactly one click: a connection made twice would count 2.
    QCOMPARE(addClicks.count(), 1);
    for (int i = 0; i < otherClicks.size(); ++i)
        QVERIFY2(otherClicks.at(i)->isEmpty(), qPrintable(untouched.at(i)));
    // The form by itself neither clears the field nor changes what was typed.
    QCOMPARE(edit->text(), QStringLiteral("web01"));
}

void tst_VigitrayForm::deleteKeyActsOnShownPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("other");

    // The page numbers are indexes into "tabConfig", in the order that tabPages_data() lists.
    QTest::newRow("hosts page") << 1 << QStringLiteral("listHosts") << QStringLiteral("btnDelHost")
                                << QStringLiteral("btnDelService");
    QTest::newRow("services page") << 2 << QStringLiteral("listServices") << QStringLiteral("btnDelService")
                                   << QStringLiteral("btnDelHost");
}

void tst_VigitrayForm::deleteKeyActsOnShownPage()
{
    QFETCH(int, page);
    QFETCH(QString, list);
    QFETCH(QString, expected);
    QFETCH(QString, other);

    Form form;
    // Both delete buttons use the same key, and a shortcut works only while its button is visible.
    // Showing the right page is what decides which of the two answers.
    form.ui.tabConfig->setCurrentIndex(page);
    QSignalSpy expectedClicks(form.find<QPushButton>(expected), &QAbstractButton::clicked);
    QSignalSpy otherClicks(form.find<QPushButton>(other), &QAbstractButton::clicked);

    form.window.show();
    form.window.activateWindow();
    // Shortcuts are delivered only in the active window, so the key press has to wait for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QWidget *target = form.find(list);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Delete);

    // A shortcut presses the button and releases it from the event loop.
    QTRY_COMPARE(expectedClicks.count(), 1);
    // Read after the wait above, when a click on the wrong button would have had time to arrive
    // too.
    QCOMPARE(otherClicks.count(), 0);
    QVERIFY(form.window.isVisible());
}

void tst_VigitrayForm::escapeHidesWindow_data()
{
    QTest::addColumn<int>("mainPage");
    QTest::addColumn<int>("configPage");
    QTest::addColumn<QString>("focus");

    // Each row puts the focus on a different page or kind of widget, since Escape has to work from
    // wherever the user is and not only near the button.
    QTest::newRow("server address field") << 0 << 0 << QStringLiteral("edServerAddress");
    QTest::newRow("host list") << 0 << 1 << QStringLiteral("listHosts");
    QTest::newRow("status check box") << 0 << 3 << QStringLiteral("cbHostDownStat");
    QTest::newRow("general settings") << 1 << 0 << QStringLiteral("cbAvoidOverlapMsgs");
}

void tst_VigitrayForm::escapeHidesWindow()
{
    QFETCH(int, mainPage);
    QFETCH(int, configPage);
    QFETCH(QString, focus);

    Form form;
    // The pages are set before showing the window, because a widget on a hidden page cannot take
    // the focus.
    form.ui.tabMain->setCurrentIndex(mainPage);
    form.ui.tabConfig->setCurrentIndex(configPage);
    // Escape reaches the window as the shortcut of this button, so the test checks both the click
    // and the hiding that follows from it.
    QSignalSpy cancelClicks(form.ui.btnCancel, &QAbstractButton::clicked);

    form.window.show();
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QWidget *target = form.find(focus);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);

    // A shortcut presses the button and releases it from the event loop.
    QTRY_COMPARE(cancelClicks.count(), 1);
    QVERIFY(form.window.isHidden());
}

void tst_VigitrayForm::inputMasksLimitDigits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("port, usual") << QStringLiteral("edServerPort") << QStringLiteral("8080") << QStringLiteral("8080");
    QTest::newRow("port, five digits") << QStringLiteral("edServerPort") << QStringLiteral("65535")
                                       << QStringLiteral("65535");
    // The mask has five places, so after "12345" the digits 6 and 7 find no room and are dropped.
    QTest::newRow("port, too long") << QStringLiteral("edServerPort") << QStringLiteral("1234567")
                                    << QStringLiteral("12345");
    // Refused characters do not use up a place: 4 is taken, "a" refused, 4 taken, "-" refused, 3
    // taken, which leaves "443".
    QTest::newRow("port, letters dropped") << QStringLiteral("edServerPort") << QStringLiteral("4a4-3")
                                           << QStringLiteral("443");
    const char *positions[] = {"edHostStatRxPos", "edHostLinkRxPos", "edHostNameRxPos",
                               "edSrvStatRxPos", "edSrvLinkRxPos", "edSrvNameRxPos"};
    // Each position field gets two rows: "3" fills its single place, and with "12" the 1 fills it
    // and the 2 is dropped.
    for (const char *name : positions) {
        QTest::addRow("%s, one digit", name) << QString::fromLatin1(name) << QStringLiteral("3") << QStringLiteral("3");
        QTest::addRow("%s, second digit dropped", name)
            << QString::fromLatin1(name) << QStringLiteral("12") << QStringLiteral("1");
    }
    QTest::newRow("position, letter refused") << QStringLiteral("edHostStatRxPos") << QStringLiteral("x")
                                              << QString();
}

void tst_VigitrayForm::inputMasksLimitDigits()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Form form;
    auto *edit = form.find<QLineEdit>(field);
    QVERIFY2(edit, qPrintable(field));
    edit->setEnabled(true);  // the position fields start disabled
    // Typing key by key passes each character through the mask in turn, which is what the rows
    // describe.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), expected);
}

void tst_VigitrayForm::tabPages_data()
{
    QTest::addColumn<QString>("tabWidget");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("servers settings") << QStringLiteral("tabMain") << 0 << QStringLiteral("tabServersConfig")
                                      << QStringLiteral("Servers settings") << QString();
    QTest::newRow("general settings") << QStringLiteral("tabMain") << 1 << QStringLiteral("tabCommonMain")
                                      << QStringLiteral("General settings") << QString();
    QTest::newRow("server") << QStringLiteral("tabConfig") << 0 << QStringLiteral("tabConfigServer")
                            << QStringLiteral("Server") << QString();
    QTest::newRow("filtering hosts") << QStringLiteral("tabConfig") << 1 << QStringLiteral("tabConfigHosts")
                                     << QStringLiteral("Filtering hosts") << QString();
    QTest::newRow("filtering services") << QStringLiteral("tabConfig") << 2 << QStringLiteral("tabConfigServices")
                                        << QStringLiteral("Filtering service") << QString();
    QTest::newRow("statuses") << QStringLiteral("tabConfig") << 3 << QStringLiteral("tabConfigRegExp")
                              << QStringLiteral("Statuses") << QString();
    // The only page with a tool tip; the other rows expect an empty one, so a tool tip set on the
    // wrong page fails.
    QTest::newRow("misc") << QStringLiteral("tabConfig") << 4 << QStringLiteral("tabMisc") << QStringLiteral("Misc")
                          << QStringLiteral("Различные конфигурационные параметры");
}

void tst_VigitrayForm::tabPages()
{
    QFETCH(QString, tabWidget);
    QFETCH(int, index);
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);

    Form form;
    auto *tabs = form.find<QTabWidget>(tabWidget);
    QVERIFY2(tabs, qPrintable(tabWidget));
    // Both tab widgets must open on their first page, whatever page the row is about.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(index)->objectName(), page);
    QCOMPARE(tabs->tabText(index), text);
    QCOMPARE(tabs->tabToolTip(index), toolTip);
}

void tst_VigitrayForm::actions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("icon");

    // An empty icon string means that the action must have no icon at all.
    struct Row { const char *name, *text, *toolTip, *icon; };
    const Row rows[] = {
        {"actionQuit", "Exit", "Exit", ""},
        {"actionConfig", "Configuration", "Configuration", ":/icons/icon16x16.png"},
        {"actionAbout", "About", "About", ""},
        {"actionHostsDownList", "List of down hosts", "List of down hosts", ""},
        {"actionSrvcsProblemsList", "List of problem services", "List of problem services", ""},
        {"actionEmpty", "         < empty >", "< empty >", ""},
        {"actionCloseAll", "Close all messages", "Close all messages", ""},
        {"actionUnmonitored", "< monitoring disabled >", "< monitoring disabled >", ""},
        // No tool tip of its own: Qt shows the text instead.
        {"actionCheckUpdates", "Check for updates", "Check for updates", ""},
        {"actionNewProfile", "New profile", "Create new profile", ":/icons/icon16x16-add-profile.png"},
        {"actionSaveProfile", "Save profile", "Save current profile", ":/icons/icon16x16-save-profile.png"},
        {"actionDeleteProfile", "Delete profile", "Delete current profile", ":/icons/icon16x16-delete-profile.png"},
        {"actionSetDefaultSettings", "Default settings", "Set default settings for current profile",
         ":/icons/icon16x16-default-profile.png"},
        {"actionRenameProfile", "Rename profile", "Rename current profile", ":/icons/icon16x16-rename-profile.png"},
        {"actionProblems", "Problems...", "Every current problem of every profile", ""},
    };
    // The row number is the expected position, so the rows have to stay in the order in which the
    // form creates its actions. "actionNewProfile" is expected at 9; an action inserted before it
    // moves it and the later ones up by one.
    int position = 0;
    for (const Row &row : rows) {
        QTest::newRow(row.name) << position++ << QString::fromLatin1(row.name) << QString::fromLatin1(row.text)
                                << QString::fromLatin1(row.toolTip) << QString::fromLatin1(row.icon);
    }
}

void tst_VigitrayForm::actions()
{
    QFETCH(int, position);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, icon);

    Form form;
    const QList<QAction *> created = formActions(form.window);
    // Matches the number of rows above, so an action added to the form without a row here is
    // noticed, and at() below stays in range.
    QCOMPARE(created.size(), 15);
    QAction *a = created.at(position);
    QCOMPARE(a->objectName(), action);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->toolTip(), toolTip);
    if (icon.isEmpty()) {
        QVERIFY(a->icon().isNull());
    } else {
        // Checks the resource path first, so a resource that is not built in is told apart from a
        // wrong picture.
        QVERIFY2(QFile::exists(icon), qPrintable(icon));
        QVERIFY(!a->icon().isNull());
        // QImage comparison also looks at size and format, so both sides are brought to one
        // format. The icon is asked for at 16x16, which means the picture in the resource has to
        // have that size as well.
        const QImage shown = a->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage file = QImage(icon).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown, file);
    }
}

void tst_VigitrayForm::retranslateTwiceKeepsTexts()
{
    Form form;
    // setupUi() has already set the texts once, so the call below is the second pass and must not
    // append to or otherwise alter them.
    const Texts once = textsOf(form.window);
    form.ui.retranslateUi(&form.window);
    compareTexts(textsOf(form.window), once);
}

void tst_VigitrayForm::retranslateSetsEveryText()
{
    Form form;
    const Texts original = textsOf(form.window);
    // A few entries that must be among them, so the comparison is not vacuous.
    for (const char *key : {"window/windowTitle", "tabConfig/tab:tabMisc/toolTip", "actionEmpty/text",
                            "edServerPort/inputMask", "edSrvNameRxPos/inputMask", "btnCancel/shortcut",
                            "btnDelService/shortcut", "grBoxTrayClick/title", "lbMinutes/text"})
        QVERIFY2(original.contains(QLatin1String(key)), key);

    clearTexts(form.window);
    // Proves that clearTexts() reaches what textsOf() reads; otherwise a leftover text could pass
    // for one that was set again.
    QVERIFY(textsOf(form.window).isEmpty());
    form.ui.retranslateUi(&form.window);
    compareTexts(textsOf(form.window), original);
}

void tst_VigitrayForm::everyTextIsTranslated()
{
    Form form;
    const Texts original = textsOf(form.window);

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // A plain QWidget does not retranslate the form when the translator is installed, so the call
    // is made by hand.
    form.ui.retranslateUi(&form.window);
    const Texts translated = textsOf(form.window);
    // Removed as soon as the texts are copied, before any check can leave the function early. The
    // second retranslateUi() at the end also needs it gone.
    QCoreApplication::removeTranslator(&translator);

    Texts expected;
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        QString value;
        if (it.key().endsWith(QLatin1String("/shortcut"))) {
            // "Del" is marked as "Ctrl+D" and then brought to the portable form that textsOf()
            // reads.
            value = QKeySequence(MarkingTranslator::mark(it.value())).toString(QKeySequence::PortableText);
        } else if (it.key().endsWith(QLatin1String("/inputMask"))) {
            // The reported mask may differ from its source text, so the source is found by trying
            // both candidates. A field whose mask matches what "99999; " reports must now show
            // what "9999; " reports.
            for (const QString &source : {QStringLiteral("99999; "), QStringLiteral("0; ")}) {
                if (reportedMask(source) == it.value())
                    value = reportedMask(MarkingTranslator::mark(source));
            }
        } else {
            value = MarkingTranslator::mark(it.value());
        }
        // The value stays empty when a mask matches neither source, and a value equal to the
        // original would not reveal an untranslated text.
        QVERIFY2(!value.isEmpty() && value != it.value(), qPrintable(it.key()));
        expected.insert(it.key(), value);
    }
    // A text set without translation keeps its old value and fails here. So does a tool tip that
    // only follows its text: for "actionEmpty" that would give the padded text in brackets instead
    // of "[< empty >]".
    compareTexts(translated, expected);

    form.ui.retranslateUi(&form.window);
    compareTexts(textsOf(form.window), original);
}

void tst_VigitrayForm::retranslateKeepsStatesAndContents()
{
    Form form;
    // Each setting below differs from the form's initial state, so a retranslation that reset any
    // of them would be seen.
    form.ui.cbHostsRegExp->setChecked(true);
    form.ui.cbUseTrayMessages->setChecked(true);
    form.ui.rbOnlyListedHosts->setChecked(true);
    form.ui.rbExpertRegExpConfig->setChecked(true);
    form.ui.tabConfig->setCurrentIndex(2);
    // retranslateUi() sets the input masks again, which makes the line edit run its content
    // through the mask once more. Both masked fields therefore hold a value that fits and has to
    // survive.
    form.ui.edServerPort->setText(QStringLiteral("8443"));
    form.ui.edHostStatRxPos->setText(QStringLiteral("2"));
    form.ui.listHosts->addItems({QStringLiteral("db01"), QStringLiteral("web01")});
    // Taken after the switches above have acted, so it holds the changed states and not the
    // initial ones.
    const QMap<QString, bool> enabled = ownEnabledStates(form.window);

    form.ui.retranslateUi(&form.window);

    QVERIFY(form.ui.cbHostsRegExp->isChecked());
    QVERIFY(form.ui.cbUseTrayMessages->isChecked());
    QVERIFY(form.ui.rbOnlyListedHosts->isChecked());
    QVERIFY(form.ui.rbExpertRegExpConfig->isChecked());
    QCOMPARE(form.ui.tabConfig->currentIndex(), 2);
    QCOMPARE(form.ui.edServerPort->text(), QStringLiteral("8443"));
    QCOMPARE(form.ui.edHostStatRxPos->text(), QStringLiteral("2"));
    // Entries added while the program runs are not part of the form's texts and have to remain.
    QCOMPARE(form.ui.listHosts->count(), 2);
    QCOMPARE(ownEnabledStates(form.window), enabled);
}

// The test class with its Q_OBJECT macro is declared in a .cpp, so the moc output has to be
// included below, after the class is complete.
VIGITRAY_TEST_MAIN(tst_VigitrayForm)

#include "tst_VigitrayForm.moc"
