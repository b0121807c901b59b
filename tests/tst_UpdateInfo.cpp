// The version file read straight from bytes: the version number with its
// overflow rules, the text as written, and which links are accepted.
#include "TestMain.h"
#include "UpdateInfo.h"

// Feeds byte strings to UpdateInfo::parse and compares all four fields of the result, with no
// server or agent involved. An accepted body is a version of four numeric parts, white space and
// an http or https link, with white space around them allowed. The parts are packed into 32 bits,
// eight bits each, with the first part on top. A body that fails in any respect must give an empty
// result.
class tst_UpdateInfo : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

// Accepted bodies come first, then refused ones. The number column is written in decimal or hex,
// whichever shows the case better.
void tst_UpdateInfo::parse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("versionString");
    QTest::addColumn<quint32>("versionNumber");
    QTest::addColumn<QString>("link");

    const QString pkg = QStringLiteral("http://example.org/vigitray.tbz");

    // 1 * 16777216 + 2 * 65536 = 16908288, which is 0x01020000.
    QTest::newRow("running version") << QByteArray("1.2.0.0 http://example.org/vigitray.tbz\n") << true
                                     << "1.2.0.0" << quint32(16908288) << pkg;
    QTest::newRow("fourth part") << QByteArray("1.2.0.1 http://example.org/vigitray.tbz") << true << "1.2.0.1"
                                 << quint32(0x01020001) << pkg;
    // 10 takes the place of the second byte as a number: 16777216 + 10 * 65536 = 17432576, above
    // the 16908288 of 1.2.0.0.
    QTest::newRow("two-digit second part") << QByteArray("1.10.0.0 http://example.org/vigitray.tbz") << true
                                           << "1.10.0.0" << quint32(17432576) << pkg;
    QTest::newRow("leading zeros kept in the text")
        << QByteArray("01.02.00.01 http://example.org/vigitray.tbz") << true << "01.02.00.01"
        << quint32(0x01020001) << pkg;
    // "08" is not a valid octal number and "010" would be 8 in octal. Both are read as decimal, so
    // the last byte is 0a.
    QTest::newRow("leading zero is not octal") << QByteArray("08.0.0.010 http://example.org/vigitray.tbz")
                                               << true << "08.0.0.010" << quint32(0x0800000a) << pkg;
    QTest::newRow("third part above 255 spills") << QByteArray("1.2.256.0 http://example.org/vigitray.tbz")
                                                 << true << "1.2.256.0" << quint32(0x01030000) << pkg;
    // 257 is 0x101: the low byte stays and 1 carries over, which gives the number of 1.2.1.1.
    QTest::newRow("fourth part above 255 spills") << QByteArray("1.2.0.257 http://example.org/vigitray.tbz")
                                                  << true << "1.2.0.257" << quint32(0x01020101) << pkg;
    // 300 is 0x12c. Only 2c fits in the top byte, and the rest is lost beyond bit 31.
    QTest::newRow("first part wraps at 32 bits") << QByteArray("300.0.0.0 http://example.org/vigitray.tbz")
                                                 << true << "300.0.0.0" << quint32(0x2c000000) << pkg;
    // 4294967296 is 2 to the power of 32, one more than 32 bits can hold. The text still keeps it
    // in full.
    QTest::newRow("part beyond 32 bits counts as 0")
        << QByteArray("1.2.0.4294967296 http://example.org/vigitray.tbz") << true << "1.2.0.4294967296"
        << quint32(0x01020000) << pkg;
    QTest::newRow("white space around, CRLF, tab") << QByteArray("\r\n  1.2.1.0\thttps://example.org/v.tbz \r\n")
                                                   << true << "1.2.1.0" << quint32(0x01020100)
                                                   << "https://example.org/v.tbz";
    QTest::newRow("link on the next line") << QByteArray("1.2.1.0\nhttp://example.org/vigitray.tbz\n") << true
                                           << "1.2.1.0" << quint32(0x01020100) << pkg;
    // The length is given because a plain C string would end at the NUL: 39 bytes of text, the NUL
    // and 8 bytes of markup make 48.
    QTest::newRow("text ends at NUL") << QByteArray("1.2.1.0 http://example.org/vigitray.tbz\0<b>x</b>", 48)
                                      << true << "1.2.1.0" << quint32(0x01020100) << pkg;
    // A quote is legal in the link and is kept as written here, so whoever puts the link into HTML
    // has to encode it.
    QTest::newRow("single quote in the link") << QByteArray("1.3.0.0 http://example.org/a'b") << true
                                              << "1.3.0.0" << quint32(0x01030000) << "http://example.org/a'b";
    // The scheme is matched without regard to case, but the link is not rewritten.
    QTest::newRow("scheme in capitals") << QByteArray("1.3.0.0 HTTPS://example.org/v") << true << "1.3.0.0"
                                        << quint32(0x01030000) << "HTTPS://example.org/v";

    // Refused bodies leave the text and link empty and the number 0, even where the version alone
    // could have been read.
    const QString none;
    QTest::newRow("empty") << QByteArray() << false << none << quint32(0) << none;
    // The literal is split so that the digit 1 does not become part of the octal escape, which
    // would turn NUL into the byte 1.
    QTest::newRow("NUL first") << QByteArray("\0" "1.2.1.0 http://example.org/v", 29) << false << none
                               << quint32(0) << none;
    QTest::newRow("no link") << QByteArray("1.2.1.0") << false << none << quint32(0) << none;
    QTest::newRow("no link, final line break") << QByteArray("1.2.1.0\n") << false << none << quint32(0) << none;
    QTest::newRow("no link, blank and line break") << QByteArray("1.2.1.0 \n") << false << none << quint32(0)
                                                   << none;
    // All four parts are required; a missing one is not taken as 0.
    QTest::newRow("three parts") << QByteArray("1.2.1 http://example.org/v") << false << none << quint32(0)
                                 << none;
    QTest::newRow("no white space before the link") << QByteArray("1.2.1.0http://example.org/v") << false
                                                    << none << quint32(0) << none;
    QTest::newRow("words before the version") << QByteArray("version 1.2.1.0 http://example.org/v") << false
                                              << none << quint32(0) << none;
    // The link runs to the end of the text. Only white space at the very end is dropped, so a
    // break in the middle spoils it.
    QTest::newRow("later lines are part of the link") << QByteArray("1.2.1.0 http://example.org/v\nnotes")
                                                      << false << none << quint32(0) << none;
    QTest::newRow("javascript link") << QByteArray("1.3.0.0 javascript:alert(1)") << false << none
                                     << quint32(0) << none;
    QTest::newRow("HTML instead of a link") << QByteArray("1.3.0.0 <a href='http://evil/'>x</a>") << false
                                            << none << quint32(0) << none;
    // Scheme and host are fine here. A quote alone passes above, so the refusal comes from the
    // other characters.
    QTest::newRow("HTML inside an http link") << QByteArray("1.3.0.0 http://example.org/'><img src=x>") << false
                                              << none << quint32(0) << none;
    QTest::newRow("file link") << QByteArray("1.3.0.0 file:///etc/passwd") << false << none << quint32(0)
                               << none;
    QTest::newRow("data link") << QByteArray("1.3.0.0 data:text/html,hi") << false << none << quint32(0)
                               << none;
    // The right scheme is not enough: the host between the slashes must not be empty.
    QTest::newRow("http without host") << QByteArray("1.3.0.0 http:///v.tbz") << false << none << quint32(0)
                                       << none;
    QTest::newRow("relative link") << QByteArray("1.3.0.0 /download/v.tbz") << false << none << quint32(0)
                                   << none;
}

void tst_UpdateInfo::parse()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, versionString);
    QFETCH(quint32, versionNumber);
    QFETCH(QString, link);

    // The parser needs nothing but the bytes, so each row stands alone and their order does not
    // matter.
    const UpdateInfo info = UpdateInfo::parse(body);
    QCOMPARE(info.ok, ok);
    QCOMPARE(info.versionString, versionString);
    QCOMPARE(info.versionNumber, versionNumber);
    QCOMPARE(info.downloadLink, link);
}

VIGITRAY_TEST_MAIN(tst_UpdateInfo)
#include "tst_UpdateInfo.moc"
