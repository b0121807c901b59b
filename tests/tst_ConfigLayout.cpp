// The configuration window as it opens, in the language of the test's locale
// (run in English and in Russian), on a Nagios and on an Icinga 2 profile:
// every page of every tab, and on each no two visible fields, labels or
// buttons cover each other, none is squashed below the size it needs, and
// none is cut off by the window's edge.
#include "ConfigTestHelpers.h"
#include "ConfigurationWindow.h"
#include "KeyringSandbox.h"
#include "ModalAnswerer.h"
#include "TestMain.h"
#include "Vigitray.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QSettings>
#include <QTabWidget>

namespace {

// The widgets a user reads or fills in: visible, with no visible widget of
// their own inside (a spin box's text field counts, not the spin box).
QList<QWidget *> visibleLeaves(QWidget *window)
{
    QList<QWidget *> leaves;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        // What the toolkit draws inside scroll areas and tab bars is its own business.
        if (qobject_cast<QAbstractScrollArea *>(widget->parentWidget())
            || qobject_cast<QAbstractSpinBox *>(widget->parentWidget())
            || widget->parentWidget()->inherits("QTabBar") || widget->inherits("QScrollBar"))
            continue;
        // A spin box is one field, whatever it is made of.
        bool leaf = true;
        if (qobject_cast<QAbstractSpinBox *>(widget)) {
            leaves << widget;
            continue;
        }
        for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(window) && !child->isWindow())
                leaf = false;
        if (leaf)
            leaves << widget;
    }
    return leaves;
}

QString where(const QWidget *widget, const QRect &rect)
{
    return QStringLiteral("%1 (%2) %3x%4+%5+%6")
        .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

} // namespace

class tst_ConfigLayout : public QObject
{
    Q_OBJECT

private slots:
    void noFieldsOverlapOnAnyPage_data();
    void noFieldsOverlapOnAnyPage();
};

void tst_ConfigLayout::noFieldsOverlapOnAnyPage_data()
{
    QTest::addColumn<bool>("icinga");
    QTest::newRow("Nagios profile") << false;
    QTest::newRow("Icinga 2 profile") << true;
}

void tst_ConfigLayout::noFieldsOverlapOnAnyPage()
{
    QFETCH(bool, icinga);
    KeyringSandbox::useDeadBus();
    ServerConfig profile = ConfigTest::loopbackProfile(QStringLiteral("Lab"));
    if (icinga) {
        profile.ServerType = ServerConfig::Icinga2Server;
        profile.ServerPort = QStringLiteral("5665");
        profile.applyEffectiveValues();
    }
    ConfigTest::writeStore(QList<ServerConfig>{profile});
    ConfigTest::store().setValue(QStringLiteral("CommonSettings/DisableLocalization"), false);
    ModalAnswerer answerer;
    Vigitray agent;
    ConfigurationWindow &window = agent.configurationWindow();
    window.showAndReadConfig();
    QTRY_VERIFY(window.isVisible());
    // The fields of the profile's own kind are among those checked.
    QCOMPARE(window.form().edIcingaWebUrl->isVisibleTo(&window), icinga);
    QCOMPARE(window.form().cboxDataSource->isVisibleTo(&window), !icinga);
    QVERIFY2(window.width() >= window.minimumSizeHint().width() && window.height() >= window.minimumSizeHint().height(),
             qPrintable(QStringLiteral("%1x%2 smaller than %3x%4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(window.minimumSizeHint().width())
                            .arg(window.minimumSizeHint().height())));

    QStringList problems;
    const QList<QTabWidget *> tabs = window.findChildren<QTabWidget *>();
    QVERIFY(!tabs.isEmpty());
    for (QTabWidget *outer : tabs) {
        if (!outer->isVisibleTo(&window))
            continue;
        for (int page = 0; page < outer->count(); ++page) {
            outer->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QString pageName = outer->tabText(page);
            const QList<QWidget *> leaves = visibleLeaves(&window);
            QVERIFY2(leaves.size() >= 5, qPrintable(pageName));
            QList<QRect> rects;
            for (QWidget *leaf : leaves)
                rects << QRect(leaf->mapTo(&window, QPoint(0, 0)), leaf->size());
            for (int i = 0; i < leaves.size(); ++i) {
                const QSize needed = leaves.at(i)->minimumSizeHint();
                if (rects.at(i).height() < needed.height() || rects.at(i).width() < needed.width())
                    problems << pageName + QStringLiteral(": ") + where(leaves.at(i), rects.at(i)) + QStringLiteral(" squashed");
                if (!window.rect().contains(rects.at(i)))
                    problems << pageName + QStringLiteral(": ") + where(leaves.at(i), rects.at(i)) + QStringLiteral(" cut off");
                for (int j = 0; j < i; ++j)
                    if (rects.at(i).intersects(rects.at(j)))
                        problems << pageName + QStringLiteral(": ") + where(leaves.at(i), rects.at(i))
                                + QStringLiteral(" over ") + where(leaves.at(j), rects.at(j));
            }
        }
    }
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(QLatin1String("\n  ") + problems.join(QLatin1String("\n  "))));
    window.close();
}

VIGITRAY_TEST_MAIN(tst_ConfigLayout)
#include "tst_ConfigLayout.moc"
