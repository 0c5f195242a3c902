#include "history/GradedPoints.h"

#include "grading/TcGrade.h"

namespace zelt::history
{

QList<PointRecord> pointRecords(int question, const TcGrade::GradedQuestion &graded)
{
    QList<PointRecord> out;
    const qsizetype count = qMax(graded.gPointScores.size(), graded.gPointErrors.size());
    for (qsizetype i = 0; i < count; ++i) {
        PointRecord p;
        p.question = question;
        p.point = static_cast<int>(i);
        p.marks = graded.gPointScores.value(i);
        p.error = graded.gPointErrors.value(i);
        // Not the empty error text: a design question without its result file names the fault on its first
        // point only, and the other points are missed without a text of their own.
        p.earned = p.marks > 0;
        p.answer = graded.gPointAnswers.value(i);
        p.key = graded.gPointKeys.value(i);
        out.append(p);
    }
    return out;
}

} // namespace zelt::history
