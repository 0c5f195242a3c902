/*
 * Tests BuildSet's per-question file lists, the ClsSet view over a shared BuildSet, and
 * FillBuildSet, which fills a BuildSet from one section of the download index. The cases pin down
 * several rules: an unset list throws Failure on reads while an empty set list has count -1, and
 * counts are size minus one. Lists are copied on set and on get, and a wrongly typed QVariant is
 * refused without touching the field. A ClsSet reads whichever builder it was given last, and
 * index values become paths under ResTempFolder.
 */
#include "TestEnv.h"

#include "paper/Paper.h"
#include "paper/QuestionSet.h"
#include "platform/Failure.h"
#include "startup/ExamState.h"

#include <QtTest>

using namespace zelt;

class QuestionSetTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void unsetListsDifferFromLists()
    {
        paper::BuildSet b;
        QVERIFY(!b.hasTestDA());
        // An unset list has no count at all; -1 is kept for a list that is set but empty.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, b.TestDACnt());
        QVERIFY_THROWS_EXCEPTION(platform::Failure, b.TestDA());
        // The single-path TestTM reads as an empty string when unset instead of throwing.
        QCOMPARE(b.TestTM(), QString());
        b.setTestDA(QStringList{QStringLiteral("only")});
        QCOMPARE(b.TestDACnt(), qint16(0)); // a list of one path: count 0, walked once
        b.setTestTWJ(QStringList{"a", "b", "c"});
        // Count is size minus one: three entries give 2.
        QCOMPARE(b.TestTWJCnt(), qint16(2));
        b.setTestFJ(QStringList{});
        QCOMPARE(b.TestFJCnt(), qint16(-1)); // an empty list is set, with no entries
    }

    void copiesOnReadAndWrite()
    {
        auto b = std::make_shared<paper::BuildSet>();
        QStringList source{"x", "y"};
        b->setTestDA(source);
        // Changing the caller's list after setTestDA does not reach the stored copy.
        source[0] = QStringLiteral("changed");
        paper::ClsSet set;
        set.BuildSets(b);
        QStringList read = set.TestDA();
        QCOMPARE(read.first(), QStringLiteral("x"));
        // Editing the returned list leaves the stored one as it was.
        read[1] = QStringLiteral("changed");
        QCOMPARE(set.TestDA(), QStringList({"x", "y"}));
    }

    void typeMismatchLeavesFieldUnchanged()
    {
        paper::BuildSet b;
        b.setTestTWJ(QStringList{"keep"});
        // Neither a non-list nor a list holding a non-string is accepted.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, b.setTestTWJ(QVariant(5)));
        QVERIFY_THROWS_EXCEPTION(platform::Failure, b.setTestTWJ(QVariant(QVariantList{QVariant(1)})));
        QCOMPARE(b.TestTWJ(), QStringList{"keep"});
        b.setTestTWJ(QVariant(QVariantList{QVariant(QStringLiteral("a"))}));
        QCOMPARE(b.TestTWJ(), QStringList{"a"});
    }

    void viewFollowsItsBuilder()
    {
        paper::ClsSet set;
        // With no builder yet, even TestTM throws, unlike an unset TestTM on a BuildSet.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, set.TestTM());
        auto first = std::make_shared<paper::BuildSet>();
        first->setTestTM(QStringLiteral("one"));
        auto second = std::make_shared<paper::BuildSet>();
        second->setTestTM(QStringLiteral("two"));
        set.BuildSets(first);
        QCOMPARE(set.TestTM(), QStringLiteral("one"));
        set.BuildSets(second);
        QCOMPARE(set.TestTM(), QStringLiteral("two"));
        // second never set fj, so the view throws just as its builder would.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, set.TestFJCnt());
    }

    void fillFromIndex()
    {
        TestEnv env;
        startup::ExamState state;
        state.ResTempFolder = QStringLiteral("C:\\T\\");
        // Only text before the first / counts, and * separates paths. So twj's ** leaves an empty
        // piece that becomes the bare unpack folder between the two files.
        TestEnv::writeFile(state.DownloadIni(),
                           "[blank]\r\ntm=blank\\tm.txt/\r\ntwj=a\\B1.C**b\\IN.DAT/\r\n"
                           "da=da\\B1.C/ignored\r\ndfd=no-slash\r\n[modi]\r\ntwj=..\\..\\etc\\x/\r\n");
        paper::BuildSet b;
        paper::FillBuildSet(state, b, QStringLiteral("blank"));
        QCOMPARE(b.TestTM(), QStringLiteral("C:\\T\\blank\\tm.txt"));
        QCOMPARE(b.TestTWJ(), QStringList({"C:\\T\\a\\B1.C", "C:\\T\\", "C:\\T\\b\\IN.DAT"}));
        QCOMPARE(b.TestDA(), QStringList({"C:\\T\\da\\B1.C"}));
        QCOMPARE(b.TestDFD(), QString()); // a value without "/" counts as absent
        // The section has no px key, so it reads empty.
        QCOMPARE(b.TestPX(), QString());
        // The section has no fj key, so that list stays unset.
        QVERIFY(!b.hasTestFJ());
        // An index path that climbs out of the unpack folder is refused.
        paper::BuildSet m;
        QVERIFY_THROWS_EXCEPTION(platform::Failure, paper::FillBuildSet(state, m, QStringLiteral("modi")));
    }
};

QTEST_GUILESS_MAIN(QuestionSetTest)
#include "tst_questionset.moc"
