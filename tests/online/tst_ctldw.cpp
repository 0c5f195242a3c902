/*
 * Checks the download control CtlDw against a local HttpServer, inside a TestEnv whose
 * Windows-style paths such as C:\down\file.bin map onto host files through TestEnv::host and
 * readFile. Each test builds a control, sets an address and a target path, calls DownFile or
 * UserPass, and then inspects the error flag, code and text, the written file and the server's
 * request count. init makes a fresh environment and server for every test and data row, and
 * cleanup drops them, server first. The last test covers saving and restoring the time-out through
 * a property map.
 */
#include "Checks.h"
#include "HttpServer.h"
#include "TestEnv.h"

#include "online/CtlDw.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QtTest>

using namespace zelt;
using namespace zelt::online;

namespace
{

// The pattern repeats every 256 bytes, since 7 is odd: byte 0 is 3, byte 1 is 10, byte 36 is 255
// and byte 37 wraps to 6, so bytes out of place do not compare equal.
QByteArray bytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        b[i] = static_cast<char>((i * 7 + 3) & 0xff);
    }
    return b;
}

} // namespace

class CtlDwTest : public QObject
{
    Q_OBJECT

  private:
    // Rebuilt by init for every test function and data row, so no downloaded file or server route
    // carries over.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<HttpServer> server;

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<HttpServer>();
        QVERIFY(server->listening());
    }

    void cleanup()
    {
        server.reset();
        env.reset();
    }

    void freshControl()
    {
        CtlDw c;
        QCOMPARE(c.DwTimeOut(), 60);
        QVERIFY(!c.DwError());
        QVERIFY(!c.DwUserPass());
        QCOMPARE(c.DwErrCode(), 0);
        QCOMPARE(c.DwErrText(), QString());
        QCOMPARE(c.storedPath(), QString());
        // The waiting message is kept as given, non-ASCII text included.
        c.setDwWaitingMsg(QStringLiteral("正在下载"));
        QCOMPARE(c.waitingMessage(), QStringLiteral("正在下载"));
    }

    void download_data()
    {
        // Sizes around the 1024-byte chunk of the row names: nothing, one byte, exactly one chunk,
        // 2 × 1024 + 1 = 2049, and one larger body.
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one chunk") << 1024;
        QTest::newRow("two chunks and one byte") << 2049;
        QTest::newRow("larger") << 70001;
    }

    void download()
    {
        QFETCH(int, size);
        const QByteArray body = bytes(size);
        server->set("/file.bin", {200, "OK", body});
        CtlDw c;
        c.setDwAddress(server->url("/file.bin"));
        c.setDwPath(QStringLiteral("C:\\down\\file.bin"));
        QCOMPARE(c.storedPath(), QStringLiteral("C:\\down\\file.bin"));
        c.DownFile();
        QVERIFY(!c.DwError());
        QCOMPARE(TestEnv::readFile("C:\\down\\file.bin"), body);
        // Each download makes exactly one request.
        QCOMPARE(server->requests(), 1);
    }

    void downloadReplacesLongerFile()
    {
        // A 5000-byte file is already there: the 5-byte body must replace it whole, not overwrite
        // its start and leave 4995 bytes of x behind.
        TestEnv::writeFile("C:\\down\\file.bin", QByteArray(5000, 'x'));
        server->set("/file.bin", {200, "OK", "short"});
        CtlDw c;
        c.setDwAddress(server->url("/file.bin"));
        c.setDwPath(QStringLiteral("C:\\down\\file.bin"));
        c.DownFile();
        QVERIFY(!c.DwError());
        QCOMPARE(TestEnv::readFile("C:\\down\\file.bin"), QByteArray("short"));
    }

    void notFound()
    {
        CtlDw c;
        c.setDwAddress(server->url("/nothing-here"));
        c.setDwPath(QStringLiteral("C:\\down\\file.bin"));
        c.DownFile();
        // A 404 sets the flag, takes the status as the code and the reason phrase as the text, and
        // leaves no file.
        QVERIFY(c.DwError());
        QCOMPARE(c.DwErrCode(), 404);
        QCOMPARE(c.DwErrText(), QStringLiteral("Not Found"));
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\down\\file.bin")));

        // The next download clears the flag before it starts; the code and text of the failure stay.
        server->set("/file.bin", {200, "OK", "data"});
        c.setDwAddress(server->url("/file.bin"));
        c.DownFile();
        QVERIFY(!c.DwError());
        QCOMPARE(TestEnv::readFile("C:\\down\\file.bin"), QByteArray("data"));
    }

    void serverError()
    {
        server->set("/broken", {500, "Internal Server Error", "oops"});
        CtlDw c;
        c.setDwAddress(server->url("/broken"));
        c.setDwPath(QStringLiteral("C:\\down\\file.bin"));
        c.DownFile();
        QVERIFY(c.DwError());
        QCOMPARE(c.DwErrCode(), 500);
        QCOMPARE(c.DwErrText(), QStringLiteral("Internal Server Error"));
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\down\\file.bin")));
    }

    void nobodyListening()
    {
        // Binding and then closing a local server yields a port with nobody on it; only a nonzero
        // code and some text are required, not particular values.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        CtlDw c;
        c.setDwAddress(QStringLiteral("http://127.0.0.1:%1/file.bin").arg(port));
        c.setDwPath(QStringLiteral("C:\\down\\file.bin"));
        c.DownFile();
        QVERIFY(c.DwError());
        QVERIFY(c.DwErrCode() != 0);
        QVERIFY(!c.DwErrText().isEmpty());
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\down\\file.bin")));
    }

    void timeout()
    {
        CtlDw c;
        // With a one-second limit the call must fail and return well within 20 s, leaving no file.
        c.setDwTimeOut(1);
        QCOMPARE(c.DwTimeOut(), 1);
        c.setDwAddress(server->url("/silent"));
        c.setDwPath(QStringLiteral("C:\\down\\file.bin"));
        QElapsedTimer t;
        t.start();
        c.DownFile();
        QVERIFY(c.DwError());
        QVERIFY(t.elapsed() < 20000);
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\down\\file.bin")));
    }

    void folderChainIsCreated()
    {
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\a")));
        CtlDw c;
        // Setting the path makes the whole folder chain at once, before any download.
        c.setDwPath(QStringLiteral("C:\\a\\b\\c\\file.bin"));
        QCOMPARE(c.storedPath(), QStringLiteral("C:\\a\\b\\c\\file.bin"));
        QVERIFY(QFileInfo(TestEnv::host("C:\\a\\b\\c")).isDir());
        // Nothing else is made: the file comes with the download.
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\a\\b\\c\\file.bin")));

        server->set("/f", {200, "OK", "abc"});
        c.setDwAddress(server->url("/f"));
        c.DownFile();
        QCOMPARE(TestEnv::readFile("C:\\a\\b\\c\\file.bin"), QByteArray("abc"));
    }

    void folderThatCannotBeMade()
    {
        TestEnv::writeFile("C:\\blocker", "a file where a folder should be");
        CtlDw c;
        c.setDwPath(QStringLiteral("C:\\ok\\file.bin"));
        QCOMPARE(c.storedPath(), QStringLiteral("C:\\ok\\file.bin"));
        // C:\blocker is a file, so C:\blocker\x cannot be made; the path is refused and the stored
        // path is cleared, not left at the earlier good one.
        c.setDwPath(QStringLiteral("C:\\blocker\\x\\file.bin"));
        QCOMPARE(c.storedPath(), QString());
        QCOMPARE(TestEnv::readFile("C:\\blocker"), QByteArray("a file where a folder should be"));
        // A download without a path writes nothing.
        server->set("/f", {200, "OK", "abc"});
        c.setDwAddress(server->url("/f"));
        c.DownFile();
        QVERIFY(!c.DwError());
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\blocker\\x")));
    }

    void pathWithoutFolder()
    {
        CtlDw c;
        // A bare file name has no folder to make and is refused.
        c.setDwPath(QStringLiteral("file.bin"));
        QCOMPARE(c.storedPath(), QString());
    }

    void userPass_data()
    {
        // Only spaces are trimmed and the match is case sensitive: " true " passes, while "True",
        // "true\r\n", "\ttrue" and "true true" do not.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("pass");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("spaces around") << QByteArray(" true ") << true;
        QTest::newRow("many spaces") << QByteArray("   true  ") << true;
        QTest::newRow("capital") << QByteArray("True") << false;
        QTest::newRow("upper case") << QByteArray("TRUE") << false;
        QTest::newRow("line end") << QByteArray("true\r\n") << false;
        QTest::newRow("tab") << QByteArray("\ttrue") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("more words") << QByteArray("true true") << false;
    }

    void userPass()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, pass);
        server->set("/check", {200, "OK", body});
        CtlDw c;
        c.setDwAddress(server->url("/check"));
        c.UserPass();
        QCOMPARE(c.DwUserPass(), pass);
        // An answer of false is not an error.
        QVERIFY(!c.DwError());
    }

    void userPassFailure()
    {
        server->set("/check", {200, "OK", "true"});
        CtlDw c;
        c.setDwAddress(server->url("/check"));
        c.UserPass();
        QVERIFY(c.DwUserPass());

        // A failed check goes to the caller, clears the answer and leaves the error set until the next download.
        c.setDwAddress(server->url("/gone"));
        // The failure reported for the call carries the reason phrase of the 404.
        QCOMPARE(FAILURE_OF(c.UserPass()), QStringLiteral("Not Found"));
        QVERIFY(!c.DwUserPass());
        QVERIFY(c.DwError());
        QCOMPARE(c.DwErrCode(), 404);
        c.setDwAddress(server->url("/check"));
        // A later passing check sets the answer again but leaves the error set; only DownFile
        // clears it.
        c.UserPass();
        QVERIFY(c.DwUserPass());
        QVERIFY(c.DwError());
        c.DownFile();
        QVERIFY(!c.DwError());
    }

    void savedTimeOut()
    {
        CtlDw c;
        QVariantMap bag;
        c.WriteProperties(bag);
        // The time-out is written only when it differs from 60, so a default control leaves the
        // map without the key.
        QVERIFY(!bag.contains("DwTimeOut"));
        c.setDwTimeOut(15);
        c.WriteProperties(bag);
        QCOMPARE(bag.value("DwTimeOut").toInt(), 15);

        CtlDw restored;
        restored.ReadProperties(bag);
        QCOMPARE(restored.DwTimeOut(), 15);
        // Reading a map without the key sets the time-out back to 60 rather than keeping 15.
        restored.ReadProperties({});
        QCOMPARE(restored.DwTimeOut(), 60);
    }
};

QTEST_GUILESS_MAIN(CtlDwTest)
#include "tst_ctldw.moc"
