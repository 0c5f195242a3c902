/*
 * Exercises the grading runner end to end: collecting a question's files from a set, compiling and
 * rerunning a candidate's design program in a run folder of its own, scoring what it writes
 * against the scoring file, and comparing a fill-in program's behaviour with the reference
 * answer's. Before each test, init builds a fresh design question (prog), a fill-in question
 * (blank) and an empty candidate folder, and points TMPDIR inside the environment so run folders
 * can be counted; cleanup restores TMPDIR. Most tests write candidate files, then call
 * runDesignProgram and gradeDesignRerun, or compileAndRun on the reference and checkBehaviour.
 */
#include "Programs.h"
#include "TestEnv.h"

#include "grading/ProgramRunner.h"
#include "grading/QuestionFiles.h"
#include "grading/RerunVerdicts.h"
#include "paper/QuestionSet.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace zelt;
using grading::runner::BehaviourCheck;

namespace
{

// A design question: fun() must put the sum and the largest of n numbers into *sum and *max; NONO() reads IN.DAT
// and writes OUT.DAT. BODY and HEADERS are replaced per program.
const char *const designProgram = "#include <stdio.h>\n"
                                  "HEADERS\n"
                                  "void fun(int a[], int n, int *sum, int *max)\n"
                                  "{\n"
                                  "BODY\n"
                                  "}\n"
                                  "void NONO(void)\n"
                                  "{\n"
                                  "    FILE *rf = fopen(\"IN.DAT\", \"r\"), *wf = fopen(\"OUT.DAT\", \"w\");\n"
                                  "    int a[10], n = 0, s = 0, m = 0;\n"
                                  "    while (n < 10 && fscanf(rf, \"%d\", &a[n]) == 1) n++;\n"
                                  "    fun(a, n, &s, &m);\n"
                                  "    fprintf(wf, \"sum=%d\\nmax=%d\\n\", s, m);\n"
                                  "    fclose(rf);\n"
                                  "    fclose(wf);\n"
                                  "}\n"
                                  "int main(void)\n"
                                  "{\n"
                                  "    NONO();\n"
                                  "    printf(\"done\\n\");\n"
                                  "    return 0;\n"
                                  "}\n";

// This is the reference body. With IN.DAT holding 3 9 4 1 5 it gives sum 3+9+4+1+5 = 22 and max 9,
// the two lines the scoring file expects. The hand-out uses an empty body instead, which leaves
// both at 0.
const char *const correctBody = "    int i;\n    *sum = 0;\n    *max = a[0];\n"
                                "    for (i = 0; i < n; i++) {\n        *sum += a[i];\n"
                                "        if (a[i] > *max) *max = a[i];\n    }\n";

// HEADERS is replaced before the body is inserted, and line ends are converted last, so newlines
// inside the body and the headers also become CRLF. The default empty headers leave an empty line
// where the placeholder stood.
QByteArray design(const char *body, const char *headers = "")
{
    QByteArray p(designProgram);
    p.replace("HEADERS", headers);
    p.replace("BODY", body);
    p.replace("\n", "\r\n"); // as Turbo C saves it
    return p;
}

// Run folders still present in this test's temporary folder.
QStringList leftRunFolders()
{
    // On Unix, QDir::tempPath follows TMPDIR, and init points TMPDIR at this environment's tmp
    // folder, so only run folders made during this test are listed.
    return QDir(QDir::tempPath()).entryList({QStringLiteral("zelt-run-*")}, QDir::Dirs);
}

} // namespace

class RunnerTest : public QObject
{
    Q_OBJECT

  private:
    // Recreated in init and released in cleanup. It holds the set, the candidate folder and tmp
    // under one root.
    std::unique_ptr<TestEnv> env;
    // TMPDIR as it stood before init, put back by cleanup.
    QByteArray oldTmp;
    QString setDir;
    QString candidate;
    // The two questions' files, taken from the sets init builds. int16PointVerdicts copies blank
    // before changing it, so these stay as built.
    grading::runner::QuestionFiles prog;
    grading::runner::QuestionFiles blank;

    // Hand-out paths go under section/twj, the answer under section/da, and the scoring text under
    // section/dfd.txt. The scoring text is GBK-encoded and written before BuildSets is called, so
    // the file is already present.
    std::shared_ptr<paper::ClsSet> makeSet(const QString &section, const QStringList &handOut, const QString &answer,
                                           const QString &scoring)
    {
        auto b = std::make_shared<paper::BuildSet>();
        QStringList twj;
        for (const QString &f : handOut) {
            twj.append(setDir + QLatin1Char('/') + section + QStringLiteral("/twj/") + f);
        }
        b->setTestTWJ(twj);
        b->setTestDA(QStringList{setDir + QLatin1Char('/') + section + QStringLiteral("/da/") + answer});
        b->setTestDFD(setDir + QLatin1Char('/') + section + QStringLiteral("/dfd.txt"));
        TestEnv::writeFile(b->TestDFD(), platform::gbk::encode(scoring));
        auto set = std::make_shared<paper::ClsSet>();
        set->BuildSets(b);
        return set;
    }

