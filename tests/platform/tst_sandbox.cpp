#include "Require.h"

#include "platform/FolderTree.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zelt;
using platform::sandbox::Ending;
using platform::sandbox::Isolation;

namespace
{

// Programs that misbehave in one way each; every one is compiled once per test into the run's folder.
const char *const programs[][2] = {
    {"echo", "#include <stdio.h>\n#include <stdlib.h>\nint main(void){ char b[64]; const char *e = getenv(\"HOME\");\n"
             "if (fgets(b, sizeof b, stdin)) fputs(b, stdout); fputs(\"to stderr\", stderr);\n"
             "printf(\"[%s]\", e ? e : \"-\"); return 7; }\n"},
    {"spin", "int main(void){ volatile unsigned long n = 0; for (;;) ++n; return 0; }\n"},
    {"sleeper", "#include <unistd.h>\nint main(void){ for (;;) sleep(1); return 0; }\n"},
    {"forker", "#include <unistd.h>\nint main(void){ for (;;) { fork(); } return 0; }\n"},
    {"hider", "#include <unistd.h>\nint main(void){ if (fork() == 0) { setsid(); for (;;) sleep(1); }\n"
              "return 0; }\n"},
    {"doublefork", "#include <unistd.h>\nint main(void){ if (fork() == 0) { setsid(); if (fork() == 0) {\n"
                   "for (;;) sleep(1); } _exit(0); } sleep(1); return 0; }\n"},
    {"sleepers", "#include <unistd.h>\nint main(void){ int i; for (i = 0; i < 6; ++i) if (fork() == 0) {\n"
                 "for (;;) pause(); } for (;;) pause(); return 0; }\n"},
    // Writes up to 32 MB as files of 256 KB into the folder named by its argument; prints how much it could.
    {"filler", "#include <stdio.h>\nint main(int argc, char **argv){ static char b[65536]; long n = 0; int i, k;\n"
               "char name[256]; (void)argc; for (i = 0; i < 128; ++i) { FILE *f;\n"
               "sprintf(name, \"%s/FILL%d\", argv[1], i); f = fopen(name, \"wb\"); if (!f) break;\n"
               "for (k = 0; k < 4; ++k) { if (fwrite(b, 1, sizeof b, f) != sizeof b || fflush(f)) break;\n"
               "n += sizeof b; } fclose(f); if (k < 4) break; } printf(\"%ld\", n); return 0; }\n"},
    // A chain of folders far deeper than a path may be long, a small file in each.
    {"deep", "#include <stdio.h>\n#include <string.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"
             "int main(void){ char n[201]; int i; memset(n, 'd', 200); n[200] = 0;\n"
             "for (i = 0; i < 100000; ++i) { FILE *f; if (mkdir(n, 0755) || chdir(n)) return 1;\n"
             "f = fopen(\"F.DAT\", \"w\"); if (f) { fputs(\"x\", f); fclose(f); } } return 0; }\n"},
    // Many small files in a subfolder.
    {"subfiles", "#include <stdio.h>\n#include <sys/stat.h>\nint main(void){ int i; char n[32];\n"
                 "mkdir(\"sub\", 0755); for (i = 0; i < 200000; ++i) { FILE *f; sprintf(n, \"sub/F%d\", i);\n"
                 "f = fopen(n, \"w\"); if (f) fclose(f); } return 0; }\n"},
    {"bigfile", "#include <stdio.h>\nint main(void){ static char b[65536]; FILE *f = fopen(\"BIG.DAT\", \"wb\");\n"
                "for (;;) fwrite(b, 1, sizeof b, f); return 0; }\n"},
    {"manyfiles", "#include <stdio.h>\nint main(void){ static char b[65536]; int i, k; char n[32];\n"
                  "for (i = 0;; ++i) { FILE *f; sprintf(n, \"F%d.DAT\", i); f = fopen(n, \"wb\");\n"
                  "for (k = 0; k < 16; ++k) fwrite(b, 1, sizeof b, f); fclose(f); } return 0; }\n"},
    {"chatter", "#include <stdio.h>\nint main(void){ for (;;) puts(\"0123456789abcdef\"); return 0; }\n"},
    {"crash", "int main(void){ volatile int *p = 0; *p = 1; return 0; }\n"},
    // Prints 1 MB to standard output and 300 000 bytes to standard error, writes a file, and ends with status 3.
    {"talker", "#include <stdio.h>\nint main(void){ static char b[1000]; int i; FILE *f;\n"
               "for (i = 0; i < 1000; ++i) fwrite(b, 1, sizeof b, stdout);\n"
               "for (i = 0; i < 300; ++i) fwrite(b, 1, sizeof b, stderr);\n"
               "f = fopen(\"OUT.DAT\", \"w\"); fputs(\"done\", f); fclose(f); return 3; }\n"},
    {"escape",
     "#include <stdio.h>\nint main(int argc, char **argv){ int i;\n"
     "for (i = 1; i < argc; ++i) { FILE *f = fopen(argv[i], \"w\"); if (f) { fputs(\"x\", f); fclose(f); } }\n"
     "return 0; }\n"},
    {"connect", "#include <arpa/inet.h>\n#include <netinet/in.h>\n#include <stdlib.h>\n#include <sys/socket.h>\n"
                "int main(int argc, char **argv){ struct sockaddr_in a; int s = socket(AF_INET, SOCK_STREAM, 0);\n"
                "a.sin_family = AF_INET; a.sin_port = htons(atoi(argv[1]));\n"
                "a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);\n"
                "return connect(s, (struct sockaddr *)&a, sizeof a) == 0 ? 0 : 3; }\n"},
};

// Processes whose command line mentions text (the run folder of a test): none may survive a run.
QStringList processesMentioning(const QString &text)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (pid.toInt() > 0 && f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8())) {
            found.append(pid);
        }
    }
    return found;
}

} // namespace

