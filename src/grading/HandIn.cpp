#include "grading/HandIn.h"

#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "paper/UnpackFolder.h"
#include "platform/AppLayout.h"
#include "platform/Failure.h"
#include "startup/FileServices.h"
#include "startup/Public.h"
#include "startup/Questions.h"

#include <memory>

namespace zelt
{

namespace
{

QString firstAnswerFile(const ClsSet &set)
{
    const QStringList da = set.TestDA();
    if (da.isEmpty()) {
        throw Failure(errors::subscriptOutOfRange());
    }
    return da.first();
}

// Grades question q of sets into a new, filled record; throws at a set that cannot be graded.
std::shared_ptr<TcScoreClss> gradeQuestion(const QuestionInfo &q, const std::shared_ptr<ClsSet> &set,
                                           TcGrade::GradingContext &context)
{
    const TcGrade::GradedQuestion graded = GradeQuestion(q, required(set), context);
    auto record = std::make_shared<TcScoreClss>();
    record->BuildSets(set);
    FillScore(*record, graded, q.Number());
    return record;
}

} // namespace

TcGrade::GradedQuestion GradeQuestion(const QuestionInfo &q, const ClsSet &set, TcGrade::GradingContext &context)
{
    if (q.gradedByLines) {
        const QString answerFile = firstAnswerFile(set);
        const QString scoringFile = set.TestDFD();
        return TcGrade::GradeLineQuestion(scoringFile, answerFile, context);
    }
    return TcGrade::GradeProgQuestion(set.TestDFD(), context);
}

void FillScore(TcScoreClss &record, const TcGrade::GradedQuestion &graded, const QString &n)
{
    record.setErrorStr(graded.gPointErrors);
    record.setPointScores(graded.gPointScores);
    record.setPointEarned(graded.gPointEarned);
    const QuestionInfo *q = questionByNumber(n);
    record.setFullScore(paperFullMarks);
    record.setPrsFullScore(q ? q->fullMarks : 30);
    record.setPrsScore(graded.gGradeTotal);
    record.setPrgNumber(n);
    record.setOriError(graded.gPointAnswers);
    record.setPrgDa(graded.gPointKeys);
}

GradedPaper GradeSets(const std::array<std::shared_ptr<ClsSet>, 3> &sets, TcGrade::GradingContext &context)
{
    GradedPaper paper;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        try {
            paper.records[i] = gradeQuestion(questions()[i], sets[i], context);
        } catch (const Failure &e) {
            paper.failure = e.description();
            break;
        }
    }
    return paper;
}

GradedPaper GradePaper(const ExamState &state, const QString &examineeFolder)
{
    TcGrade::GradingContext context;
    context.examineeFolder = examineeFolder;
    context.unpackFolder = state.ResTempFolder;
    return GradeSets({state.BlankSet, state.ModiSet, state.ProgSet}, context);
}

QString statusFilePath(const ExamState &state)
{
    return state.ResFolder + QLatin1Char('\\') + layout::statusFileName();
}

void WriteStatusFile(const ExamState &state, const QString &shownTime, qint16 drawNo)
{
    // Without ResFolder the path would be "\ZELT_2TC.ini", a file in the root of a drive.
    state.requireResFolder(QStringLiteral("无法写入状态文件") + layout::statusFileName());
    WriteLines(statusFilePath(state), {
                                          QStringLiteral("[status]"),
                                          QStringLiteral("time=") + shownTime + QLatin1Char('/'),
                                          QStringLiteral("TestNO=") + QString::number(drawNo) + QLatin1Char('/'),
                                      });
}

QString scoreQuestion()
{
    return QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)");
}

QString scoreQuestionCaption()
{
    return QStringLiteral("信息提示");
}

GradedHandIn HandIn(ExamState &state, const QString &shownTime, const AskForScore &wantsScore)
{
    NoteExamInProgress(state, shownTime);
    GradedHandIn result;
    if (wantsScore && wantsScore()) {
        try {
            WriteStatusFile(state, shownTime, state.PaperNO);
        } catch (const Failure &e) {
            result.failure = e.description();
            return result;
        }
        result.paper = GradePaper(state);
        if (result.paper.failure) {
            result.failure = *result.paper.failure;
            return result;
        }
        result.outcome = HandInOutcome::Graded;
        return result;
    }
    result.outcome = HandInOutcome::Left;
    LeaveResult left;
    if (!continueOnError([&] { left = LeaveExam(state); })) {
        left.problem = QStringLiteral("保存时出错");
    }
    result.examineeFolderRemoved = left.folderRemoved;
    result.notice = LeaveNotice(left).value_or(QString());
    RemoveUnpackedPaper(state);
    return result;
}

} // namespace zelt
