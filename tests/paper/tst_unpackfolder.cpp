// The unpack folder holds a drawn paper's reference answers, scoring points and explanations in plain text. After
// each way of leaving an exam and when the program ends or starts again, none of them is readable anywhere in the
// user's folders; while the paper is in use, grading, the reference answers and resuming work as before.
#include "Checks.h"
#include "DrawPrompts.h"
#include "TestEnv.h"

#include "grading/HandIn.h"
#include "grading/TcScoreClss.h"
#include "paper/BankPacker.h"
#include "paper/Login.h"
#include "paper/PaperDraw.h"
#include "paper/QuestionSet.h"
#include "paper/UnpackFolder.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "review/BackToDesk.h"
#include "review/LeaveResults.h"
#include "review/ReferenceAnswers.h"
#include "review/Results.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Questions.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

using namespace zelt;
using testsupport::promptsThroughDialogs;

namespace
{

const QString kExaminee = QStringLiteral("C:\\WEXAM\\24010001");
const QString kScoreQuestion = QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)");

// Set 4: one fill-in, one correction and one design question, each with its answer, scoring points and
// explanation. No hand-out file equals an answer file.
void packSet4(const TestEnv &env)
{
    const QString src = env.root() + QStringLiteral("/bank/TC004");
    const QList<std::pair<QString, QString>> files{
        {QStringLiteral("Resource/download.ini"),
         QStringLiteral("[blank]\ntm=blank\\tm.txt/\ntwj=blank\\BLANK1.C/\nda=blank\\da\\BLANK1.C/\n"
                        "dfd=blank\\dfd.txt/\npx=blank\\px.txt/\n"
                        "[modi]\ntm=modi\\tm.txt/\ntwj=modi\\MODI1.C/\nda=modi\\da\\MODI1.C/\n"
                        "dfd=modi\\dfd.txt/\npx=modi\\px.txt/\n"
                        "[prog]\ntm=prog\\tm.txt/\ntwj=prog\\PROG1.C/\nda=prog\\da\\PROG1.C*prog\\da\\OUT.DAT/\n"
                        "dfd=prog\\dfd.txt/\npx=prog\\px.txt/\n")},
        {QStringLiteral("blank/tm.txt"), QStringLiteral("程序填空：求平方。")},
        {QStringLiteral("blank/px.txt"), QStringLiteral("评析：返回x乘x。")},
        {QStringLiteral("blank/BLANK1.C"), QStringLiteral("int sq(int x)\n{\n/**********found**********/\n"
                                                          "    return ___1___;\n}\n")},
        {QStringLiteral("blank/da/BLANK1.C"), QStringLiteral("int sq(int x)\n{\n/**********found**********/\n"
                                                             "    return x * x;\n}\n")},
        {QStringLiteral("blank/dfd.txt"), QStringLiteral("2@@@BLANK1.C@@@30@@@found@@@returnx*x;@@@第1处填空错误")},
        {QStringLiteral("modi/tm.txt"), QStringLiteral("程序修改：改正求和。")},
        {QStringLiteral("modi/px.txt"), QStringLiteral("评析：应为加号。")},
        {QStringLiteral("modi/MODI1.C"), QStringLiteral("int add(int a, int b)\n{\n/**********found**********/\n"
                                                        "    return a - b;\n}\n")},
        {QStringLiteral("modi/da/MODI1.C"), QStringLiteral("int add(int a, int b)\n{\n/**********found**********/\n"
                                                           "    return a + b;\n}\n")},
        {QStringLiteral("modi/dfd.txt"), QStringLiteral("2@@@MODI1.C@@@30@@@found@@@returna+b;@@@第1处修改错误")},
        {QStringLiteral("prog/tm.txt"), QStringLiteral("程序设计：把42写入OUT.DAT。")},
        {QStringLiteral("prog/px.txt"), QStringLiteral("评析：用fprintf写出答案四十二。")},
        {QStringLiteral("prog/PROG1.C"), QStringLiteral("void fun(void)\n{\n}\n")},
        {QStringLiteral("prog/da/PROG1.C"), QStringLiteral("void fun(void)\n{\n    /* 参考程序：写出42 */\n}\n")},
        {QStringLiteral("prog/da/OUT.DAT"), QStringLiteral("answer=42\r\n")},
        {QStringLiteral("prog/dfd.txt"), QStringLiteral("OUT.DAT@@@40@@@answer=42@@@结果不正确")},
    };
    for (const auto &[name, text] : files) {
        TestEnv::writeFile(src + QLatin1Char('/') + name, text.toUtf8());
    }
    QDir().mkpath(env.appDir() + QStringLiteral("/Resource"));
    VERIFY_SUCCEEDS(paper::bank::packBank(src, env.appDir() + QStringLiteral("/Resource/TC004.zip")));
}

