// The Russian catalogue against the code: lupdate runs over src/ into a copy
// of the committed .ts, and every text the code shows must come out with a
// finished translation that fits where the text is used. Also the catalogues
// embedded in the program: ours and the toolkit's, with what it depends on.
#include "TestMain.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#ifndef VIGITRAY_LUPDATE
#error "VIGITRAY_LUPDATE must name the lupdate program"
#endif

namespace {

const QString committedCatalogue = QStringLiteral(VIGITRAY_SOURCE_DIR "/resources/translations/VigitrayLang_ru.ts");

// The classes whose texts the program translates; a text lupdate files under
// another name (a tr() in a namespace, say) would never be looked up.
const QStringList knownContexts{
    QStringLiteral("Vigitray"),          QStringLiteral("ServerSession"),
    QStringLiteral("HttpUpdater"),       QStringLiteral("InformationWindow"),
    QStringLiteral("RenameProfile"),     QStringLiteral("VigitrayClass"),
    QStringLiteral("InformationWindowClass"), QStringLiteral("AboutClass"),
    QStringLiteral("RenameProfileClass"), QStringLiteral("CommandLine"),
    QStringLiteral("AutostartEntry"),    QStringLiteral("ProblemsModel"),
    QStringLiteral("ProblemsWindow"),    QStringLiteral("NagiosActions"),
    QStringLiteral("NagiosCommand"),     QStringLiteral("CommandMenu"),
    QStringLiteral("AcknowledgeDialog"), QStringLiteral("AcknowledgeDialogClass"),
    QStringLiteral("DowntimeDialog"),    QStringLiteral("DowntimeDialogClass"),
    QStringLiteral("AnnouncementBurst"),
    QStringLiteral("SummaryWindow"),     QStringLiteral("NagiosPagesSource"),
    QStringLiteral("NagiosJsonSource"),  QStringLiteral("ConfigurationWindow"),
    QStringLiteral("ProfileStore"),      QStringLiteral("IcingaSource"),
    QStringLiteral("IcingaActions"),
    QStringLiteral("OverflowWindow"),    QStringLiteral("IcingaServerPage"),
    QStringLiteral("HeldTrayMessages"),  QStringLiteral("AlertmanagerSource"),
    QStringLiteral("AlertmanagerCommand"), QStringLiteral("Silences"),    QStringLiteral("ServerKinds"),
    QStringLiteral("CommandSender"),
};

struct Message
{
    QString context;
    QString source;
    bool numerus = false;
    QString type; // of the translation: empty when finished
    QStringList translations; // one, or one per plural form
};

QList<Message> readCatalogue(const QString &path, QString *language, QString *error)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            *language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("context")) {
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = Message();
            message.context = context;
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            if (message.numerus) {
                while (xml.readNextStartElement())
                    message.translations << xml.readElementText();
            } else {
                message.translations << xml.readElementText();
            }
            messages << message;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

QString leadingSpace(const QString &text)
{
    return QRegularExpression(QStringLiteral("^\\s*")).match(text).captured();
}

QString trailingSpace(const QString &text)
{
    return QRegularExpression(QStringLiteral("\\s*$")).match(text).captured();
}

QStringList placeholders(const QString &text)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

QString describe(const Message &message)
{
    QString source = message.source;
    source.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return message.context + QLatin1String(": \"") + source + QLatin1Char('"');
}

} // namespace

class tst_Catalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyTextHasAFittingTranslation();
    void builtInCataloguesLoad_data();
    void builtInCataloguesLoad();
    void standardButtonsInRussian();
};