    void writeCandidate(const QString &name, const QByteArray &bytes)
    {
        TestEnv::writeFile(candidate + QLatin1Char('/') + name, bytes);
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Runs go to a temporary folder of this test (reachable for a sandbox user of its own), so that the
        // folders left behind can be counted while other tests run.
        const QString tmp = env->root() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(tmp));
        // A sandbox user running under another account needs search permission on each folder down
        // to tmp, so root and tmp both get execute-for-others. Nothing else is opened to others.
        QFile::setPermissions(env->root(), QFile::permissions(env->root()) | QFile::ExeOther);
        QFile::setPermissions(tmp, QFile::permissions(tmp) | QFile::ExeOther);
        // qgetenv gives an empty array both when TMPDIR is unset and when it is empty; cleanup
        // treats both as unset.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.toLocal8Bit());
        setDir = env->root() + QStringLiteral("/set");
        candidate = env->root() + QStringLiteral("/candidate");
        QDir().mkpath(candidate);

        TestEnv::writeFile(setDir + QStringLiteral("/prog/twj/PROG1.C"), design(""));
        TestEnv::writeFile(setDir + QStringLiteral("/prog/twj/IN.DAT"), "3 9 4 1 5\r\n");
        TestEnv::writeFile(setDir + QStringLiteral("/prog/da/PROG1.C"), design(correctBody));
        const auto progSet = makeSet(
            QStringLiteral("prog"), {QStringLiteral("PROG1.C"), QStringLiteral("IN.DAT")}, QStringLiteral("PROG1.C"),
            QStringLiteral("OUT.DAT@@@20@@@sum=22@@@和错误###OUT.DAT@@@20@@@max=9@@@最大值错误"));
        // questionFiles gives something false for a set without hand-outs (see
        // questionFilesOfASet). This set has hand-outs, so it is dereferenced here.
        prog = *grading::runner::questionFiles(*progSet);