// The paths the program uses at start and after the splash window's login.
void setPaths(startup::ExamState &state, const TestEnv &env)
{
    state.ResTempFolder = env.appDir() + QStringLiteral("\\Resource\\TEMP\\");
    state.Edition = startup::fixed::releaseEdition();
    paper::setResourcePaths(state);
    if (!startup::FolderExists(platform::fixed::wexam())) {
        startup::CreateFolder(platform::fixed::wexam());
    }
}

// Draws set 4 by its number, as the notice window does.
void drawSet4(startup::ExamState &state, TestEnv &env)
{
    env.dialogs().queueInput(QStringLiteral("4"));
    const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs());
    QCOMPARE(out.kind, paper::DrawOutcome::Opened);
}

QString unpackHost(const TestEnv &env)
{
    return env.appDir() + QStringLiteral("/Resource/TEMP");
}

// What must not stay readable: the bytes of every answer, scoring-point and explanation file of the drawn paper,
// as they lie in the unpack folder.
QMap<QString, QByteArray> secretsOfPaper(const startup::ExamState &state)
{
    QMap<QString, QByteArray> secrets;
    for (const startup::QuestionInfo &q : startup::questions()) {
        const std::shared_ptr<paper::ClsSet> set = state.*(q.set);
        if (!set) {
            return {};
        }
        QStringList files = set->TestDA();
        files << set->TestDFD() << set->TestPX();
        for (const QString &file : files) {
            const QByteArray bytes = TestEnv::readFile(file);
            if (!bytes.isEmpty()) {
                secrets.insert(file, bytes);
            }
        }
    }
    return secrets;
}

// The files below the user's folders (application folder and drive root) that hold one of the secrets.
QStringList filesHoldingSecrets(const TestEnv &env, const QMap<QString, QByteArray> &secrets)
{
    QStringList found;
    for (const QString &root : {env.appDir(), env.drives()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray content = TestEnv::readFile(path);
            for (auto s = secrets.begin(); s != secrets.end(); ++s) {
                if (content.contains(s.value())) {
                    found << QDir(env.root()).relativeFilePath(path) + QStringLiteral(" holds ") + s.key();
                }
            }
        }
    }
    return found;
}

} // namespace

class UnpackFolderTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void nothingReadableAfterLeaving_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("login cancelled") << "login cancel";
        QTest::newRow("login cancelled, test edition") << "login cancel, test edition";
        QTest::newRow("hand-in without a score") << "hand-in without score";
        QTest::newRow("results window left") << "results exit";
        QTest::newRow("program ended") << "program end";
    }

    void nothingReadableAfterLeaving()
    {
        QFETCH(QString, way);
        TestEnv env;
        startup::ExamState state;
        packSet4(env);
        setPaths(state, env);
        drawSet4(state, env);
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), "int sq(int x) { return x + x; }\r\n");

        // While the paper is in use its answers are in the unpack folder, where the search finds them.
        const QMap<QString, QByteArray> secrets = secretsOfPaper(state);
        QCOMPARE(secrets.size(), 10); // four answer files, three scoring files, three explanations
        QCOMPARE(filesHoldingSecrets(env, secrets).size(), secrets.size());

        if (way == QLatin1String("login cancel")) {
            QCOMPARE(paper::loginCancel(state).outcome, paper::LoginCancelOutcome::Left);
        } else if (way == QLatin1String("login cancel, test edition")) {
            state.Edition = startup::fixed::testEdition();
            QCOMPARE(paper::loginCancel(state).outcome, paper::LoginCancelOutcome::Kept);
            QVERIFY(startup::FolderExists(kExaminee)); // the exam itself stays as it is
        } else if (way == QLatin1String("hand-in without score")) {
            const desk::HandInResult r = grading::HandIn(state, QStringLiteral("00:41:00"), [] { return false; });
            QCOMPARE(r.outcome, desk::HandInOutcome::Left);
            QVERIFY(r.examineeFolderRemoved);
        } else if (way == QLatin1String("results exit")) {
            QCOMPARE(grading::HandIn(state, QStringLiteral("00:41:00"), [] { return true; }).outcome,
                     desk::HandInOutcome::Graded);
            review::LeaveResults(state);
        } else {
            QVERIFY(paper::RemoveUnpackedPaper(state));
        }
        QVERIFY2(!QFileInfo::exists(unpackHost(env)), qPrintable(unpackHost(env)));
        const QStringList left = filesHoldingSecrets(env, secrets);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        // The saved exam is still there to be resumed.
        QVERIFY(startup::FileExists(platform::paths::join(platform::paths::appDir(), QStringLiteral("MyNumberT"))) ||
                way == QLatin1String("program end") || way == QLatin1String("login cancel, test edition"));
    }

    // Until the results window is left, the paper's files serve the results, the reference answers and a second
    // hand-in; a resumed paper is unpacked again and graded against the candidate's work.
    void paperServesUntilLeftAndAgainWhenResumed()
    {
        TestEnv env;
        startup::ExamState state;
        packSet4(env);
        setPaths(state, env);
        drawSet4(state, env);
        state.HasOldPaper = true;
        TestEnv::writeFile(kExaminee + QStringLiteral("\\MODI1.C"),
                           "int add(int a, int b)\r\n{\r\n/**********found**********/\r\n    return a + b;\r\n}\r\n");

        const grading::GradedHandIn graded = grading::HandIn(state, QStringLiteral("00:50:00"), [] { return true; });
        QCOMPARE(graded.outcome, desk::HandInOutcome::Graded);
        QCOMPARE(graded.paper.records[1]->PrsScore(), 30);
        review::ResultsPages pages(graded.paper.records);
        QCOMPARE(pages.Open().questionText, QStringLiteral("程序填空：求平方。"));
        QCOMPARE(review::BuildAnswers(state), review::AnswersOutcome::Copied);
        QCOMPARE(TestEnv::readFile(review::AnswerFolder() + QStringLiteral("\\OUT.DAT")), QByteArray("answer=42\r\n"));

        // Back to the exam and a second hand-in: the paper is still unpacked.
        review::GoBack(state);
        QVERIFY(QFileInfo::exists(unpackHost(env)));
        QCOMPARE(grading::HandIn(state, QStringLiteral("00:45:00"), [] { return true; }).outcome,
                 desk::HandInOutcome::Graded);
        review::LeaveResults(state);
        QVERIFY(!QFileInfo::exists(unpackHost(env)));

        // Resumed at the next login: unpacked again, and the candidate's own copy is graded.
        QCOMPARE(
            paper::loginOK(state, QStringLiteral("24010001"), QStringLiteral("考生"), startup::resumeKeyword()).kind,
            paper::LoginOutcome::Opened);
        const paper::DrawOutcome resumed = paper::drawPaper(state, paper::DrawMode::Random, promptsThroughDialogs());
        QCOMPARE(resumed.kind, paper::DrawOutcome::Opened);
        QVERIFY(resumed.resumed);
        QVERIFY(QFileInfo::exists(unpackHost(env) + QStringLiteral("/modi/da/MODI1.C")));
        const grading::GradedPaper again = grading::GradePaper(state);
        QVERIFY(again.complete());
        QCOMPARE(again.records[1]->PrsScore(), 30);
        QCOMPARE(again.records[0]->PrsScore(), 0);
    }

    // Something else in the unpack folder's place: a link is removed itself, never what it leads to.
    void linkInPlaceOfTheFolder()
    {
        TestEnv env;
        startup::ExamState state;
        setPaths(state, env);
        const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
        TestEnv::writeFile(elsewhere + QStringLiteral("/keep.txt"), "kept");
        QDir().mkpath(env.appDir() + QStringLiteral("/Resource"));
        QVERIFY(QFile::link(elsewhere, unpackHost(env)));
        QVERIFY(paper::RemoveUnpackedPaper(state));
        QVERIFY(!QFileInfo(unpackHost(env)).isSymLink());
        QCOMPARE(TestEnv::readFile(elsewhere + QStringLiteral("/keep.txt")), QByteArray("kept"));
    }

    // A run that did not end (killed during an exam) left its paper unpacked: the next start removes it before
    // any window opens.
    void startRemovesWhatACrashLeft()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(unpackHost(env) + QStringLiteral("/blank/da/BLANK1.C"), "return x * x;");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess zelt;
        zelt.setProcessEnvironment(e);
        zelt.start(QStringLiteral(ZELT_PROGRAM), {});
        QVERIFY(zelt.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(unpackHost(env)), 60000);
        zelt.kill();
        QVERIFY(zelt.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(UnpackFolderTest)
#include "tst_unpackfolder.moc"
