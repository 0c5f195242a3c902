#include "platform/Gbk.h"

#include <QtTest>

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
        QCOMPARE(gbk::encode(text), bytes);
        QCOMPARE(gbk::encodeExact(text), std::optional<QByteArray>(bytes));
        QCOMPARE(gbk::decode(bytes), text);
    }

    // A lead byte at the end of one text is not joined with the first byte of the next.
    void noStateBetweenCalls()
    {
        QCOMPARE(gbk::decode(QByteArray("a\xb0")).left(1), QStringLiteral("a"));
        QCOMPARE(gbk::decode(QByteArray("\xa1\xa1x")), QStringLiteral("\u3000x"));
        // A character without a GBK form in one call does not spoil the next.
        QCOMPARE(gbk::encodeExact(QStringLiteral("😀")), std::nullopt);
        QVERIFY(!gbk::canEncode(QStringLiteral("a😀")));
        QCOMPARE(gbk::encodeExact(QStringLiteral("考")), std::optional<QByteArray>("\xbf\xbc"));
        QVERIFY(gbk::canEncode(QStringLiteral("考试")));
        QCOMPARE(gbk::encode(QStringLiteral("😀")), QByteArray("?"));
    }
};

QTEST_GUILESS_MAIN(GbkTest)
#include "tst_gbk.moc"