        // The fill-in hand-out keeps the blank ___1___. The reference puts "    while (n > 0)"
        // there, and the behaviour test expects it to print "Sum of digits: 30" with no inputs.
        TestEnv::writeFile(setDir + QStringLiteral("/blank/twj/BLANK1.C"), testsupport::digitSumProgram("___1___"));
        TestEnv::writeFile(setDir + QStringLiteral("/blank/da/BLANK1.C"),
                           testsupport::digitSumProgram("    while (n > 0)"));
        const auto blankSet = makeSet(QStringLiteral("blank"), {QStringLiteral("BLANK1.C")}, QStringLiteral("BLANK1.C"),
                                      QStringLiteral("2@@@BLANK1.C@@@30@@@found@@@while(n>0)@@@第1处填空错误"));
        blank = *grading::runner::questionFiles(*blankSet);
    }

    void cleanup()
    {
        qputenv("TMPDIR", oldTmp);
        // An empty saved value counts as unset, so TMPDIR is removed rather than left set to
        // nothing.
        if (oldTmp.isEmpty()) {
            qunsetenv("TMPDIR");
        }
        env.reset();
    }

    void questionFilesOfASet()
    {
        // The first hand-out names the program and the remaining hand-outs become its inputs. The
        // result file's name is read from the scoring file. The fill-in question has only its
        // source as a hand-out, so it has no inputs.
        QCOMPARE(prog.sourceName, QStringLiteral("PROG1.C"));
        QCOMPARE(prog.inputs, QStringList{setDir + QStringLiteral("/prog/twj/IN.DAT")});
        QCOMPARE(prog.reference, setDir + QStringLiteral("/prog/da/PROG1.C"));
        QCOMPARE(grading::runner::resultFileName(prog.scoringFile), QStringLiteral("OUT.DAT"));
        QCOMPARE(blank.inputs, QStringList());
        // A set without hand-outs gives nothing to run.
        QVERIFY(!grading::runner::questionFiles(paper::ClsSet()));
    }

    void correctProgramWithoutResultFileScoresFullMarks()
    {
        writeCandidate(QStringLiteral("prog1.c"), design(correctBody)); // letter case as a DOS editor may save it
        // The source saved in lower case is still found. No OUT.DAT was handed in, yet the rerun's
        // own output earns the full 40; the absence only sets handedInMissing and a flag.
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate), prog, candidate);
        QVERIFY2(d.reason().isEmpty(), qPrintable(d.reason() + d.program.compiled.messages));
        QCOMPARE(d.score, qint16(40));
        // One entry per scoring item, empty where the item passed.
        QCOMPARE(d.errors, QStringList({QString(), QString()}));
        // The rerun's file is kept as the program wrote it, with plain \n line ends, keyed by file
        // name.
        QCOMPARE(d.program.written.value(QStringLiteral("OUT.DAT")), QByteArray("sum=22\nmax=9\n"));
        QCOMPARE(d.program.run->standardOutput, QByteArray("done\n"));
        QVERIFY(d.handedInMissing);
        QVERIFY(d.flagged());
        QVERIFY(d.flagText().contains(QStringLiteral("没有结果文件OUT.DAT")));
        // The candidate's folder is left as it was: the rerun wrote into its own folder.
        QVERIFY(!QFile::exists(candidate + QStringLiteral("/OUT.DAT")));
    }

    void handedInResultFile_data()
    {
        QTest::addColumn<QByteArray>("handedIn");
        QTest::addColumn<int>("ageSeconds"); // result file's age relative to the program
        QTest::addColumn<bool>("differs");
        QTest::addColumn<bool>("older");
        // CRLF content that equals the rerun's LF output counts as the same, so line ends are not
        // compared. max=99 differs. A file 3600 s older than PROG1.C is stale, while one 10 s
        // newer is not.
        QTest::newRow("as written under DOS") << QByteArray("sum=22\r\nmax=9\r\n") << 10 << false << false;
        QTest::newRow("hand-edited") << QByteArray("sum=22\r\nmax=99\r\n") << 10 << true << false;
        QTest::newRow("stale") << QByteArray("sum=22\r\nmax=9\r\n") << -3600 << false << true;
    }
    void handedInResultFile()
    {
        QFETCH(QByteArray, handedIn);
        QFETCH(int, ageSeconds);
        QFETCH(bool, differs);
        QFETCH(bool, older);
        writeCandidate(QStringLiteral("PROG1.C"), design(correctBody));
        writeCandidate(QStringLiteral("OUT.DAT"), handedIn);
        // OUT.DAT is opened only to set its modification time relative to PROG1.C, which gives
        // each row a known age. Its content was already written by writeCandidate.
        QFile out(candidate + QStringLiteral("/OUT.DAT"));
        QVERIFY(out.open(QIODevice::ReadWrite));
        const QDateTime programTime = QFileInfo(candidate + QStringLiteral("/PROG1.C")).lastModified();
        QVERIFY(out.setFileTime(programTime.addSecs(ageSeconds), QFileDevice::FileModificationTime));
        out.close();
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate), prog, candidate);
        // The score comes from the rerun alone: a hand-edited or stale file changes the flags,
        // never the 40 marks.
        QCOMPARE(d.score, qint16(40));
        QVERIFY(!d.handedInMissing);
        QCOMPARE(d.handedInDiffers, differs);
        QCOMPARE(d.handedInOlder, older);
        QCOMPARE(d.flagged(), differs || older);
        if (differs) {
            QVERIFY(d.flagText().contains(QStringLiteral("与重新运行的结果不同")));
        }
        if (older) {
            QVERIFY(d.flagText().contains(QStringLiteral("比程序文件旧")));
        }
    }

    // A candidate's source that is no regular file of the candidate's folder is never read or compiled: a link
    // leading out of the folder counts as no program. A handed-in result file that is a FIFO or a link to a device
    // is never read either, so the rerun ends.
    void hostileCandidateFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("source linked out of the folder") << "source";
        QTest::newRow("source larger than 8 MB") << "big source";
        QTest::newRow("source a FIFO") << "fifo source";
        QTest::newRow("OUT.DAT a link to /dev/zero") << "zero";
        QTest::newRow("OUT.DAT a FIFO") << "fifo";
    }
    void hostileCandidateFiles()
    {
        QFETCH(QString, kind);
        const QString out = candidate + QStringLiteral("/OUT.DAT");
        // The three rows whose kind contains "source" are the unreadable-source cases. The other
        // two write a correct PROG1.C and make OUT.DAT a link or a FIFO instead.
        const bool badSource = kind.contains(QStringLiteral("source"));
        if (kind == "source") {
            TestEnv::writeFile(env->root() + QStringLiteral("/elsewhere/PROG1.C"), design(correctBody));
            QVERIFY(QFile::link(env->root() + QStringLiteral("/elsewhere/PROG1.C"),
                                candidate + QStringLiteral("/PROG1.C")));
        } else if (kind == "big source") {
            // Adds 9 MiB of spaces to a correct program, which takes the source past the 8 MB
            // named in the row.
            writeCandidate(QStringLiteral("PROG1.C"), design(correctBody) + QByteArray(9 * 1024 * 1024, ' '));
        } else if (kind == "fifo source") {
            QCOMPARE(::mkfifo(QFile::encodeName(candidate + QStringLiteral("/PROG1.C")).constData(), 0600), 0);
        } else {
            writeCandidate(QStringLiteral("PROG1.C"), design(correctBody));
            if (kind == "zero") {
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), out));
            } else {
                QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
            }
        }
        QElapsedTimer clock;
        clock.start();
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate), prog, candidate);
        // A blocking open of a FIFO, or an endless read of /dev/zero, would run past this 60 s
        // bound.
        QVERIFY2(clock.elapsed() < 60000, "the rerun must not wait on a file");
        if (badSource) {
            // There, but not a program that can be read: said so, not taken for a missing one.
            QCOMPARE(d.score, qint16(0));
            // The reason says the file cannot be read, not the not-found text seen in
            // missingPrograms. found, together with sourceProblem, lets callers tell the two cases
            // apart.
            QVERIFY2(d.reason().contains(QStringLiteral("无法读取程序文件 PROG1.C")), qPrintable(d.reason()));
            QVERIFY(d.program.found);
            QVERIFY(d.program.sourceProblem.has_value());
        } else {
            QCOMPARE(d.score, qint16(40));
            // There, but unreadable: it cannot agree with what the rerun wrote.
            QVERIFY(!d.handedInMissing);
            QVERIFY(d.handedInDiffers);
        }
    }

    void wrongProgramScoresByItsOwnOutput()
    {
        // With inputs 3 9 4 1 5 this body gives sum=22 but max=0. Only the first scoring item
        // passes, so the score is 20 of 40 and only the second entry holds a message.
        writeCandidate(QStringLiteral("PROG1.C"),
                       design("    int i;\n    *sum = 0;\n    *max = 0;\n    for (i = 0; i < n; i++) *sum += a[i];\n"));
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate), prog, candidate);
        QCOMPARE(d.score, qint16(20));
        QCOMPARE(d.errors, QStringList({QString(), QStringLiteral("最大值错误")}));
    }

    // Programs that misbehave score 0 on the rerun with the reason, and leave nothing behind: no process, no
    // run folder, nothing written outside.
    void misbehavingPrograms_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("reasonPart");
        QTest::addColumn<bool>("limitsOnly");
        // Each misbehaving program is tried twice: once with isolation chosen as usual and once
        // forced to limits only. addRow puts the mode in front of the row name.
        for (const bool limitsOnly : {false, true}) {
            const char *kind = limitsOnly ? "limits" : "default";
            QTest::addRow("%s endless loop", kind)
                << QByteArray("    for (;;) ;\n") << QByteArray() << "已被终止" << limitsOnly;
            QTest::addRow("%s fork loop", kind)
                << QByteArray("    for (;;) fork();\n") << QByteArray("#include <unistd.h>") << "进程" << limitsOnly;
            QTest::addRow("%s huge file", kind)
                << QByteArray("    FILE *f = fopen(\"BIG.DAT\", \"w\");\n    for (;;) fputs(\"0123456789\", f);\n")
                << QByteArray() << "写入的文件" << limitsOnly;
            // A chain of folders far deeper than a path may be long: stopped, and removed with the run folder.
            QTest::addRow("%s deep folders", kind)
                << QByteArray("    char d[201];\n    memset(d, 'd', 200);\n    d[200] = 0;\n"
                              "    for (;;) { if (mkdir(d, 0755) || chdir(d)) break; fclose(fopen(\"F\", \"w\")); }\n")
                << QByteArray("#include <string.h>\n#include <sys/stat.h>\n#include <unistd.h>") << "写入的文件"
                << limitsOnly;
            // Writing through a null pointer makes the program end on a signal instead of exiting.
            QTest::addRow("%s crash", kind)
                << QByteArray("    *(volatile int *)0 = 1;\n") << QByteArray() << "异常终止" << limitsOnly;
            QTest::addRow("%s not compiling", kind)
                << QByteArray("    this is not C;\n") << QByteArray() << "编译失败" << limitsOnly;
        }
    }
    void misbehavingPrograms()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headers);
        QFETCH(QString, reasonPart);
        QFETCH(bool, limitsOnly);
        // Limits-only runs are refused unless unisolatedAllowed is set (see
        // refusedWithoutIsolation), so both follow the same row value.
        platform::sandbox::forceIsolation(limitsOnly ? std::optional(platform::sandbox::Isolation::Limits)
                                                     : std::nullopt);
        writeCandidate(QStringLiteral("PROG1.C"), design(body.constData(), headers.constData()));
        writeCandidate(QStringLiteral("OUT.DAT"), "sum=22\r\nmax=9\r\n");
        grading::runner::Settings s;
        // 1 CPU second, 3 s of wall time and 1 MiB per written file keep every row short.
        s.run.cpuSeconds = 1;
        s.run.wallMs = 3000;
        s.run.fileBytes = 1024 * 1024;
        s.unisolatedAllowed = limitsOnly;
        {
            const grading::runner::DesignRerun d = grading::runner::gradeDesignRerun(
                grading::runner::runDesignProgram(prog, candidate, s), prog, candidate);
            // Isolation is reset before any check, because a failing QVERIFY returns from the slot
            // at once and would leave it forced for later tests. The block also ends d's lifetime
            // before the run folders are counted.
            platform::sandbox::forceIsolation(std::nullopt);
            QVERIFY2(d.reason().contains(reasonPart), qPrintable(d.reason() + d.program.compiled.messages));
            QCOMPARE(d.score, qint16(0));
            // The handed-in file is not compared with a run that never finished.
            QVERIFY(!d.handedInDiffers);
            QVERIFY(!d.handedInMissing);
        }
        // Nothing may outlive the run: there is no run folder left in tmp, and the candidate
        // folder holds exactly the two files written above, listed in name order.
        QCOMPARE(leftRunFolders(), QStringList());
        QCOMPARE(QDir(candidate).entryList(QDir::Files),
                 QStringList({QStringLiteral("OUT.DAT"), QStringLiteral("PROG1.C")}));
    }

    // Without working bubblewrap no program runs unless unisolated runs are allowed.
    void refusedWithoutIsolation()
    {
        // Limits only is forced with default Settings, which this test expects not to allow
        // unisolated runs.
        platform::sandbox::forceIsolation(platform::sandbox::Isolation::Limits);
        writeCandidate(QStringLiteral("PROG1.C"), design(correctBody));
        {
            const grading::runner::DesignRerun d =
                grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate), prog, candidate);
            platform::sandbox::forceIsolation(std::nullopt);
            QCOMPARE(d.score, qint16(0));
            QVERIFY2(d.reason().contains(QStringLiteral("bubblewrap")), qPrintable(d.reason()));
            QVERIFY(!d.program.unisolated());
        }
        QCOMPARE(leftRunFolders(), QStringList());
    }

    void writingOutsideIsRefused_data()
    {
        QTest::addColumn<bool>("limitsOnly");
        QTest::newRow("default") << false;
        QTest::newRow("limits") << true;
    }
    void writingOutsideIsRefused()
    {
        QFETCH(bool, limitsOnly);
        platform::sandbox::forceIsolation(limitsOnly ? std::optional(platform::sandbox::Isolation::Limits)
                                                     : std::nullopt);
        const QString target = candidate + QStringLiteral("/ESCAPE.DAT");
        // One write goes by absolute path into the candidate folder and one climbs out of the run
        // folder by a relative path. Both fopen results are checked for null, so after the
        // refusals the program goes on to do the real work.
        const QByteArray body = "    FILE *f = fopen(\"" + target.toUtf8() +
                                "\", \"w\");\n"
                                "    FILE *g = fopen(\"../ESCAPE.DAT\", \"w\");\n"
                                "    if (f) fclose(f);\n    if (g) fclose(g);\n" +
                                QByteArray(correctBody);
        writeCandidate(QStringLiteral("PROG1.C"), design(body.constData()));
        grading::runner::Settings s;
        s.unisolatedAllowed = limitsOnly;
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate, s), prog, candidate);
        platform::sandbox::forceIsolation(std::nullopt);
        // The program ran on without the refused files and still earned its marks.
        QCOMPARE(d.program.unisolated(), limitsOnly);
        QCOMPARE(d.program.notes().contains(QStringLiteral("未经隔离")), limitsOnly);
        QCOMPARE(d.score, qint16(40));
        // The refused paths are recorded as the program passed them, in the order it tried them.
        QCOMPARE(d.program.refusedWrites, QStringList({target, QStringLiteral("../ESCAPE.DAT")}));
        QVERIFY2(d.program.notes().contains(QStringLiteral("已被拒绝")), qPrintable(d.program.notes()));
        QVERIFY(!QFile::exists(target));
        // The refusals show in refusedWrites and notes(); they are not kept among the written
        // files.
        QVERIFY(!d.program.written.contains(QStringLiteral(".refused")));
    }

    void c89Warnings()
    {
        // A // comment and a long long variable are both outside C89, which gives at least two
        // warnings. The program is still correct and scores 40.
        writeCandidate(QStringLiteral("PROG1.C"), design("    // sums up\n    int i; *sum = 0; *max = a[0];\n"
                                                         "    for (i = 0; i < n; i++) { *sum += a[i]; if (a[i] > *max) "
                                                         "*max = a[i]; }\n    long long unused = 0; (void)unused;\n"));
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate), prog, candidate);
        QCOMPARE(d.score, qint16(40));
        const QStringList w = d.program.compiled.c89Warnings;
        QVERIFY2(w.size() >= 2, qPrintable(w.join(QLatin1Char('\n'))));
        // Warnings name the file as the candidate saved it, PROG1.C, not by its path in the run
        // folder.
        QVERIFY(w[0].startsWith(QStringLiteral("PROG1.C:")));
        QVERIFY(w.join(QLatin1Char('\n')).contains(QStringLiteral("C++ style comments")));
        QVERIFY(d.program.notes().contains(QStringLiteral("C89")));
        // The program as handed out, with its blanks, does not compile: the rerun says so.
        writeCandidate(QStringLiteral("PROG1.C"), testsupport::digitSumProgram("___1___"));
        const grading::runner::ProgramRun bad = grading::runner::runDesignProgram(prog, candidate);
        QVERIFY(!bad.compiled.ok);
        QVERIFY(bad.compiled.messages.contains(QStringLiteral("error")));
        QCOMPARE(bad.reason(), QStringLiteral("编译失败"));
    }

    void behaviour_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("verdict");
        // Runs made: a program that behaves like the reference runs once, one that does not (and ends or crashes)
        // three times; one stopped at the time limit, or not compiled, once.
        QTest::addColumn<int>("runs");
        // "while (n != 0)" differs from the scoring key's text but behaves like the reference on
        // this input, so the check calls it the same. The next row, with another spelling of the
        // same test, does too.
        QTest::newRow("rejected by the key, same behaviour")
            << QByteArray("    while (n != 0)") << static_cast<int>(BehaviourCheck::Verdict::Same) << 1;
        QTest::newRow("other spelling, same behaviour")
            << QByteArray("    while (0 < n)") << static_cast<int>(BehaviourCheck::Verdict::Same) << 1;
        QTest::newRow("wrong") << QByteArray("    while (n > 10)")
                               << static_cast<int>(BehaviourCheck::Verdict::Different) << 3;
        // n % 1 is always 0, so the condition reads through a null pointer and the program
        // crashes. Like a wrong result, a crash is run three times.
        QTest::newRow("crash") << QByteArray("    while (n > 0 && *(volatile int *)(n % 1) == 0)")
                               << static_cast<int>(BehaviourCheck::Verdict::Failed) << 3;
        // This one is stopped at the time limit, so it is not run again.
        QTest::newRow("endless") << QByteArray("    while (n >= 0)")
                                 << static_cast<int>(BehaviourCheck::Verdict::Failed) << 1;
        // The blank left as handed out does not compile, so there is nothing to run again.
        QTest::newRow("blank left") << QByteArray("___1___") << static_cast<int>(BehaviourCheck::Verdict::Failed) << 1;
    }
    void behaviour()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, verdict);
        QFETCH(int, runs);
        // The reference is compiled and run with the question's inputs, none here. It must reach
        // its end before any comparison with it means anything.
        const grading::runner::ProgramRun reference = grading::runner::compileAndRun(blank.reference, blank.inputs);
        QVERIFY(reference.ranToEnd());
        QCOMPARE(reference.run->standardOutput, QByteArray("Sum of digits: 30\n"));
        writeCandidate(QStringLiteral("BLANK1.C"), testsupport::digitSumProgram(line.constData()));
        grading::runner::Settings s;
        // Short limits bound the endless row to about one CPU second per run.
        s.run.cpuSeconds = 1;
        s.run.wallMs = 3000;
        const BehaviourCheck c = grading::runner::checkBehaviour(blank, reference, candidate, s);
        // Verdicts are compared by name, so a failure prints readable names rather than enum
        // integers.
        QCOMPARE(grading::runner::verdictName(c.verdict),
                 grading::runner::verdictName(static_cast<BehaviourCheck::Verdict>(verdict)));
        QCOMPARE(c.runs.count, runs);
        // None of these programs changes between runs, so the repeated runs must agree.
        QVERIFY(!c.runs.disagree());
        if (c.verdict == BehaviourCheck::Verdict::Same) {
            QCOMPARE(c.text(), QStringLiteral("程序运行结果与参考答案一致"));
        } else {
            QVERIFY(c.text() != QStringLiteral("程序运行结果与参考答案一致"));
        }
    }

    // A program whose result changes from run to run (here it prints the clock) is reported as such, with what
    // each run gave, instead of one verdict that the next rerun may change.
    void runsThatDisagree()
    {
        // tv_nsec differs from call to call, so each run prints another line and no run matches
        // the reference or another run.
        writeCandidate(QStringLiteral("BLANK1.C"),
                       "#include <stdio.h>\n#include <time.h>\nint main(void)\n{\n    struct timespec t;\n"
                       "    clock_gettime(CLOCK_REALTIME, &t);\n"
                       "    printf(\"Sum of digits: %ld\\n\", (long)t.tv_nsec);\n    return 0;\n}\n");
        const grading::runner::ProgramRun reference = grading::runner::compileAndRun(blank.reference, blank.inputs);
        const BehaviourCheck c = grading::runner::checkBehaviour(blank, reference, candidate);
        QCOMPARE(grading::runner::verdictName(c.verdict), QStringLiteral("runs-disagree"));
        QCOMPARE(c.runs.count, 3);
        // Run 1 is compared with the reference only. Runs 2 and 3 are also compared with run 1,
        // and the bracketed note records that they differ from it too.
        QCOMPARE(c.text(), QStringLiteral("程序多次运行结果不一致：第1次：运行结束，结果与参考答案不一致；"
                                          "第2次：运行结束，结果与参考答案不一致（与第1次的结果也不同）；"
                                          "第3次：运行结束，结果与参考答案不一致（与第1次的结果也不同）"));
    }

    // The design program is run again only when it did not write the reference answer's result file; runs that
    // disagree are flagged.
    void designRunsThatDisagree_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("disagree");
        QTest::newRow("correct") << QByteArray(correctBody) << 1 << false;
        // A wrong but steady body is still run three times; all three runs are alike, so there is
        // no disagreement.
        QTest::newRow("wrong every time") << QByteArray("    *sum = 1;\n    *max = 2;\n") << 3 << false;
        // sum is the nanoseconds modulo 1000000, which changes from run to run, while max is a
        // steady 9.
        QTest::newRow("result depends on the clock")
            << QByteArray("    struct timespec t;\n    clock_gettime(CLOCK_REALTIME, &t);\n"
                          "    *sum = (int)(t.tv_nsec % 1000000);\n    *max = 9;\n")
            << 3 << true;
    }
    void designRunsThatDisagree()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, runs);
        QFETCH(bool, disagree);
        // Every row gets <time.h> so that the clock row compiles; the other bodies do not use it.
        writeCandidate(QStringLiteral("PROG1.C"), design(body.constData(), "#include <time.h>"));
        const grading::runner::ProgramRun reference = grading::runner::compileAndRun(prog.reference, prog.inputs);
        QVERIFY(reference.ranToEnd());
        const grading::runner::ProgramRun first = grading::runner::runDesignProgram(prog, candidate);
        QVERIFY2(first.ranToEnd(), qPrintable(first.reason() + first.compiled.messages));
        grading::runner::DesignRerun d = grading::runner::gradeDesignRerun(first, prog, candidate);
        // The repeats come from repeatDesignProgram, given the first run and the reference, and
        // are stored in d.runs so that flagText can report them.
        d.runs = grading::runner::repeatDesignProgram(first, reference, prog, candidate);
        QCOMPARE(d.runs.count, runs);
        QCOMPARE(d.runs.disagree(), disagree);
        // The text describes run 1 as ending with a result file that differs from the reference
        // answer's.
        QCOMPARE(d.flagText().contains(
                     QStringLiteral("程序多次运行结果不一致：第1次：运行结束，结果文件与参考答案的不同；")),
                 disagree);
    }

    // At a point marked as depending on 16-bit int, only a refused line that runs like the reference answer here
    // is left to 16-bit int; anything else is reported as it ran.
    void int16PointVerdicts_data()
    {
        QTest::addColumn<QByteArray>("program"); // the candidate's BLANK1.C; none when empty
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("text");
        // "while (n != 0)" is the refused line given below and behaves like the reference here.
        // Only in this row is the verdict left to 16-bit int.
        QTest::newRow("runs like the reference")
            << testsupport::digitSumProgram("    while (n != 0)") << QStringLiteral("int16")
            << QStringLiteral("未得分的答案行取决于16位int，本机运行无法判断");
        QTest::newRow("wrong on any machine")
            << testsupport::digitSumProgram("    while (n > 10)") << QStringLiteral("different")
            << QStringLiteral("程序运行结果与参考答案不一致");
        QTest::newRow("does not compile") << testsupport::digitSumProgram("    while (n > 0")
                                          << QStringLiteral("failed") << QStringLiteral("程序未能正常运行：编译失败");
        QTest::newRow("pointer mistake") << testsupport::digitSumProgram("    while (n > 0 && *(int *)(n % 1) == 0)")
                                         << QStringLiteral("failed")
                                         << QStringLiteral("程序未能正常运行：程序异常终止");
        // An empty program means no file is written, so the candidate folder has no BLANK1.C.
        QTest::newRow("no program") << QByteArray() << QStringLiteral("no-program")
                                    << QStringLiteral("考生文件夹中没有程序文件 BLANK1.C");
    }
    void int16PointVerdicts()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, verdict);
        QFETCH(QString, text);
        if (!program.isEmpty()) {
            writeCandidate(QStringLiteral("BLANK1.C"), program);
        }
        grading::runner::QuestionFiles question = blank;
        // Marks the question's one answer point as depending on 16-bit int; blank itself stays as
        // init built it.
        question.int16Points = {true};
        const grading::runner::ProgramRun reference = grading::runner::compileAndRun(blank.reference, blank.inputs);
        grading::runner::AcceptedRuns accepted;
        // The same answers go with every row: the one point not accepted, with "    while (n !=
        // 0)" as its line. Only the program in the candidate folder changes from row to row.
        const std::optional<BehaviourCheck> c = grading::runner::checkLineQuestion(
            question, reference, candidate,
            grading::runner::LineAnswers{{false}, {QStringLiteral("    while (n != 0)")}}, accepted);
        QVERIFY(c);
        QCOMPARE(grading::runner::verdictName(c->verdict), verdict);
        // startsWith is used because the text may go on after its fixed opening.
        QVERIFY2(c->text().startsWith(text), qPrintable(c->text()));
    }

    // Printing past the output limit does not fail a program when the run drops what is past it (as the rerun
    // does): a correct design program with many debug prints still earns its marks, and the cut is flagged. One
    // that prints without end is still ended by its time limit, its kept output bounded.
    void outputPastTheLimit_data()
    {
        QTest::addColumn<QByteArray>("prints");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("ending");
        // 50000 lines of "debug N\n" come to 588890 bytes (7 per line plus 238890 digits), well
        // past the 262144 kept, yet the program ends and keeps its 40 marks.
        QTest::newRow("debug prints") << QByteArray("for (i = 0; i < 50000; i++) printf(\"debug %d\\n\", i);") << 40
                                      << QStringLiteral("exited");
        // fun never returns, so NONO never gets to print the sums. The endless printing is stopped
        // at the 1 CPU second, and the score is 0.
        QTest::newRow("endless") << QByteArray("for (;;) printf(\"debug\\n\");") << 0 << QStringLiteral("cpu-time");
    }
    void outputPastTheLimit()
    {
        QFETCH(QByteArray, prints);
        QFETCH(int, score);
        QFETCH(QString, ending);
        // The prints follow correctBody inside fun and reuse its i once sum and max are already
        // set.
        writeCandidate(QStringLiteral("PROG1.C"), design((QByteArray(correctBody) + "    " + prints).constData()));
        grading::runner::Settings s;
        s.run.cpuSeconds = 1;
        s.run.wallMs = 4000;
        s.run.dropOutputPastLimit = true;
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate, s), prog, candidate);
        QVERIFY(d.program.run);
        if (d.program.run->ending !=
            platform::sandbox::Ending::WallTime) { // a busy machine may reach the wall limit first
            QCOMPARE(platform::sandbox::endingName(d.program.run->ending), ending);
        }
        QCOMPARE(d.score, qint16(score));
        // In both rows exactly s.run.outputBytes of standard output is kept, and the flag names a
        // 262144-byte limit.
        QCOMPARE(d.program.run->standardOutput.size(), s.run.outputBytes);
        QVERIFY(d.outputCut);
        QVERIFY2(d.flagText().contains(QStringLiteral("输出超过 262144 字节")), qPrintable(d.flagText()));
        QVERIFY(d.program.notes().contains(QStringLiteral("未保存")));
    }

    void behaviourComparesWrittenFiles()
    {
        // Same standard output, different file: not the same behaviour.
        const QByteArray writer = "#include <stdio.h>\nint main(void) { FILE *f = fopen(\"R.TXT\", \"w\");\n"
                                  "fprintf(f, \"%d\\n\", VALUE); fclose(f); puts(\"ok\"); return 0; }\n";
        // a and c are the same program writing 1, and b writes 2. All three print "ok", so only
        // R.TXT can tell b apart.
        TestEnv::writeFile(env->root() + QStringLiteral("/a/W.C"), QByteArray(writer).replace("VALUE", "1"));
        TestEnv::writeFile(env->root() + QStringLiteral("/b/W.C"), QByteArray(writer).replace("VALUE", "2"));
        TestEnv::writeFile(env->root() + QStringLiteral("/c/W.C"), QByteArray(writer).replace("VALUE", "1"));
        const grading::runner::ProgramRun a =
            grading::runner::compileAndRun(env->root() + QStringLiteral("/a/W.C"), {});
        const grading::runner::ProgramRun b =
            grading::runner::compileAndRun(env->root() + QStringLiteral("/b/W.C"), {});
        const grading::runner::ProgramRun c =
            grading::runner::compileAndRun(env->root() + QStringLiteral("/c/W.C"), {});
        // written is keyed by file name and holds the bytes the run wrote, here "1\n".
        QCOMPARE(a.written.value(QStringLiteral("R.TXT")), QByteArray("1\n"));
        QVERIFY(!grading::runner::sameBehaviour(a, b));
        QVERIFY(grading::runner::sameBehaviour(a, c));
    }

    void missingPrograms()
    {
        // The candidate folder is still empty, so neither question has a program. The design rerun
        // scores 0 with the not-found reason, and the behaviour check gives NoProgram and names
        // BLANK1.C.
        const grading::runner::DesignRerun d =
            grading::runner::gradeDesignRerun(grading::runner::runDesignProgram(prog, candidate), prog, candidate);
        QCOMPARE(d.score, qint16(0));
        QVERIFY(d.reason().contains(QStringLiteral("找不到程序文件 PROG1.C")));
        const grading::runner::ProgramRun reference = grading::runner::compileAndRun(blank.reference, blank.inputs);
        const BehaviourCheck c = grading::runner::checkBehaviour(blank, reference, candidate);
        QCOMPARE(c.verdict, BehaviourCheck::Verdict::NoProgram);
        QVERIFY(c.text().contains(QStringLiteral("BLANK1.C")));
    }

    void conioProgramsRun()
    {
        // clrscr and getch are conio.h calls. For the verdict to be same, the program must compile
        // with them and run to its end, printing the reference's line.
        writeCandidate(QStringLiteral("BLANK1.C"),
                       "#include <stdio.h>\n#include <conio.h>\nint main(void) { clrscr(); printf(\"Sum of digits: "
                       "30\\n\"); getch(); return 0; }\n");
        const grading::runner::ProgramRun reference = grading::runner::compileAndRun(blank.reference, blank.inputs);
        const BehaviourCheck c = grading::runner::checkBehaviour(blank, reference, candidate);
        QCOMPARE(grading::runner::verdictName(c.verdict), QStringLiteral("same"));
    }
};

QTEST_GUILESS_MAIN(RunnerTest)
#include "tst_runner.moc"
