// Both grading routines on any scoring-point file with any candidate file. The input is the scoring-point file,
// the candidate file and the answer file, separated by lines of "~~~~".
#include "FuzzWorld.h"

#include "grading/TcGrade.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QDir>

using namespace zelt;
using namespace zelt::TcGrade;

namespace
{

// The candidate file goes under every name the scoring points name, so the grader finds something to read.
void placeCandidate(const QString &examinee, const QByteArray &scoring, const QByteArray &candidate)
{
    const QStringList records = gbk::decode(scoring).split(QStringLiteral("###"));
    int placed = 0;
    for (const QString &record : records) {
        const QStringList fields = record.split(QStringLiteral("@@@"));
        for (const int f : {0, 1}) {
            const QString name = fields.value(f);
            if (placed < 4 && name.size() < 64 && paths::isContainedRelative(name) && !name.contains(QChar(0))) {
                FuzzWorld::writeFile(paths::hostPath(paths::join(examinee, name)), candidate);
                ++placed;
            }
        }
    }
}

qint16 sum16(const QList<qint16> &values)
{
    int total = 0;
    for (const qint16 v : values) {
        const int next = total + v;
        if (next >= -32768 && next <= 32767) {
            total = next;
        }
    }
    return static_cast<qint16>(total);
}

void checkResults(bool line)
{
    if (gPointScores.size() != gPointErrors.size()) {
        fuzzFail("scores and error texts differ in number");
    }
    if (line && gPointScores.size() != gPointRecords.size()) {
        fuzzFail("not one score per record");
    }
    if (gGradeTotal != sum16(gPointScores)) {
        fuzzFail("the total is not the sum of the scores");
    }
    if (!gGradeBuffer.isEmpty()) {
        fuzzFail("the working text is left over");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzWorld world;
    static const QString unpack = world.root() + QStringLiteral("/unpack");
    static const QString examinee = world.root() + QStringLiteral("/examinee");
    const QList<QByteArray> in = FuzzWorld::parts(fuzzInput(data, size), "\n~~~~\n", 3);
    QDir(examinee).removeRecursively();
    QDir().mkpath(examinee);
    FuzzWorld::writeFile(unpack + QStringLiteral("/dfd.txt"), in[0]);
    FuzzWorld::writeFile(unpack + QStringLiteral("/da.c"), in[2]);
    placeCandidate(examinee, in[0], in[1]);

    GradeLineQuestion(unpack + QStringLiteral("/dfd.txt"), unpack + QStringLiteral("/da.c"), examinee);
    checkResults(true);
    GradeProgQuestion(unpack + QStringLiteral("/dfd.txt"), examinee);
    checkResults(false);
    return 0;
}
