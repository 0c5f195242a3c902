#include "Checks.h"
#include "TestEnv.h"

#include "grading/HandIn.h"
#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "startup/Globals.h"

#include <QtTest>
#include <functional>

using namespace zelt;

namespace
{

using Setter = std::function<void(TcScoreClss &, const QVariant &)>;

void writeGbk(const QString &path, const QString &text)
{
    TestEnv::writeFile(path, gbk::encode(text));
}

std::shared_ptr<ClsSet> makeSet(const QString &folder, bool withAnswers = true)
{
    auto builder = std::make_shared<BuildSet>();
    builder->setTestTM(folder + QStringLiteral("/tm.txt"));
    builder->setTestDFD(folder + QStringLiteral("/dfd.txt"));
    builder->setTestPX(folder + QStringLiteral("/px.txt"));
    if (withAnswers) {
        builder->setTestDA(QStringList{folder + QStringLiteral("/da.c"), folder + QStringLiteral("/other.c")});
    }
    auto set = std::make_shared<ClsSet>();
    set->BuildSets(builder);
    return set;
}

QString rec(const QStringList &fields)
{
    return fields.join(QStringLiteral("@@@"));
}

} // namespace

class ScoreTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    QString setRoot;

    // A small paper: blank 3 x 10 (containment), modi 3 x 10 (token), prog 2 x 20.
    void writePaper(const QString &examineeFolder)
    {
        writeGbk(setRoot + "/blank/dfd.txt",
                 rec({"2", "BLANK1.C", "10", "found", "while(n>0)", QStringLiteral("第1处填空错误")}) + "###" +
                     rec({"2", "BLANK1.C", "10", "found", "s=s+n%10;$s+=n%10;", QStringLiteral("第2处填空错误")}) +
                     "###" + rec({"2", "BLANK1.C", "10", "found", "returns;", QStringLiteral("第3处填空错误")}));
        writeGbk(setRoot + "/blank/da.c", "/**********found**********/\r\n    while (n > 0)\r\n"
                                          "/**********found**********/\r\n        s = s + n % 10;\r\n"
                                          "/**********found**********/\r\n    return s;\r\n");
        writeGbk(setRoot + "/modi/dfd.txt",
                 rec({"1", "MODI1.C", "10", "found", "for@@j=0;@@j<n;@@j++", QStringLiteral("第1处修改错误")}) + "###" +
                     rec({"1", "MODI1.C", "10", "found", "t=a[j];", QStringLiteral("第2处修改错误")}) + "###" +
                     rec({"1", "MODI1.C", "10", "found", "a[j+1]=t;", QStringLiteral("第3处修改错误")}));
        writeGbk(setRoot + "/modi/da.c", "/***found***/\nfor(j=0; j<n; j++)\n/***found***/\nt=a[j];\n"
                                         "/***found***/\na[j+1]=t;\n");
        writeGbk(setRoot + "/prog/dfd.txt",
                 rec({"out.dat", "20", "sum=15", QStringLiteral("和不正确")}) + "###" +
                     rec({"out.dat", "20", "avg=3$max=5", QStringLiteral("平均值或最大值不正确")}));

        writeGbk(paths::join(examineeFolder, "BLANK1.C"),
                 "/**********found**********/\r\n    while (n >= 0)\r\n/**********found**********/\r\n"
                 "        s += n % 10;\r\n/**********found**********/\r\n    return s;\r\n");
        writeGbk(
            paths::join(examineeFolder, "MODI1.C"),
            "/***found***/\r\n  for (j=0; j<n; j++)\r\n/***found***/\r\nt=a[j];\r\n/***found***/\r\na[j+1]=t;\r\n");
        writeGbk(paths::join(examineeFolder, "out.dat"), "sum=15\r\navg=3 max=4\r\n");

        G().BlankSet = makeSet(setRoot + "/blank");
        G().ModiSet = makeSet(setRoot + "/modi");
        G().ProgSet = makeSet(setRoot + "/prog");
    }

    void checkPaper()
    {
        const auto blank = G().gScoreBlank;
        const auto modi = G().gScoreModi;
        const auto prog = G().gScoreProg;
        QVERIFY(blank && modi && prog);

        QCOMPARE(blank->FullScore(), qint16(100));
        QCOMPARE(blank->PrsFullScore(), qint16(30));
        QCOMPARE(blank->PrsScore(), qint16(20));
        QCOMPARE(blank->PrgNumber(), QStringLiteral("1"));
        QCOMPARE(blank->ErrorStr(), (QStringList{QStringLiteral("第1处填空错误"), "", ""}));
        QCOMPARE(blank->OriError(), (QStringList{"    while (n >= 0)", "        s += n % 10;", "    return s;"}));
        QCOMPARE(blank->PrgDa(), (QStringList{"    while (n > 0)", "        s = s + n % 10;", "    return s;"}));
        QCOMPARE(blank->PrgTm(), setRoot + "/blank/tm.txt");
        QCOMPARE(blank->PrgPx(), setRoot + "/blank/px.txt");

        QCOMPARE(modi->FullScore(), qint16(100));
        QCOMPARE(modi->PrsFullScore(), qint16(30));
        QCOMPARE(modi->PrsScore(), qint16(30));
        QCOMPARE(modi->PrgNumber(), QStringLiteral("2"));
        QCOMPARE(modi->ErrorStr(), (QStringList{"", "", ""}));
        QCOMPARE(modi->OriError(), (QStringList{"  for (j=0; j<n; j++)", "t=a[j];", "a[j+1]=t;"}));
        QCOMPARE(modi->PrgDa(), (QStringList{"for(j=0; j<n; j++)", "t=a[j];", "a[j+1]=t;"}));
        QCOMPARE(modi->PrgTm(), setRoot + "/modi/tm.txt");

        QCOMPARE(prog->FullScore(), qint16(100));
        QCOMPARE(prog->PrsFullScore(), qint16(40));
        QCOMPARE(prog->PrsScore(), qint16(20));
        QCOMPARE(prog->PrgNumber(), QStringLiteral("3"));
        QCOMPARE(prog->ErrorStr(), (QStringList{"", QStringLiteral("平均值或最大值不正确")}));
        // The prog grading leaves question 2's answer lines in place; question 3's record carries them.
        QCOMPARE(prog->OriError(), modi->OriError());
        QCOMPARE(prog->PrgDa(), modi->PrgDa());
        QCOMPARE(prog->PrgPx(), setRoot + "/prog/px.txt");
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        setRoot = env->appDir() + QStringLiteral("/Resource/TEMP");
    }

    void cleanup()
    {
        QVERIFY(env->dialogs().shown.isEmpty());
        env.reset();
    }

    void newRecordIsEmpty()
    {
        const TcScoreClss r;
        QCOMPARE(r.FullScore(), qint16(0));
        QCOMPARE(r.PrsFullScore(), qint16(0));
        QCOMPARE(r.PrsScore(), qint16(0));
        QCOMPARE(r.ErrorStr(), QStringList{});
        QCOMPARE(r.PrgNumber(), QString());
        QCOMPARE(r.PrgDa(), QStringList{});
        QCOMPARE(r.OriError(), QStringList{});
        QCOMPARE(FAILURE_OF(r.PrgTm()), errors::objectNotSet());
        QCOMPARE(FAILURE_OF(r.PrgPx()), errors::objectNotSet());
    }

    void setWithoutBuilderFails()
    {
        TcScoreClss r;
        r.BuildSets(std::make_shared<ClsSet>());
        QCOMPARE(FAILURE_OF(r.PrgTm()), errors::objectNotSet());
        QCOMPARE(FAILURE_OF(r.PrgPx()), errors::objectNotSet());
    }

    void questionFilesAskTheSetEachTime()
    {
        auto builder = std::make_shared<BuildSet>();
        builder->setTestTM("C:\\t\\tm1.txt");
        builder->setTestPX("C:\\t\\px1.txt");
        auto set = std::make_shared<ClsSet>();
        set->BuildSets(builder);
        TcScoreClss r;
        r.BuildSets(set);
        QCOMPARE(r.PrgTm(), QStringLiteral("C:\\t\\tm1.txt"));
        QCOMPARE(r.PrgPx(), QStringLiteral("C:\\t\\px1.txt"));
        auto other = std::make_shared<BuildSet>();
        other->setTestTM("C:\\t\\tm2.txt");
        set->BuildSets(other);
        QCOMPARE(r.PrgTm(), QStringLiteral("C:\\t\\tm2.txt"));
        QCOMPARE(r.PrgPx(), QString());
    }

    void marks_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("failure");
        const QString mismatch = errors::typeMismatch();
        const QString overflow = errors::overflow();
        QTest::newRow("int") << QVariant(30) << 30 << "";
        QTest::newRow("short") << QVariant::fromValue<qint16>(-7) << -7 << "";
        QTest::newRow("max") << QVariant(32767) << 32767 << "";
        QTest::newRow("min") << QVariant(-32768) << -32768 << "";
        QTest::newRow("above max") << QVariant(32768) << 0 << overflow;
        QTest::newRow("below min") << QVariant(-32769) << 0 << overflow;
        QTest::newRow("large unsigned") << QVariant::fromValue<quint64>(40000) << 0 << overflow;
        QTest::newRow("large 64-bit") << QVariant::fromValue<qint64>(1LL << 40) << 0 << overflow;
        QTest::newRow("2.5 to even") << QVariant(2.5) << 2 << "";
        QTest::newRow("3.5 to even") << QVariant(3.5) << 4 << "";
        QTest::newRow("-2.5 to even") << QVariant(-2.5) << -2 << "";
        QTest::newRow("2.6") << QVariant(2.6) << 3 << "";
        QTest::newRow("rounds out of range") << QVariant(32767.5) << 0 << overflow;
        QTest::newRow("rounds into range") << QVariant(-32768.5) << -32768 << "";
        QTest::newRow("true") << QVariant(true) << -1 << "";
        QTest::newRow("text") << QVariant("40") << 40 << "";
        QTest::newRow("text with spaces") << QVariant(" 12 ") << 12 << "";
        QTest::newRow("text fraction") << QVariant("4.5") << 4 << "";
        QTest::newRow("text exponent") << QVariant("1e2") << 100 << "";
        QTest::newRow("text too large") << QVariant("32768") << 0 << overflow;
        QTest::newRow("text huge") << QVariant("1e400") << 0 << overflow;
        QTest::newRow("word") << QVariant("abc") << 0 << mismatch;
        QTest::newRow("empty text") << QVariant("") << 0 << mismatch;
        QTest::newRow("text with word") << QVariant("12abc") << 0 << mismatch;
        QTest::newRow("infinity word") << QVariant("inf") << 0 << mismatch;
        QTest::newRow("list") << QVariant(QStringList{"1"}) << 0 << mismatch;
        QTest::newRow("no value") << QVariant() << 0 << mismatch;
    }

    void marks()
    {
        QFETCH(QVariant, value);
        QFETCH(int, result);
        QFETCH(QString, failure);
        const QList<std::pair<Setter, std::function<qint16(const TcScoreClss &)>>> properties{
            {[](TcScoreClss &r, const QVariant &v) { r.setFullScore(v); },
             [](const TcScoreClss &r) { return r.FullScore(); }},
            {[](TcScoreClss &r, const QVariant &v) { r.setPrsFullScore(v); },
             [](const TcScoreClss &r) { return r.PrsFullScore(); }},
            {[](TcScoreClss &r, const QVariant &v) { r.setPrsScore(v); },
             [](const TcScoreClss &r) { return r.PrsScore(); }},
        };
        for (const auto &[set, get] : properties) {
            TcScoreClss r;
            set(r, 11);
            QCOMPARE(FAILURE_OF(set(r, value)), failure);
            // A rejected value leaves the property unchanged.
            QCOMPARE(get(r), qint16(failure.isEmpty() ? result : 11));
        }
    }

    void lists_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("string list") << QVariant(QStringList{"a", "", "b"}) << QStringList{"a", "", "b"} << false;
        QTest::newRow("empty list") << QVariant(QStringList{}) << QStringList{} << false;
        QTest::newRow("variant list of texts") << QVariant(QVariantList{"x", "y"}) << QStringList{"x", "y"} << false;
        QTest::newRow("variant list with a number") << QVariant(QVariantList{"x", 1}) << QStringList{} << true;
        QTest::newRow("text") << QVariant("a") << QStringList{} << true;
        QTest::newRow("number") << QVariant(3) << QStringList{} << true;
        QTest::newRow("no value") << QVariant() << QStringList{} << true;
    }

    void lists()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, result);
        QFETCH(bool, rejected);
        const QList<std::pair<Setter, std::function<QStringList(const TcScoreClss &)>>> properties{
            {[](TcScoreClss &r, const QVariant &v) { r.setErrorStr(v); },
             [](const TcScoreClss &r) { return r.ErrorStr(); }},
            {[](TcScoreClss &r, const QVariant &v) { r.setPrgDa(v); }, [](const TcScoreClss &r) { return r.PrgDa(); }},
            {[](TcScoreClss &r, const QVariant &v) { r.setOriError(v); },
             [](const TcScoreClss &r) { return r.OriError(); }},
        };
        const QStringList before{"before"};
        for (const auto &[set, get] : properties) {
            TcScoreClss r;
            set(r, before);
            QCOMPARE(FAILURE_OF(set(r, value)), rejected ? errors::typeMismatch() : QString());
            QCOMPARE(get(r), rejected ? before : result);
        }
    }

    void questionNumber_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("text") << QVariant("3") << "3" << false;
        QTest::newRow("integer") << QVariant(2) << "2" << false;
        QTest::newRow("fraction") << QVariant(2.5) << "2.5" << false;
        QTest::newRow("list") << QVariant(QStringList{"1"}) << "" << true;
    }

    void questionNumber()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, result);
        QFETCH(bool, rejected);
        TcScoreClss r;
        QCOMPARE(FAILURE_OF(r.setPrgNumber(value)), rejected ? errors::typeMismatch() : QString());
        QCOMPARE(r.PrgNumber(), result);
    }

    void listsAreCopies()
    {
        TcScoreClss r;
        QStringList source{"a", "b"};
        r.setErrorStr(source);
        r.setOriError(source);
        r.setPrgDa(source);
        source[0] = "changed";
        source.append("more");
        QCOMPARE(r.ErrorStr(), (QStringList{"a", "b"}));
        QStringList read = r.OriError();
        read[1] = "changed";
        QCOMPARE(r.OriError(), (QStringList{"a", "b"}));
        QStringList da = r.PrgDa();
        da.clear();
        QCOMPARE(r.PrgDa(), (QStringList{"a", "b"}));
    }

    void fillScore_data()
    {
        QTest::addColumn<QString>("n");
        QTest::addColumn<int>("full");
        QTest::newRow("1") << "1" << 30;
        QTest::newRow("2") << "2" << 30;
        QTest::newRow("3") << "3" << 40;
        QTest::newRow("other") << "4" << 30;
    }

    void fillScore()
    {
        QFETCH(QString, n);
        QFETCH(int, full);
        TcGrade::gGradeTotal = 17;
        TcGrade::gPointErrors = QStringList{"", "E"};
        TcGrade::gPointAnswers = QStringList{"a1", "a2"};
        TcGrade::gPointKeys = QStringList{"k1", "k2", "k3"};
        TcScoreClss r;
        FillScore(r, n);
        QCOMPARE(r.FullScore(), qint16(100));
        QCOMPARE(r.PrsFullScore(), qint16(full));
        QCOMPARE(r.PrsScore(), qint16(17));
        QCOMPARE(r.PrgNumber(), n);
        // The next grading reuses the module variables; the record keeps its copies.
        TcGrade::gPointErrors[1] = "changed";
        TcGrade::gPointAnswers.clear();
        TcGrade::gPointKeys.append("k4");
        TcGrade::gGradeTotal = 0;
        QCOMPARE(r.ErrorStr(), (QStringList{"", "E"}));
        QCOMPARE(r.OriError(), (QStringList{"a1", "a2"}));
        QCOMPARE(r.PrgDa(), (QStringList{"k1", "k2", "k3"}));
        QCOMPARE(r.PrsScore(), qint16(17));
    }

    void clearScores()
    {
        G().gScoreBlank = std::make_shared<TcScoreClss>();
        G().gScoreModi = std::make_shared<TcScoreClss>();
        G().gScoreProg = std::make_shared<TcScoreClss>();
        const auto view = G().gScoreModi;
        G().gScoreView = view;
        ClearScores();
        QVERIFY(!G().gScoreBlank && !G().gScoreModi && !G().gScoreProg);
        QCOMPARE(G().gScoreView, view);
    }

    void gradePaper()
    {
        writePaper(fixed::examineeFolder());
        const auto old = std::make_shared<TcScoreClss>();
        G().gScoreProg = old;
        GradePaper();
        checkPaper();
        QVERIFY(G().gScoreProg != old);
        // Module variables are left as question 3 set them.
        QCOMPARE(TcGrade::gGradeTotal, qint16(20));
    }

    void gradePaperInOtherFolder()
    {
        const QString folder = env->root() + QStringLiteral("/batch/candidate,1");
        writePaper(folder);
        GradePaper(folder);
        checkPaper();
        // The default examinee folder is empty: nothing earned, the prog question's file is missing.
        GradePaper();
        QCOMPARE(G().gScoreBlank->PrsScore(), qint16(0));
        QCOMPARE(G().gScoreModi->PrsScore(), qint16(0));
        QCOMPARE(G().gScoreProg->ErrorStr(), (QStringList{QStringLiteral("结果文件out.dat不存在"), ""}));
        QCOMPARE(G().gScoreProg->PrsScore(), qint16(0));
    }

    void gradePaperStopsAtFirstFailure_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<int>("filled");
        QTest::newRow("blank unset") << "blank" << 0;
        QTest::newRow("blank without answer files") << "blank-da" << 0;
        QTest::newRow("modi unset") << "modi" << 1;
        QTest::newRow("modi without answer files") << "modi-da" << 1;
        QTest::newRow("prog unset") << "prog" << 2;
    }

    void gradePaperStopsAtFirstFailure()
    {
        QFETCH(QString, broken);
        QFETCH(int, filled);
        writePaper(fixed::examineeFolder());
        if (broken == "blank") {
            G().BlankSet.reset();
        } else if (broken == "blank-da") {
            G().BlankSet = makeSet(setRoot + "/blank", false);
        } else if (broken == "modi") {
            G().ModiSet.reset();
        } else if (broken == "modi-da") {
            G().ModiSet = makeSet(setRoot + "/modi", false);
        } else {
            G().ProgSet.reset();
        }
        G().gScoreBlank = std::make_shared<TcScoreClss>();
        G().gScoreModi = std::make_shared<TcScoreClss>();
        G().gScoreProg = std::make_shared<TcScoreClss>();
        GradePaper();
        QCOMPARE(bool(G().gScoreBlank), filled >= 1);
        QCOMPARE(bool(G().gScoreModi), filled >= 2);
        QVERIFY(!G().gScoreProg);
        if (filled >= 1) {
            QCOMPARE(G().gScoreBlank->PrsScore(), qint16(20));
            QCOMPARE(G().gScoreBlank->PrgNumber(), QStringLiteral("1"));
        }
        if (filled >= 2) {
            QCOMPARE(G().gScoreModi->PrsScore(), qint16(30));
        }
    }
};

QTEST_GUILESS_MAIN(ScoreTest)
#include "tst_score.moc"
