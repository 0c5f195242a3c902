// Both grading routines on any scoring-point file with any candidate file. The input is the scoring-point file,
// the candidate file and the answer file, separated by lines of "~~~~".
#include "FuzzWorld.h"

#include "grading/ScoringFile.h"
#include "grading/TcGrade.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QDir>

using namespace zelt;
using namespace zelt::grading::TcGrade;

namespace
{

// The candidate file goes under every name the scoring points name, so the grader finds something to read.
void placeCandidate(const QString &examinee, const QByteArray &scoring, const QByteArray &candidate)
{
    // Parses the same scoring bytes that go to dfd.txt, decoded as GBK, to learn which file names
    // its records carry.
    const grading::scoring::ScoringFile points = grading::scoring::ScoringFile::parse(platform::gbk::decode(scoring));
    int placed = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        for (const qsizetype f : {qsizetype(grading::scoring::progResultFile), qsizetype(grading::scoring::lineFile)}) {
            const QString name = points.field(i, f);
            // Caps the files at four and admits only short relative names that stay inside the
            // examinee folder and hold no NUL. This keeps each run small and its writes inside the
            // sandbox.
            if (placed < 4 && name.size() < 64 && platform::paths::isContainedRelative(name) &&
                !name.contains(QChar(0))) {
                FuzzWorld::writeFile(platform::paths::hostPath(platform::paths::join(examinee, name)), candidate);
                ++placed;
            }
        }
    }
}

// Adds the scores but skips any addition that would leave the qint16 range. For example, 32767
// then 1 stays 32767, and 100, -32768, -5 gives -32668.
qint16 sum16(const QList<qint16> &values)
{
    int total = 0;
    for (const qint16 v : values) {
        const int next = total + v;
        if (next >= -32768 && next <= 32767) {
            total = next;
        }
    }
    // The cast cannot wrap, because total never leaves -32768 to 32767.
    return static_cast<qint16>(total);
}

// Properties shared by both graders; line is true for the line question and leaves out the
// design-question checks.
void checkResults(const GradedQuestion &g, bool line)
{
    if (g.gPointScores.size() != g.gPointErrors.size()) {
        fuzzFail("scores and error texts differ in number");
    }
    if (g.gPointScores.size() != g.gPointRecords.size()) {
        fuzzFail("not one score per record");
    }
    if (g.gPointEarned.size() != g.gPointRecords.size()) {
        fuzzFail("not one earned flag per record");
    }
    for (qsizetype i = 0; i < g.gPointEarned.size(); ++i) {
        if (g.gPointEarned[i] ? !g.gPointErrors.value(i).isEmpty() : g.gPointScores.value(i) != 0) {
            fuzzFail("an earned point with an error text, or marks on a missed point");
        }
    }
    if (g.gGradeTotal != sum16(g.gPointScores)) {
        fuzzFail("the total is not the sum of the scores");
    }
    // For the design question, the expected texts are either absent or one per record, and there
    // is always one key per expected text.
    if (!line && ((!g.gPointAnswers.isEmpty() && g.gPointAnswers.size() != g.gPointRecords.size()) ||
                  g.gPointKeys.size() != g.gPointAnswers.size())) {
        fuzzFail("the design question's expected texts and lines are not one per record");
    }
    // With line true the condition fails at once, so the loop runs only for the design question.
    for (qsizetype i = 0; !line && i < g.gPointAnswers.size(); ++i) {
        if (!g.gPointAnswers[i].isEmpty() && g.gPointEarned.value(i)) {
            fuzzFail("an earned point of the design question has a line of the program beside it");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The statics are built on the first input and reused by every later one.
    static FuzzWorld world;
    static const QString unpack = world.root() + QStringLiteral("/unpack");
    static const QString examinee = world.root() + QStringLiteral("/examinee");
    // Splits the input into the scoring file, the candidate file and the answer file; a missing
    // part is empty.
    const QList<QByteArray> in = FuzzWorld::parts(fuzzInput(data, size), "\n~~~~\n", 3);
    // Emptying the examinee folder keeps candidate files placed for earlier inputs from reaching
    // this grading.
    QDir(examinee).removeRecursively();
    QDir().mkpath(examinee);
    FuzzWorld::writeFile(unpack + QStringLiteral("/dfd.txt"), in[0]);
    FuzzWorld::writeFile(unpack + QStringLiteral("/da.c"), in[2]);
    placeCandidate(examinee, in[0], in[1]);

    // The line grader also reads the answer file da.c; the design grader below reads only the
    // scoring file and the examinee folder.
    checkResults(GradeLineQuestion(unpack + QStringLiteral("/dfd.txt"), unpack + QStringLiteral("/da.c"), examinee),
                 true);
    checkResults(GradeProgQuestion(unpack + QStringLiteral("/dfd.txt"), examinee), false);
    return 0;
}
