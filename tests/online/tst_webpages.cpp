/*
 * Tests the online helpers that need no window: reading the default route's interface from
 * route-table text, replacing the connection test, choosing between the news page and the local
 * page, and the waiting window's look for each form tag. The connection test is shared state set
 * through a static probe, so cleanup puts the real one back after every test before dropping the
 * TestEnv made by init.
 */
#include "TestEnv.h"

#include "online/ModIsConnect.h"
#include "online/Waiting.h"
#include "online/WebPages.h"

#include <QtTest>

using namespace zelt;
using namespace zelt::online;

namespace
{

// Header row of a Linux /proc/net/route table; the rows built on it are tab separated and end with
// a newline.
const QByteArray routeHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

} // namespace

class WebPagesTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;

  private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }

    void cleanup()
    {
        online::ModIsConnect::setConnectionProbe(nullptr);
        env.reset();
    }

    void defaultRoute_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("iface"); // "-": none
        // Only a row with destination 00000000 whose flags include the up bit counts: 0003 has it,
        // 0002 lacks it, a line with too few columns is passed over, and a table without the
        // header has its first row taken as the header.
        QTest::newRow("default route") << routeHeader + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                                        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                       << "eth0";
        QTest::newRow("local routes only")
            << routeHeader + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
            << "-";
        QTest::newRow("default route down")
            << routeHeader + "wlan0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
            << "-";
        // The loopback row is passed over, and the second line gives wlan0.
        QTest::newRow("second line") << routeHeader + "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n"
                                                      "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                     << "wlan0";
        QTest::newRow("empty") << QByteArray() << "-";
        QTest::newRow("header only") << routeHeader << "-";
        QTest::newRow("short line") << routeHeader + "eth0\t00000000\n"
                                    << "-";
        QTest::newRow("header is not a route")
            << QByteArray("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n") << "-";
    }

    void defaultRoute()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, iface);
        // No interface comes back as an empty optional, which value_or turns into "-".
        QCOMPARE(online::ModIsConnect::DefaultRouteInterface(table).value_or(QStringLiteral("-")), iface);
    }

    void connectionTest_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }

    // The page choice asks IsConnected(), which follows the connection test in use; removing a replacement brings
    // back the real test, whose state says "configured" exactly when it is connected.
    void connectionTest()
    {
        QFETCH(bool, connected);
        // Connected gives the LAN and configured bits; not connected gives no flags.
        const qint32 flags =
            connected ? online::ModIsConnect::connectionLan | online::ModIsConnect::connectionConfigured : 0;
        online::ModIsConnect::setConnectionProbe([connected, flags] {
            return online::ModIsConnect::ConnectionState{connected, flags, QStringLiteral("probe0")};
        });
        QCOMPARE(online::ModIsConnect::IsConnected(), connected);
        QCOMPARE(online::ModIsConnect::ConnectionInfo().flags, flags);
        // Clearing the probe brings back the real test, whose result depends on the machine, so
        // only its name and the rule between its flags and its state are checked.
        online::ModIsConnect::setConnectionProbe(nullptr);
        const online::ModIsConnect::ConnectionState real = online::ModIsConnect::ConnectionInfo();
        QVERIFY(real.name != QStringLiteral("probe0"));
        QCOMPARE((real.flags & online::ModIsConnect::connectionConfigured) != 0, real.connected);
        if (!real.connected) {
            QCOMPARE(real.flags, 0);
            QCOMPARE(real.name, QString());
        }
    }

    void choosePage_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }

    void choosePage()
    {
        QFETCH(bool, connected);
        online::ModIsConnect::setConnectionProbe([connected] {
            return online::ModIsConnect::ConnectionState{connected, connected ? 0x42 : 0, QStringLiteral("eth0")};
        });
        // The local page is the resource folder plus \page\zelt.htm; online it stays as the
        // fallback while the address is the news page, and offline it is the address itself.
        const WebPage page = ChooseWebPage(QStringLiteral("D:\\zelt\\Resource"));
        QCOMPARE(page.online, connected);
        QCOMPARE(page.address, connected ? QStringLiteral("https://www.zelt.example/news/")
                                         : QStringLiteral("D:\\zelt\\Resource\\page\\zelt.htm"));
        // The news page keeps the local page to fall back on.
        QCOMPARE(page.localPage, connected ? QStringLiteral("D:\\zelt\\Resource\\page\\zelt.htm") : QString());
        QCOMPARE(SiteHost(), QStringLiteral("www.zelt.example"));
        QVERIFY(NewsPageAddress().contains(SiteHost()));
    }

    // Height is in twips, -1 meaning none is set; only the exact tags frmSuspend and frmLogin get
    // their own look, so frmsuspend falls back to the default one.
    void waitingLook_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("height"); // -1: unchanged
        QTest::addColumn<bool>("image1");
        QTest::addColumn<bool>("image2");
        QTest::addColumn<bool>("waitBar");
        QTest::newRow("frmSuspend") << "frmSuspend" << 1900 << false << true << true;
        QTest::newRow("frmLogin") << "frmLogin" << 1900 << true << false << false;
        QTest::newRow("other") << "frmMain" << -1 << false << true << false;
        QTest::newRow("empty") << "" << -1 << false << true << false;
        QTest::newRow("letter case") << "frmsuspend" << -1 << false << true << false;
    }

    void waitingLook()
    {
        QFETCH(QString, tag);
        QFETCH(int, height);
        QFETCH(bool, image1);
        QFETCH(bool, image2);
        QFETCH(bool, waitBar);
        const WaitingLook look = WaitingLookFor(tag);
        QCOMPARE(look.heightTwips.value_or(-1), height);
        QCOMPARE(look.image1, image1);
        QCOMPARE(look.image2, image2);
        QCOMPARE(look.waitBar, waitBar);
        // No row shows the exit button.
        QVERIFY(!look.cmdExit);
    }
};

QTEST_GUILESS_MAIN(WebPagesTest)
#include "tst_webpages.moc"
