/*
 * Tests the online widgets under a full QApplication: the waiting window's size and visible parts
 * for each tag, the download control's fixed size, and what the web pane shows for local pages,
 * news pages and failures. init gives each test a fresh TestEnv and HttpServer and writes a
 * GBK-encoded local page into the Resource folder. Tests then navigate a WebPane through show and
 * compare its plain text and the server's request count.
 */
#include "HttpServer.h"
#include "TestEnv.h"

#include "online/widgets/CtlDwControl.h"
#include "online/widgets/FrmWaiting.h"
#include "online/widgets/WebPane.h"
#include "platform/Gbk.h"
#include "platform/widgets/Look.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

using namespace zelt;

class OnlineWindowsTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    QString resFolder; ///< the resource folder holding the local page
    std::unique_ptr<HttpServer> server;

    // Navigates a fresh pane and waits until it shows something.
    QString show(online::ui::WebPane &pane, const online::WebPage &page)
    {
        // The spy is attached before Navigate, so a page shown during the call itself is counted
        // and no wait is needed; otherwise it waits up to 20 s and returns a marker text that
        // makes the comparison fail visibly.
        QSignalSpy shown(&pane, &online::ui::WebPane::pageShown);
        pane.Navigate(page);
        if (shown.isEmpty() && !shown.wait(20000)) {
            return QStringLiteral("(nothing shown)");
        }
        return pane.toPlainText();
    }

  private Q_SLOTS:
    // The look is applied once, before any widget below is made.
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<HttpServer>();
        QVERIFY(server->listening());
        resFolder = env->appDir() + QStringLiteral("\\Resource");
        // The page is stored GBK-encoded and names gb2312 in its meta tag, so showing its text
        // correctly depends on the pane decoding it.
        TestEnv::writeFile(resFolder + QStringLiteral("\\page\\zelt.htm"),
                           platform::gbk::encode(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
                                                                "content=\"text/html; charset=gb2312\"></head>"
                                                                "<body><p>本地说明页</p></body></html>")));
    }

    void cleanup()
    {
        server.reset();
        env.reset();
    }

    void waitingLook_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("image1");
        QTest::addColumn<bool>("image2");
        QTest::addColumn<bool>("waitBar");
        // Heights in pixels: 127 for the two special tags, consistent with 1900 twips at 15 twips
        // a pixel (126.7), and 102, the unchanged starting height, for any other.
        QTest::newRow("frmSuspend") << "frmSuspend" << 127 << false << true << true;
        QTest::newRow("frmLogin") << "frmLogin" << 127 << true << false << false;
        QTest::newRow("other") << "frmGrade" << 102 << false << true << false;
    }

    void waitingLook()
    {
        QFETCH(QString, tag);
        QFETCH(int, height);
        QFETCH(bool, image1);
        QFETCH(bool, image2);
        QFETCH(bool, waitBar);
        online::ui::FrmWaiting w;
        QCOMPARE(w.windowTitle(), QStringLiteral("信息提示"));
        QCOMPARE(w.size(), QSize(418, 102));
        QCOMPARE(w.findChild<QPushButton *>("cmdExit")->text(), QStringLiteral("取  消"));
        w.ShowTag(tag);
        // The window is shown after ShowTag because isVisible stays false for children of a window
        // that was never shown.
        w.show();
        QCOMPARE(w.tag(), tag);
        QCOMPARE(w.height(), height);
        QCOMPARE(w.width(), 418);
        QCOMPARE(w.findChild<QLabel *>("Image1")->isVisible(), image1);
        QCOMPARE(w.findChild<QLabel *>("Image2")->isVisible(), image2);
        QCOMPARE(w.findChild<QProgressBar *>("WaitBar")->isVisible(), waitBar);
        QVERIFY(!w.findChild<QPushButton *>("cmdExit")->isVisible());
    }

    void controlHugsItsButton()
    {
        online::ui::CtlDwControl c;
        auto *button = c.findChild<QToolButton *>("Command1");
        QVERIFY(button);
        QCOMPARE(button->geometry(), QRect(0, 0, 33, 33));
        // The control hugs the 33 × 33 button at 37 × 37 and keeps that size when resized.
        QCOMPARE(c.size(), QSize(37, 37));
        c.resize(200, 90);
        QCOMPARE(c.size(), QSize(37, 37));
        QCOMPARE(c.control().DwTimeOut(), 60);
    }

    void localPage()
    {
        online::ui::WebPane pane;
        // Offline with no fallback: the file is read from disk in one load, with no request to the
        // server.
        QCOMPARE(show(pane, {false, online::LocalPagePath(resFolder), QString()}), QStringLiteral("本地说明页"));
        QCOMPARE(pane.loads(), 1);
        QCOMPARE(server->requests(), 0);
    }

    void newsPage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // The charset may come from the server's header, from the page's meta tag, or from
        // neither, in which case GBK is expected.
        QTest::newRow("GBK named by the server")
            << platform::gbk::encode(QStringLiteral("<p>考试新闻</p>")) << QByteArray("text/html; charset=GBK");
        QTest::newRow("UTF-8 named by the page")
            << QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>考试新闻</p></body></html>").toUtf8()
            << QByteArray("text/html");
        QTest::newRow("no charset: GBK") << platform::gbk::encode(QStringLiteral("<p>考试新闻</p>"))
                                         << QByteArray("text/html");
    }

    void newsPage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        server->set("/news/", {200, "OK", body, contentType});
        online::ui::WebPane pane;
        QCOMPARE(show(pane, {true, server->url("/news/"), online::LocalPagePath(resFolder)}),
                 QStringLiteral("考试新闻"));
        QCOMPARE(server->requests(), 1);
    }

    void newsPageWithRemotePicture()
    {
        // Pictures from the network are not fetched: the pane asks for nothing but the page.
        server->set("/news/", {200, "OK", platform::gbk::encode(QStringLiteral("<p>新闻<img src=\"pic.png\"></p>")),
                               "text/html; charset=gbk"});
        online::ui::WebPane pane;
        QVERIFY(show(pane, {true, server->url("/news/"), online::LocalPagePath(resFolder)})
                    .startsWith(QStringLiteral("新闻")));
        // Events are handled once more, so a deferred picture request would have reached the
        // server before the count.
        QCoreApplication::processEvents();
        QCOMPARE(server->requests(), 1);
        // Asked directly for a network picture, the pane returns an invalid QVariant.
        QVERIFY(!pane.loadResource(QTextDocument::ImageResource, QUrl(server->url("/pic.png"))).isValid());
    }

    void newsPageUnavailable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withLocalPage");
        QTest::newRow("404") << "/gone" << true;
        QTest::newRow("404 without local page") << "/gone" << false;
    }

    void newsPageUnavailable()
    {
        QFETCH(QString, path);
        QFETCH(bool, withLocalPage);
        if (!withLocalPage) {
            // Removes the local page through its host path, so the pane has nothing to fall back
            // on.
            QVERIFY(QFile::remove(TestEnv::host(online::LocalPagePath(resFolder))));
        }
        online::ui::WebPane pane;
        const QString shown = show(pane, {true, server->url(path), online::LocalPagePath(resFolder)});
        // A failed news page shows the message line, followed by the local page's text when that
        // file exists.
        QCOMPARE(shown, withLocalPage ? QStringLiteral("网页暂时无法显示。\n本地说明页")
                                      : QStringLiteral("网页暂时无法显示。"));
    }

    void nobodyListening()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        // A refused connection is treated like a 404: message line, then the local page.
        closed.close();
        online::ui::WebPane pane;
        QCOMPARE(
            show(pane, {true, QStringLiteral("http://127.0.0.1:%1/news/").arg(port), online::LocalPagePath(resFolder)}),
            QStringLiteral("网页暂时无法显示。\n本地说明页"));
    }

    void missingLocalPage()
    {
        online::ui::WebPane pane;
        // Offline with a missing local file, only the message line is shown.
        QCOMPARE(show(pane, {false, resFolder + QStringLiteral("\\page\\none.htm"), QString()}),
                 QStringLiteral("网页暂时无法显示。"));
    }
};

// A full QApplication, since the widgets need one.
QTEST_MAIN(OnlineWindowsTest)
#include "tst_onlinewindows.moc"
