#include "TestEnv.h"

#include "../desk/DeskFixture.h"

#include "app/ExamSession.h"
#include "desk/widgets/ExamDesk.h"
#include "history/HistoryStore.h"
#include "platform/Dialogs.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Public.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace zelt;
using namespace zelt::history;

namespace
{

const QString kScoreQuestion = QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)");

// The session with the results window stood in for.
class CountingSession : public app::ExamSession
{
  public:
    int resultsOpened = 0;
    void showResults() override { ++resultsOpened; }
};

QStringList shownTexts(const platform::ScriptedDialogs &d)
{
    QStringList texts;
    for (const auto &s : d.shown) {
        texts << s.text;
    }
    return texts;
}

QString describe(const PointRecord &p)
{
    return QStringLiteral("%1.%2 %3 %4 [%5] [%6] [%7]")
        .arg(p.question)
        .arg(p.point)
        .arg(p.marks)
        .arg(p.earned ? QStringLiteral("earned") : QStringLiteral("missed"), p.error, p.answer, p.key);
}

} // namespace

// Every graded hand-in of the exam session is kept in the user's history; the history never stands in the way of
// the results.
class ExamHistoryTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<CountingSession> session;
    /// The exam of the session.
    startup::ExamState &state() const { return session->state(); }

    // A graded hand-in of the fixture paper with the clock at time, through the session's hand-in service.
    void handIn(const QString &time)
    {
        state().ExamClock->SetReloadTime(time);
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        const desk::HandInResult result = session->handIn();
        QCOMPARE(result.outcome, desk::HandInOutcome::Graded);
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        session = std::make_unique<CountingSession>();
        session->desk().setEditorSupport({});
        deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"));
    }

    void cleanup()
    {
        QVERIFY2(env->dialogs().answers.empty(), "an answer queued for a box that never came");
        session.reset();
        env.reset();
    }

    // Handed in, corrected after 返回 and handed in again: one exam with its first total and its latest hand-in.
    void aPaperHandedInTwiceIsOneExam()
    {
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        handIn(QStringLiteral("00:45:00"));
        // The candidate corrects the two blanks and hands in again later.
        const QString found = QStringLiteral("/**********found**********/\r\n");
        deskfixture::writeGbk(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C"),
                              found + "a=1;\r\n" + found + "b=2;\r\n" + found + "c=3;\r\n");
        handIn(QStringLiteral("00:30:05"));
        QCOMPARE(shownTexts(env->dialogs()), (QStringList{kScoreQuestion, kScoreQuestion}));

        HistoryStore store;
        QVERIFY2(store.open(), qPrintable(store.error()));
        QCOMPARE(store.defaultPath(), env->dataDir() + QStringLiteral("/zelt/history.sqlite"));
        const QList<ExamRecord> exams = store.exams();
        QCOMPARE(exams.size(), 1);
        for (const ExamRecord &e : exams) {
            QCOMPARE(e.ticket, QStringLiteral("2401000123"));
            QCOMPARE(e.name, QStringLiteral("张三"));
            QCOMPARE(e.set, 3);
            QCOMPARE(e.mode, Mode::Exam);
            QVERIFY(e.handedIn > before && e.handedIn <= QDateTime::currentDateTime());
        }
        // The first graded hand-in is the exam's result (what the charts show) ...
        const ExamRecord &e = exams[0];
        QVERIFY(e.paperDrawn.isValid());
        QCOMPARE(e.blank, std::optional<qint16>(10));
        QCOMPARE(e.modi, std::optional<qint16>(30));
        QCOMPARE(e.prog, std::optional<qint16>(40));
        QCOMPARE(e.total, std::optional<qint16>(80));
        QCOMPARE(e.secondsUsed, 15 * 60);
        // ... the second is counted and is the latest, with its points.
        QCOMPARE(e.handIns, 2);
        QCOMPARE(e.latestBlank, std::optional<qint16>(30));
        QCOMPARE(e.latestTotal, std::optional<qint16>(100));
        QVERIFY(e.latestHandedIn >= e.handedIn);

        QStringList latest;
        for (const PointRecord &p : store.points(e.id)) {
            latest << describe(p);
        }
        QCOMPARE(latest, (QStringList{
                             "1.0 10 earned [] [a=1;] [a=1;]",
                             "1.1 10 earned [] [b=2;] [b=2;]",
                             "1.2 10 earned [] [c=3;] [c=3;]",
                             "2.0 30 earned [] [x=0;] [x=0;]",
                             "3.0 40 earned [] [] [sum=15]",
                         }));

        // The two missed blanks are in the notebook, mastered by the second hand-in.
        QStringList notebook;
        for (const NotebookEntry &n : store.notebook()) {
            notebook << QStringLiteral("%1.%2.%3 %4 %5")
                            .arg(n.set)
                            .arg(n.question)
                            .arg(n.point)
                            .arg(n.error, n.mastered ? QStringLiteral("已掌握") : QStringLiteral("未掌握"));
        }
        QCOMPARE(notebook, (QStringList{"3.1.1 第2处填空错误 已掌握", "3.1.2 第3处填空错误 已掌握"}));
    }

    // The same paper handed in again, after 返回 on the results window, after resuming it with "qoj" in the next
    // run or after a crash, is still one exam of the history. A save from before the paper's draw time was kept
    // still resumes; its paper is an exam of its own from then on.
    void aPaperHandedInAgainIsOneExam_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exams");
        QTest::addColumn<int>("lastHandIns"); // of the newest exam
        QTest::newRow("返回") << QStringLiteral("back") << 1 << 3;
        QTest::newRow("qoj") << QStringLiteral("resume") << 1 << 3;
        QTest::newRow("crash") << QStringLiteral("crash") << 1 << 3;
        QTest::newRow("old save") << QStringLiteral("old save") << 2 << 2;
    }

    void aPaperHandedInAgainIsOneExam()
    {
        QFETCH(QString, how);
        QFETCH(int, exams);
        QFETCH(int, lastHandIns);
        handIn(QStringLiteral("00:45:00"));
        if (how != QLatin1String("back")) {
            if (how == QLatin1String("crash")) {
                startup::NoteExamInProgress(state()); // what the desk writes every 15 s; no save follows
            } else {
                QVERIFY(startup::SaveExamState(state())); // the results window's exit
                if (how == QLatin1String("old save")) {
                    QVERIFY(QFile::remove(env->appDir() + QStringLiteral("/PaperDrawn")));
                }
            }
            // The next run resumes the paper.
            session.reset();
            session = std::make_unique<CountingSession>();
            session->desk().setEditorSupport({});
            deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"));
            if (how != QLatin1String("crash")) {
                QVERIFY(QDir(platform::paths::hostPath(platform::fixed::examineeFolder())).removeRecursively());
            }
            startup::RestoreExamState(state());
            QCOMPARE(state().PaperDrawn.isValid(), how != QLatin1String("old save"));
        }
        handIn(QStringLiteral("00:30:05"));
        handIn(QStringLiteral("00:20:00"));

        HistoryStore store;
        QVERIFY2(store.open(), qPrintable(store.error()));
        const QList<ExamRecord> recorded = store.exams();
        QCOMPARE(recorded.size(), exams);
        QCOMPARE(recorded.first().total, std::optional<qint16>(80));
        QCOMPARE(recorded.first().secondsUsed, 15 * 60);
        QCOMPARE(recorded.last().handIns, lastHandIns);
    }

    // A paper drawn anew is another exam, even of the same set.
    void aNewDrawIsAnotherExam()
    {
        state().PaperDrawn = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
        handIn(QStringLiteral("00:45:00"));
        state().PaperDrawn = state().PaperDrawn.addSecs(3600);
        handIn(QStringLiteral("00:30:00"));
        HistoryStore store;
        QVERIFY2(store.open(), qPrintable(store.error()));
        const QList<ExamRecord> exams = store.exams();
        QCOMPARE(exams.size(), 2);
        QCOMPARE(exams[0].paperDrawn, QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC));
        QCOMPARE(exams[1].paperDrawn, QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
    }

    void aHandInWithoutScoreIsNotRecorded()
    {
        state().ExamClock->SetReloadTime(QStringLiteral("00:10:00"));
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        QCOMPARE(session->handIn().outcome, desk::HandInOutcome::Left);
        QVERIFY(!QFileInfo::exists(HistoryStore::defaultPath()));
    }

    // A history that cannot be written is told once per run; every hand-in is still graded.
    void anUnwritableHistoryIsToldOnce()
    {
        QVERIFY(QDir().mkpath(HistoryStore::defaultPath())); // a folder where the database should be
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be recorded in the history")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be recorded in the history")));
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QCOMPARE(session->handIn().outcome, desk::HandInOutcome::Graded);
        handIn(QStringLiteral("00:20:00"));
        const auto &shown = env->dialogs().shown;
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].text, kScoreQuestion);
        QVERIFY2(shown[1].text.startsWith(QStringLiteral("成绩记录无法保存：")) &&
                     shown[1].text.contains(QStringLiteral("不是文件")),
                 qPrintable(shown[1].text));
        QCOMPARE(shown[1].buttons, platform::Dialogs::Buttons::Ok);
        QCOMPARE(shown[2].text, kScoreQuestion);
        QVERIFY(session->gradedPaper().complete());
    }
};

QTEST_MAIN(ExamHistoryTest)
#include "tst_examhistory.moc"