class SandboxTest : public QObject
{
    Q_OBJECT

  private:
    QTemporaryDir built; // the compiled helper programs
    QTemporaryDir dir;   // per test: run folder and a place outside it
    QString folder;

    QString program(const char *name) const { return built.path() + QLatin1Char('/') + QLatin1String(name); }

    void addIsolations()
    {
        QTest::addColumn<bool>("namespaces");
        QTest::newRow("limits") << false;
        QTest::newRow("namespaces") << true;
    }

    // Applies the row's isolation; false (and the test skips) when the machine lacks it.
    bool useIsolation()
    {
        QFETCH(bool, namespaces);
        platform::sandbox::forceIsolation(namespaces ? std::nullopt : std::optional(Isolation::Limits));
        return !namespaces || platform::sandbox::available() == Isolation::Namespaces;
    }

    platform::sandbox::Result runIn(const char *name, const QStringList &args = {},
                                    platform::sandbox::Limits limits = {})
    {
        // The program is copied into the folder, as the runner does with what it compiled.
        const QString target = folder + QLatin1Char('/') + QLatin1String(name);
        QFile::copy(program(name), target);
        platform::sandbox::Request r;
        r.program = target;
        r.arguments = args;
        r.folder = folder;
        r.limits = limits;
        r.unisolatedAllowed = true; // each test chooses its isolation
        return platform::sandbox::run(r);
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(built.isValid());
        // The helpers live where a user of their own can run them too.
        QFile::setPermissions(built.path(), QFile::permissions(built.path()) | QFile::ExeOther | QFile::ExeGroup);
        for (const auto &p : programs) {
            QProcess gcc;
            gcc.start(QStringLiteral("gcc"), {QStringLiteral("-x"), QStringLiteral("c"), QStringLiteral("-"),
                                              QStringLiteral("-o"), program(p[0])});
            QVERIFY(gcc.waitForStarted());
            gcc.write(p[1]);
            gcc.closeWriteChannel();
            QVERIFY(gcc.waitForFinished());
            QVERIFY2(gcc.exitCode() == 0, gcc.readAllStandardError().constData());
        }
    }

    void init()
    {
        QVERIFY(dir.isValid());
        folder = dir.path() + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
    }

    void cleanup()
    {
        platform::sandbox::forceIsolation(std::nullopt);
        QCOMPARE(platform::removeTree(folder), QString());
        QDir(dir.path() + QStringLiteral("/outside")).removeRecursively();
    }