// What `update_translations` would change in the committed file must be
// nothing: no new, changed, vanished or unfinished text.
void tst_Catalogue::everyTextHasAFittingTranslation()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString catalogue = work.filePath(QStringLiteral("VigitrayLang_ru.ts"));
    QVERIFY2(QFile::copy(committedCatalogue, catalogue), qPrintable(committedCatalogue));

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // Obsolete entries are kept, so that texts gone from the code show up.
    lupdate.start(QStringLiteral(VIGITRAY_LUPDATE),
                  {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral(VIGITRAY_SOURCE_DIR "/src"),
                   QStringLiteral("-ts"), catalogue});
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    const QString output = QString::fromLocal8Bit(lupdate.readAll());
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(output));
    // A tr() that lupdate cannot tie to a class is filed under a wrong name.
    QVERIFY2(!output.contains(QLatin1String("lacks Q_OBJECT")), qPrintable(output));

    QString language;
    QString error;
    const QList<Message> messages = readCatalogue(catalogue, &language, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(language, QStringLiteral("ru_RU"));
    QVERIFY(messages.size() > 150);

    QStringList problems;
    QSet<QString> contexts;
    for (const Message &message : messages) {
        const QString what = describe(message);
        if (message.type == QLatin1String("vanished") || message.type == QLatin1String("obsolete")) {
            problems << what + QLatin1String(" is no longer in the code");
            continue;
        }
        contexts.insert(message.context);
        if (!knownContexts.contains(message.context))
            problems << what + QLatin1String(" is in a context the program never looks up");
        if (!message.type.isEmpty()) {
            problems << what + QLatin1String(" has no finished translation");
            continue;
        }
        // Russian has three plural forms: 1, 2 to 4, 5 and more.
        if (message.translations.size() != (message.numerus ? 3 : 1))
            problems << what + QLatin1String(" has ") + QString::number(message.translations.size()) + QLatin1String(" forms");
        for (const QString &translation : message.translations) {
            if (translation.trimmed().isEmpty()) {
                problems << what + QLatin1String(" has an empty translation");
                continue;
            }
            // Pieces are joined with names between them: the blanks and line
            // breaks at their ends carry over, and so do the arguments.
            if (leadingSpace(translation) != leadingSpace(message.source)
                || trailingSpace(translation) != trailingSpace(message.source))
                problems << what + QLatin1String(" loses the blanks at its ends: \"") + translation + QLatin1Char('"');
            if (placeholders(translation) != placeholders(message.source))
                problems << what + QLatin1String(" changes its arguments: \"") + translation + QLatin1Char('"');
        }
    }
    QVERIFY2(problems.isEmpty(),
             qPrintable(QLatin1String("\n  ") + problems.join(QLatin1String("\n  "))
                        + QLatin1String("\nRun the update_translations target and translate what it adds.")));
    QCOMPARE(contexts.size(), knownContexts.size());
}

void tst_Catalogue::builtInCataloguesLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");

    // Looked up as the program does, with the country shortened away.
    QTest::newRow("program") << QStringLiteral("VigitrayLang_ru_RU") << QStringLiteral("VigitrayClass")
                             << QStringLiteral("General settings") << QStringLiteral("Общие настройки");
    // qt_ru.qm holds nothing itself: it names qtbase_ru.qm and
    // qtmultimedia_ru.qm, which must have been embedded beside it.
    QTest::newRow("toolkit") << QStringLiteral("qt_ru_RU") << QStringLiteral("QPlatformTheme")
                             << QStringLiteral("&Yes") << QStringLiteral("&Да");
}

void tst_Catalogue::builtInCataloguesLoad()
{
    QFETCH(QString, name);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);

    QTranslator translator;
    QVERIFY(translator.load(name, QStringLiteral(":/translators/")));
    QVERIFY(!translator.isEmpty());
    QCOMPARE(translator.translate(context.toLatin1().constData(), source.toUtf8().constData()), translation);
}

// What the user sees: the buttons of a message box, with the toolkit's
// catalogue installed.
void tst_Catalogue::standardButtonsInRussian()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translators/qt_ru.qm")));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    QMessageBox box(QMessageBox::Question, QStringLiteral("Vigitray"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList texts;
    for (QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.button(which)->text();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(texts, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет"), QStringLiteral("Отмена")}));
}

VIGITRAY_TEST_MAIN(tst_Catalogue)
#include "tst_Catalogue.moc"
