#include "Require.h"

#include "platform/FolderTree.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>

using namespace zelt;
using platform::sandbox::Isolation;

namespace
{

// Prints the monotonic clock (shared with this process: no time namespace) in microseconds and ends.
const char *const stampSource = "#include <stdio.h>\n#include <time.h>\n"
                                "int main(void){ struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t);\n"
                                "printf(\"%lld\", (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000); return 0; }\n";

qint64 nowMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace

// A run is over for its caller as soon as its program is: nothing waits out a fixed time after the end.
class SandboxWaitsTest : public QObject
{
    Q_OBJECT

  private:
    QTemporaryDir built;
    QString stamp;

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(built.isValid());
        QFile::setPermissions(built.path(), QFile::permissions(built.path()) | QFile::ExeOther | QFile::ExeGroup);
        stamp = built.filePath(QStringLiteral("stamp"));
        QProcess gcc;
        gcc.start(QStringLiteral("gcc"),
                  {QStringLiteral("-x"), QStringLiteral("c"), QStringLiteral("-"), QStringLiteral("-o"), stamp});
        QVERIFY(gcc.waitForStarted());
        gcc.write(stampSource);
        gcc.closeWriteChannel();
        QVERIFY(gcc.waitForFinished());
        QVERIFY2(gcc.exitCode() == 0, gcc.readAllStandardError().constData());
    }

    void cleanup() { platform::sandbox::forceIsolation(std::nullopt); }

    // From the program's last step to run() returning: the median of several runs stays far below the 100 ms that
    // a wait of fixed steps after the end would add (the end of the run's processes is waited for as an event).
    void resultAsSoonAsTheProgramEnds_data()
    {
        QTest::addColumn<bool>("namespaces");
        QTest::newRow("limits") << false;
        QTest::newRow("namespaces") << true;
    }
    void resultAsSoonAsTheProgramEnds()
    {
        QFETCH(bool, namespaces);
        platform::sandbox::forceIsolation(namespaces ? std::nullopt : std::optional(Isolation::Limits));
        REQUIRE_OR_SKIP(!namespaces || platform::sandbox::available() == Isolation::Namespaces,
                        "bubblewrap cannot create its namespaces here");
        std::vector<qint64> after;
        for (int i = 0; i < 7; ++i) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
            const QString folder = dir.filePath(QStringLiteral("run"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::copy(stamp, folder + QStringLiteral("/stamp")));
            platform::sandbox::Request r;
            r.program = folder + QStringLiteral("/stamp");
            r.folder = folder;
            r.unisolatedAllowed = true;
            const platform::sandbox::Result res = platform::sandbox::run(r);
            const qint64 returned = nowMicroseconds();
            QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("exited"));
            bool ok = false;
            const qint64 ended = res.standardOutput.toLongLong(&ok);
            QVERIFY2(ok, res.standardOutput.constData());
            after.push_back(returned - ended);
            QCOMPARE(platform::removeTree(folder), QString());
        }
        std::sort(after.begin(), after.end());
        const qint64 median = after[after.size() / 2];
        QVERIFY2(median < 50000, qPrintable(QStringLiteral("median %1 µs from the end to the result").arg(median)));
    }
};

QTEST_GUILESS_MAIN(SandboxWaitsTest)
#include "tst_sandboxwaits.moc"