    void normalRun_data() { addIsolations(); }
    void normalRun()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        platform::sandbox::Request r;
        QFile::copy(program("echo"), folder + QStringLiteral("/echo"));
        r.program = folder + QStringLiteral("/echo");
        r.folder = folder;
        r.standardInput = "line from stdin\n";
        r.unisolatedAllowed = true;
        r.environment = {QStringLiteral("LC_ALL=C")};
        const platform::sandbox::Result res = platform::sandbox::run(r);
        QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("exited"));
        QCOMPARE(res.exitCode, 7);
        // Only the environment given reaches the program: not this process's HOME.
        QCOMPARE(res.standardOutput, QByteArray("line from stdin\n[-]"));
        QCOMPARE(res.standardError, QByteArray("to stderr"));
        QCOMPARE(res.reason(r.limits), QString());
        QCOMPARE(res.isolation, platform::sandbox::available());
        QVERIFY(!res.protection().isEmpty());
    }

    // Every misbehaviour ends the run with its own reason and leaves no process behind.
    void stopped_data()
    {
        QTest::addColumn<bool>("namespaces");
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("orEnding");
        QTest::addColumn<QString>("reasonPart");
        QTest::addColumn<bool>("oneFile"); // the folder then holds at most the file-size limit
        for (const bool ns : {false, true}) {
            const char *kind = ns ? "namespaces" : "limits";
            const auto row = [&](const char *name, Ending e, Ending orE, const char *part) {
                QTest::addRow("%s %s", kind, name)
                    << ns << QString::fromLatin1(name) << static_cast<int>(e) << static_cast<int>(orE)
                    << QString::fromUtf8(part) << (QByteArray(name) == "bigfile");
            };
            // A busy machine may reach the wall limit before the processor time is used up.
            row("spin", Ending::CpuTime, Ending::WallTime, "已被终止");
            row("sleeper", Ending::WallTime, Ending::WallTime, "运行超时");
            row("forker", Ending::Processes, Ending::Processes, "进程");
            row("bigfile", Ending::FileSize, Ending::FileSize, "写入的文件");
            row("manyfiles", Ending::FileSize, Ending::FileSize, "写入的文件");
            row("chatter", Ending::Output, Ending::Output, "输出");
            row("crash", Ending::Signalled, Ending::Signalled, "异常终止");
        }
    }
    void stopped()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        QFETCH(QString, program);
        QFETCH(int, ending);
        QFETCH(int, orEnding);
        QFETCH(QString, reasonPart);
        QFETCH(bool, oneFile);
        platform::sandbox::Limits limits;
        limits.cpuSeconds = 1;
        limits.wallMs = 2500;
        limits.fileBytes = 2 * 1024 * 1024;
        limits.outputBytes = 64 * 1024;
        limits.processes = 8;
        limits.niceness = 10;
        QElapsedTimer t;
        t.start();
        const platform::sandbox::Result res = runIn(program.toLatin1().constData(), {}, limits);
        if (res.ending != static_cast<Ending>(orEnding)) {
            QCOMPARE(platform::sandbox::endingName(res.ending),
                     platform::sandbox::endingName(static_cast<Ending>(ending)));
        }
        QVERIFY2(res.reason(limits).contains(reasonPart), qPrintable(res.reason(limits)));
        QVERIFY(t.elapsed() < limits.wallMs + 3000);
        QVERIFY(res.standardOutput.size() <= limits.outputBytes);
        // Nothing of the run keeps going, and nothing larger than allowed stays in its folder.
        QCOMPARE(processesMentioning(folder), QStringList());
        qint64 total = 0;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        // One file never grows beyond the limit. Many files are stopped by measuring the folder after each change,
        // so they overshoot by what the program writes before this process gets to look, which depends on how busy
        // the machine is; the wall limit ends that in any case.
        if (oneFile) {
            const qint64 size = QFileInfo(folder + QStringLiteral("/BIG.DAT")).size();
            QVERIFY2(size > 0 && size <= limits.fileBytes, qPrintable(QString::number(size)));
        }
    }

    // Past the output limit a run that drops the rest goes on to its own end, keeping what fits and counting what
    // it dropped; one that does not drop it ends at the limit. An endless printer that drops its output still ends
    // at its time limit.
    void outputPastTheLimit_data()
    {
        QTest::addColumn<bool>("namespaces");
        QTest::addColumn<bool>("drop");
        for (const bool ns : {false, true}) {
            QTest::addRow("%s, dropped", ns ? "namespaces" : "limits") << ns << true;
            QTest::addRow("%s, ended", ns ? "namespaces" : "limits") << ns << false;
        }
    }
    void outputPastTheLimit()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        QFETCH(bool, drop);
        platform::sandbox::Limits limits;
        limits.outputBytes = 64 * 1024;
        limits.dropOutputPastLimit = drop;
        const platform::sandbox::Result res = runIn("talker", {}, limits);
        QCOMPARE(res.standardOutput.size(), limits.outputBytes);
        if (drop) {
            QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("exited"));
            QCOMPARE(res.exitCode, 3);
            QCOMPARE(res.standardError.size(), limits.outputBytes);
            QCOMPARE(res.outputDropped, 1000000 + 300000 - 2 * limits.outputBytes);
            QFile written(folder + QStringLiteral("/OUT.DAT"));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray("done"));
            QCOMPARE(res.reason(limits), QString());

            limits.cpuSeconds = 1;
            limits.wallMs = 2500;
            QElapsedTimer t;
            t.start();
            const platform::sandbox::Result endless = runIn("chatter", {}, limits);
            QVERIFY2(endless.ending == Ending::CpuTime || endless.ending == Ending::WallTime,
                     qPrintable(platform::sandbox::endingName(endless.ending)));
            QVERIFY(t.elapsed() < limits.wallMs + 3000);
            QCOMPARE(endless.standardOutput.size(), limits.outputBytes);
            QVERIFY(endless.outputDropped > 0);
            QCOMPARE(processesMentioning(folder), QStringList());
        } else {
            QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("output"));
            QVERIFY(!QFile::exists(folder + QStringLiteral("/OUT.DAT")));
        }
    }

    void processesStartedOffAreKilled_data() { addIsolations(); }
    void processesStartedOffAreKilled()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        for (const char *name : {"hider", "doublefork"}) {
            const platform::sandbox::Result res = runIn(name);
            QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("exited"));
            const QStringList left = processesMentioning(folder);
            for (const QString &pid : left) {
                kill(pid.toInt(), SIGKILL);
            }
            QCOMPARE(left, QStringList());
        }
    }

    // Without working bubblewrap nothing runs unless the request allows running unisolated.
    void refusedWithoutIsolation()
    {
        platform::sandbox::forceIsolation(Isolation::Limits);
        QFile::copy(program("escape"), folder + QStringLiteral("/escape"));
        platform::sandbox::Request r;
        r.program = folder + QStringLiteral("/escape");
        r.arguments = {QStringLiteral("X.DAT")};
        r.folder = folder;
        const platform::sandbox::Result res = platform::sandbox::run(r);
        QCOMPARE(res.ending, Ending::NotStarted);
        QVERIFY2(res.reason(r.limits).contains(QStringLiteral("bubblewrap")), qPrintable(res.reason(r.limits)));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/X.DAT")));
        QVERIFY(!platform::sandbox::isolationProblem().isEmpty());
        r.unisolatedAllowed = true;
        const platform::sandbox::Result allowed = platform::sandbox::run(r);
        QCOMPARE(platform::sandbox::endingName(allowed.ending), QStringLiteral("exited"));
        QVERIFY(QFile::exists(folder + QStringLiteral("/X.DAT")));
        QVERIFY2(allowed.protection().contains(QStringLiteral("未经隔离")), qPrintable(allowed.protection()));
    }

    // Processes that only sleep, fewer than the limit, run out of time: they are not a program that keeps starting
    // processes.
    void sleepersAreNoForkBomb_data() { addIsolations(); }
    void sleepersAreNoForkBomb()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        platform::sandbox::Limits limits;
        limits.wallMs = 1500;
        limits.processes = 8;
        const platform::sandbox::Result res = runIn("sleepers", {}, limits);
        QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("timeout"));
        QCOMPARE(processesMentioning(folder), QStringList());
    }

    // The shared-memory folder, /tmp and /dev hold no more than a working folder may.
    void privateTemporaryFoldersAreSmall_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("writable");
        QTest::newRow("/dev/shm") << QStringLiteral("/dev/shm") << true;
        QTest::newRow("/tmp") << QStringLiteral("/tmp") << true;
        QTest::newRow("/dev") << QStringLiteral("/dev") << false;
    }
    void privateTemporaryFoldersAreSmall()
    {
        REQUIRE_OR_SKIP(platform::sandbox::available() == Isolation::Namespaces,
                        "bubblewrap cannot create its namespaces here");
        QFETCH(QString, target);
        QFETCH(bool, writable);
        platform::sandbox::Limits limits;
        limits.fileBytes = 1024 * 1024;
        limits.wallMs = 5000;
        const platform::sandbox::Result res = runIn("filler", {target}, limits);
        QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("exited"));
        const qint64 written = res.standardOutput.toLongLong();
        QVERIFY2(written <= limits.fileBytes, res.standardOutput.constData());
        QVERIFY2(writable ? written > 0 : written == 0, res.standardOutput.constData());
        // Nothing of it reached this machine's folder of that name.
        QVERIFY(!QFile::exists(target + QStringLiteral("/FILL0")));
    }

    // Files and folders count at every depth, and a chain deeper than a path can name is stopped and removed.
    void folderLimitsAtEveryDepth_data()
    {
        QTest::addColumn<bool>("namespaces");
        QTest::addColumn<QString>("program");
        for (const bool ns : {false, true}) {
            for (const char *name : {"deep", "subfiles"}) {
                QTest::addRow("%s %s", ns ? "namespaces" : "limits", name) << ns << QString::fromLatin1(name);
            }
        }
    }
    void folderLimitsAtEveryDepth()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        QFETCH(QString, program);
        platform::sandbox::Limits limits;
        limits.files = 64;
        limits.wallMs = 5000;
        limits.niceness = 10; // as the runner runs candidates' programs
        const platform::sandbox::Result res = runIn(program.toLatin1().constData(), {}, limits);
        QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("file-size"));
        // Stopped for its files, far below what the program would make (200000 and 200001 entries) and long before
        // its time runs out: the watcher looks after each change, and the program goes on for the moment that
        // takes, longer on a busy machine or under a sanitizer.
        const platform::TreeSize size = platform::measureTree(folder, 1000000, 1ll << 40, 1000000);
        QVERIFY(size.complete);
        QVERIFY2(size.entries < 100000, qPrintable(QString::number(size.entries)));
        QCOMPARE(platform::removeTree(folder), QString());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QDir().mkpath(folder));
    }

    void writesOutsideAreRefused_data() { addIsolations(); }
    void writesOutsideAreRefused()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        const QString outside = dir.path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outside));
        QFile::setPermissions(outside, QFile::Permissions(0x7777));
        const QString tmpTarget =
            QDir::tempPath() + QStringLiteral("/zelt-sandbox-escape-%1").arg(QCoreApplication::applicationPid());
        const QStringList targets{outside + QStringLiteral("/X.DAT"), folder + QStringLiteral("/../X.DAT"), tmpTarget,
                                  QStringLiteral("X.DAT")};
        const platform::sandbox::Result res = runIn("escape", targets);
        if (!res.writeConfined) {
            QFile::remove(tmpTarget);
        }
        REQUIRE_OR_SKIP(res.writeConfined, "the kernel cannot confine writing here (no namespaces, no Landlock)");
        // The one write inside the folder worked, so the program ran; every other one was refused.
        QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("exited"));
        QVERIFY(QFile::exists(folder + QStringLiteral("/X.DAT")));
        QVERIFY(!QFile::exists(outside + QStringLiteral("/X.DAT")));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/X.DAT")));
        QVERIFY(!QFile::exists(tmpTarget));
    }

    void noNetwork_data() { addIsolations(); }
    void noNetwork()
    {
        REQUIRE_OR_SKIP(useIsolation(), "bubblewrap cannot create its namespaces here");
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(server >= 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(bind(server, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        QCOMPARE(listen(server, 4), 0);
        socklen_t len = sizeof a;
        getsockname(server, reinterpret_cast<sockaddr *>(&a), &len);
        const platform::sandbox::Result res = runIn("connect", {QString::number(ntohs(a.sin_port))});
        close(server);
        QCOMPARE(platform::sandbox::endingName(res.ending), QStringLiteral("exited"));
        REQUIRE_OR_SKIP(res.tcpBlocked, "no way to cut the network here; the result says so");
        QCOMPARE(res.exitCode, 3);
    }

    void missingProgram()
    {
        platform::sandbox::Request r;
        r.program = folder + QStringLiteral("/nothing");
        r.folder = folder;
        const platform::sandbox::Result res = platform::sandbox::run(r);
        QCOMPARE(res.ending, Ending::NotStarted);
        QVERIFY(res.reason(r.limits).contains(QStringLiteral("未能启动")));
    }
};

QTEST_GUILESS_MAIN(SandboxTest)
#include "tst_sandbox.moc"
