#include "grading/HandIn.h"

#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "platform/Failure.h"
#include "startup/Questions.h"

#include <memory>

namespace zelt
{

namespace
{

const ClsSet &requireSet(const std::shared_ptr<ClsSet> &set)
{
    if (!set) {
        throw Failure(errors::objectNotSet());
    }
    return *set;
}

QString firstAnswerFile(const ClsSet &set)
{
    const QStringList da = set.TestDA();
    if (da.isEmpty()) {
        throw Failure(errors::subscriptOutOfRange());
    }
    return da.first();
}

// Grades a line question and returns its new record, attached to set but not filled yet.
std::shared_ptr<TcScoreClss> gradeLineQuestion(const std::shared_ptr<ClsSet> &set, const QString &examineeFolder)
{
    const ClsSet &s = requireSet(set);
    const QString answerFile = firstAnswerFile(s);
    const QString scoringFile = s.TestDFD();
    TcGrade::GradeLineQuestion(scoringFile, answerFile, examineeFolder);
    auto record = std::make_shared<TcScoreClss>();
    record->BuildSets(set);
    return record;
}

} // namespace

void ClearScores()
{
    G().gScoreBlank.reset();
    G().gScoreModi.reset();
    G().gScoreProg.reset();
}

void FillScore(TcScoreClss &record, const QString &n)
{
    record.setErrorStr(TcGrade::gPointErrors);
    const QuestionInfo *q = questionByNumber(n);
    record.setFullScore(paperFullMarks);
    record.setPrsFullScore(q ? q->fullMarks : 30);
    record.setPrsScore(TcGrade::gGradeTotal);
    record.setPrgNumber(n);
    record.setOriError(TcGrade::gPointAnswers);
    record.setPrgDa(TcGrade::gPointKeys);
}

void GradePaper(const QString &examineeFolder)
{
    try {
        ClearScores();

        G().gScoreBlank = gradeLineQuestion(G().BlankSet, examineeFolder);
        FillScore(*G().gScoreBlank, QStringLiteral("1"));

        G().gScoreModi = gradeLineQuestion(G().ModiSet, examineeFolder);
        FillScore(*G().gScoreModi, QStringLiteral("2"));

        const std::shared_ptr<ClsSet> progSet = G().ProgSet;
        TcGrade::GradeProgQuestion(requireSet(progSet).TestDFD(), examineeFolder);
        G().gScoreProg = std::make_shared<TcScoreClss>();
        G().gScoreProg->BuildSets(progSet);
        FillScore(*G().gScoreProg, QStringLiteral("3"));
    } catch (...) {
        // The hand-in stops here silently; records filled so far stay.
    }
}

} // namespace zelt
