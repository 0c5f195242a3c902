#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QtTest>

#include <iterator>

using namespace zelt;

// The GBK conversion: one converter reused for every call must never carry anything from one call to the next.
class GbkTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "int main(void)\r\n" << QByteArray("int main(void)\r\n");
        QTest::newRow("chinese") << QStringLiteral("考试") << QByteArray("\xbf\xbc\xca\xd4");
        QTest::newRow("ideographic space") << QStringLiteral("\u3000") << QByteArray("\xa1\xa1");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(platform::gbk::encode(text), bytes);
        QCOMPARE(platform::gbk::encodeExact(text), std::optional<QByteArray>(bytes));
        QCOMPARE(platform::gbk::decode(bytes), text);
    }

    // A lead byte at the end of one text is not joined with the first byte of the next.
    void noStateBetweenCalls()
    {
        QCOMPARE(platform::gbk::decode(QByteArray("a\xb0")).left(1), QStringLiteral("a"));
        QCOMPARE(platform::gbk::decode(QByteArray("\xa1\xa1x")), QStringLiteral("\u3000x"));
        // A character without a GBK form in one call does not spoil the next.
        QCOMPARE(platform::gbk::encodeExact(QStringLiteral("😀")), std::nullopt);
        QVERIFY(!platform::gbk::canEncode(QStringLiteral("a😀")));
        QCOMPARE(platform::gbk::encodeExact(QStringLiteral("考")), std::optional<QByteArray>("\xbf\xbc"));
        QVERIFY(platform::gbk::canEncode(QStringLiteral("考试")));
        QCOMPARE(platform::gbk::encode(QStringLiteral("😀")), QByteArray("?"));
    }

    // Decoding gives exactly what a fresh GBK converter gives, for every two-byte character on its own and for
    // texts that mix ASCII, characters, and bytes that are not valid GBK anywhere in them.
    void decodeAsTheConverter()
    {
        const auto converted = [](const QByteArray &bytes) { return QString(QStringDecoder("GBK").decode(bytes)); };
        int mismatches = 0;
        for (int lead = 0x80; lead <= 0xff; ++lead) {
            for (int trail = 0x00; trail <= 0xff; ++trail) {
                const QByteArray pair{static_cast<char>(lead), static_cast<char>(trail)};
                if (platform::gbk::decode(pair) != converted(pair) && ++mismatches <= 5) {
                    qWarning("differs for %02x %02x", lead, trail);
                }
            }
        }
        QCOMPARE(mismatches, 0);

        QRandomGenerator random(20261213);
        const QByteArray pieces[] = {"int a;",   "\r\n",     "\xbf\xbc", "\xca\xd4", "\xa1\xa1",
                                     "\x81\x40", "\xfe\xfe", "\x80",     "\xff",     "\xb0",
                                     "\xa2\xa1", "\xb0\x7f", "\xb0\x20", "\xaa\xa1", " "};
        for (int n = 0; n < 3000; ++n) {
            QByteArray text;
            const int count = random.bounded(12);
            for (int k = 0; k < count; ++k) {
                text += pieces[random.bounded(int(std::size(pieces)))];
            }
            if (random.bounded(4) == 0) {
                text += static_cast<char>(random.bounded(256));
            }
            QCOMPARE(platform::gbk::decode(text), converted(text));
            QCOMPARE(platform::gbk::decode(text).isNull(), converted(text).isNull());
        }
    }
};

QTEST_GUILESS_MAIN(GbkTest)
#include "tst_gbk.moc"
