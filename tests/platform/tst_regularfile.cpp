/*
 * Tests readRegularFile against a temporary tree holding regular files, a folder, a FIFO, a socket
 * and symbolic links that lead inside or outside the examined folder, each read with and without a
 * confining folder. initTestCase builds the tree once for every test. The reads test runs each
 * data row through outcome with a 100-byte limit, comparing the result string and checking that no
 * row takes five seconds. The remaining tests check what FolderReads counts, the wording of a
 * failure, and that an unreadable file gives Denied, trying it in a forked child without root when
 * the test runs as root.
 */
#include "Require.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::platform;

namespace
{

void write(const QString &path, const QByteArray &bytes)
{
    // mkpath creates any missing parent folders, so a nested path such as sub/IN.DAT is written in
    // one call. A failing QVERIFY below records the failure and returns from write only.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// "ok:<content>" or the problem's phrase, so a failing row shows what happened.
QString outcome(const QString &path, qint64 limit, const QString &within)
{
    try {
        // fromLatin1 maps each byte to one character, so the CR LF in file contents survives into
        // the comparison with the expected strings.
        return QStringLiteral("ok:") + QString::fromLatin1(readRegularFile(path, limit, within));
    } catch (const ReadFailure &f) {
        return describe(f.problem());
    }
}

} // namespace

class RegularFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString root, folder, outside;

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        root = dir.path();
        folder = root + QStringLiteral("/examinee");
        outside = root + QStringLiteral("/elsewhere");
        write(folder + QStringLiteral("/OUT.DAT"), "sum=3\r\n");
        write(folder + QStringLiteral("/sub/IN.DAT"), "1 2\r\n");
        // big.dat (101 bytes) and exact.dat (100 bytes) sit on either side of the 100-byte limit
        // that reads passes.
        write(folder + QStringLiteral("/big.dat"), QByteArray(101, 'x'));
        write(folder + QStringLiteral("/exact.dat"), QByteArray(100, 'x'));
        write(folder + QStringLiteral("/empty.dat"), QByteArray());
        write(outside + QStringLiteral("/secret.txt"), "secret");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/folder.dat")));
        // A FIFO with no writer makes an ordinary read-only open wait, which the five-second check
        // in reads would catch.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.dat")).constData(), 0600), 0);
        // The zero.dat rows expect LinkOutside when confined but NotRegular when not, so the
        // outside check comes before the type check.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.dat")));
        QVERIFY(QFile::link(folder + QStringLiteral("/OUT.DAT"), folder + QStringLiteral("/inside-link.dat")));
        // A relative target is resolved against the link's own folder, so this link reaches
        // sub/IN.DAT inside the examined folder.
        QVERIFY(QFile::link(QStringLiteral("sub/IN.DAT"), folder + QStringLiteral("/relative-link.dat")));
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"), folder + QStringLiteral("/outside-link.dat")));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/outside-folder")));
        // The dangling link's row expects NotRegular, not Missing.
        QVERIFY(QFile::link(folder + QStringLiteral("/nothing"), folder + QStringLiteral("/dangling.dat")));
        QVERIFY(QFile::link(folder + QStringLiteral("/fifo.dat"), folder + QStringLiteral("/fifo-link.dat")));
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(sock >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(folder + QStringLiteral("/socket.dat"));
        // sun_path must also hold the terminating zero; address was zero-filled by {}, so copying
        // size bytes leaves that zero in place.
        QVERIFY(socketPath.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
        // bind creates the socket file, and it stays on disk after the descriptor is closed.
        QCOMPARE(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(sock);
    }

    void reads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confined");
        QTest::addColumn<QString>("expected");
        const QString tooLarge = describe(ReadProblem::TooLarge);
        const QString notRegular = describe(ReadProblem::NotRegular);
        const QString leaves = describe(ReadProblem::LinkOutside);
        QTest::newRow("regular file") << "OUT.DAT" << true << "ok:sum=3\r\n";
        QTest::newRow("file in a subfolder") << "sub/IN.DAT" << true << "ok:1 2\r\n";
        QTest::newRow("empty file") << "empty.dat" << true << "ok:";
        // Exactly 100 bytes is accepted, so the limit is inclusive.
        QTest::newRow("exactly the limit") << "exact.dat" << true << QStringLiteral("ok:") + QString(100, 'x');
        QTest::newRow("one byte over the limit") << "big.dat" << true << tooLarge;
        QTest::newRow("missing") << "nothing.dat" << true << describe(ReadProblem::Missing);
        QTest::newRow("missing folder on the way") << "none/OUT.DAT" << true << describe(ReadProblem::Missing);
        QTest::newRow("folder") << "folder.dat" << true << notRegular;
        QTest::newRow("fifo") << "fifo.dat" << true << notRegular;
        QTest::newRow("fifo unconfined") << "fifo.dat" << false << notRegular;
        QTest::newRow("link to a fifo") << "fifo-link.dat" << true << notRegular;
        QTest::newRow("link to /dev/zero") << "zero.dat" << true << leaves;
        QTest::newRow("link to /dev/zero unconfined") << "zero.dat" << false << notRegular;
        QTest::newRow("link inside") << "inside-link.dat" << true << "ok:sum=3\r\n";
        QTest::newRow("relative link inside") << "relative-link.dat" << true << "ok:1 2\r\n";
        QTest::newRow("link leading outside") << "outside-link.dat" << true << leaves;
        // A folder link in the middle of the path is caught too, not only a link as the last name.
        QTest::newRow("linked folder leading outside") << "outside-folder/secret.txt" << true << leaves;
        // Without a within folder, links are followed wherever they lead.
        QTest::newRow("link leading outside unconfined") << "outside-link.dat" << false << "ok:secret";
        QTest::newRow("dangling link") << "dangling.dat" << true << notRegular;
        QTest::newRow("socket") << "socket.dat" << true << notRegular;
        QTest::newRow("socket unconfined") << "socket.dat" << false << notRegular;
    }
    void reads()
    {
        QFETCH(QString, name);
        QFETCH(bool, confined);
        QFETCH(QString, expected);
        QElapsedTimer clock;
        clock.start();
        // Confined rows pass folder as within; the other rows pass an empty QString.
        QCOMPARE(outcome(folder + QLatin1Char('/') + name, 100, confined ? folder : QString()), expected);
        QVERIFY(clock.elapsed() < 5000); // nothing blocks
    }

    // A name found directly inside the watched folder counts, read or not; a missing one, or one read with
    // another folder as within, does not.
    void folderReadsCountWhatWasFound()
    {
        // The watched path has a trailing slash, while the reads pass folder without one; the
        // count of 2 below shows that the two still match.
        const FolderReads reads(folder + QStringLiteral("/"));
        const auto tryRead = [](const QString &path, const QString &within) {
            try {
                readRegularFile(path, 100, within);
            } catch (const ReadFailure &) {
            }
        };
        tryRead(folder + QStringLiteral("/nothing.dat"), folder);
        QCOMPARE(reads.found(), 0);
        tryRead(folder + QStringLiteral("/OUT.DAT"), folder);
        // The FIFO is refused as NotRegular but still counts, because its name was found.
        tryRead(folder + QStringLiteral("/fifo.dat"), folder);
        tryRead(folder + QStringLiteral("/sub/IN.DAT"), folder + QStringLiteral("/sub"));
        QCOMPARE(reads.found(), 2);
        {
            // A FolderReads for a folder that does not exist finds nothing, and the outer count
            // stays at 2 after it goes out of scope.
            const FolderReads missing(root + QStringLiteral("/none"));
            tryRead(root + QStringLiteral("/none/OUT.DAT"), root + QStringLiteral("/none"));
            QCOMPARE(missing.found(), 0);
        }
        QCOMPARE(reads.found(), 2);
    }

    void descriptionNamesTheFile()
    {
        try {
            // Called with only a path, so the default limit and no within folder apply.
            readRegularFile(folder + QStringLiteral("/fifo.dat"));
            QFAIL("a FIFO was read");
        } catch (const ReadFailure &f) {
            QCOMPARE(f.problem(), ReadProblem::NotRegular);
            QCOMPARE(f.description(), QStringLiteral("not a regular file: ") + folder + QStringLiteral("/fifo.dat"));
        }
    }

    void unreadableFileIsDenied()
    {
        const QString file = folder + QStringLiteral("/locked.dat");
        write(file, "no");
        // Clearing every permission bit makes opening fail for any user except root.
        QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
        if (::geteuid() != 0) {
            QCOMPARE(outcome(file, maxReadBytes, folder), describe(ReadProblem::Denied));
            return;
        }
        // Root reads anything: the read is tried by a child that gives up root for the user "nobody" (65534).
        // The folders on the way must let that user pass.
        for (const QString &f : {root, folder}) {
            // ExeOther lets the unprivileged user pass through both folders to reach the file.
            QVERIFY(QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::ExeOther));
        }
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Exit codes: 0 means Denied as expected, 1 means the read succeeded, 2 means another
            // problem, and 3 means the switch of user failed.
            int code = 3;
            // The group is changed first, because once root is given up the process can no longer
            // change its group.
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                try {
                    readRegularFile(file, maxReadBytes, folder);
                    code = 1;
                } catch (const ReadFailure &f) {
                    code = f.problem() == ReadProblem::Denied ? 0 : 2;
                }
            }
            // _exit ends the child without running atexit handlers or flushing stdio buffers
            // copied from the parent.
            _exit(code);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Only code 3 skips; any other nonzero status fails on the next line.
        REQUIRE_OR_SKIP(WEXITSTATUS(status) != 3,
                        "running as root and cannot switch to the user nobody to try an unreadable file");
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "tst_regularfile.moc"
