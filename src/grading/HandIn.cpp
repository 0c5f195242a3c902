/*
 * Grades the three questions of a paper and carries out the hand-in. GradeSets pairs each set with
 * the matching entry of startup::questions() and runs GradeQuestion on it; FillScore then copies
 * each result into a TcScoreClss record. The first Failure ends grading, and its description
 * becomes the paper's failure. HandIn does one of two things: when the examinee asks for the
 * score, it writes the status file and grades the paper; otherwise it leaves the exam, saves, and
 * removes the unpacked paper.
 */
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

namespace zelt::grading
{

namespace
{

QString firstAnswerFile(const paper::ClsSet &set)
{
    const QStringList da = set.TestDA();
    // A set without answer files cannot be graded by lines, so grading fails with a
    // subscript-out-of-range failure.
    if (da.isEmpty()) {
        throw platform::Failure(platform::errors::subscriptOutOfRange());
    }
    return da.first();
}

// Grades question q of sets into a new, filled record; throws at a set that cannot be graded.
std::shared_ptr<TcScoreClss> gradeQuestion(const startup::QuestionInfo &q, const std::shared_ptr<paper::ClsSet> &set,
                                           TcGrade::GradingContext &context)
{
    // The record's sets are built from the same set that was graded, and the question number goes
    // to FillScore.
    const TcGrade::GradedQuestion graded = GradeQuestion(q, platform::required(set), context);
    auto record = std::make_shared<TcScoreClss>();
    record->BuildSets(set);
    FillScore(*record, graded, q.Number());
    return record;
}

} // namespace

TcGrade::GradedQuestion GradeQuestion(const startup::QuestionInfo &q, const paper::ClsSet &set,
                                      TcGrade::GradingContext &context)
{
    // A line-graded question compares the set's scoring file with its first answer file. A program
    // question needs only the scoring file.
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
    const startup::QuestionInfo *q = startup::questionByNumber(n);
    record.setFullScore(startup::paperFullMarks);
    // A number missing from the question table falls back to 30 marks for the question.
    record.setPrsFullScore(q ? q->fullMarks : 30);
    record.setPrsScore(graded.gGradeTotal);
    record.setPrgNumber(n);
    record.setOriError(graded.gPointAnswers);
    record.setPrgDa(graded.gPointKeys);
}

GradedPaper GradeSets(const std::array<std::shared_ptr<paper::ClsSet>, 3> &sets, TcGrade::GradingContext &context)
{
    GradedPaper paper;
    // Index i pairs sets[i] with questions()[i], so the sets must come in the table's order, as
    // GradePaper passes them: blank, modify, program.
    for (std::size_t i = 0; i < sets.size(); ++i) {
        try {
            paper.records[i] = gradeQuestion(startup::questions()[i], sets[i], context);
        } catch (const platform::Failure &e) {
            paper.failure = e.description();
            break;
        }
    }
    return paper;
}

GradedPaper GradePaper(const startup::ExamState &state, const QString &examineeFolder)
{
    TcGrade::GradingContext context;
    context.examineeFolder = examineeFolder;
    context.unpackFolder = state.ResTempFolder;
    return GradeSets({state.BlankSet, state.ModiSet, state.ProgSet}, context);
}

QString statusFilePath(const startup::ExamState &state)
{
    // The separator is a backslash, so the path has Windows form. For example, ResFolder "D:\R"
    // gives "D:\R\" followed by the file name.
    return state.ResFolder + QLatin1Char('\\') + platform::layout::statusFileName();
}

void WriteStatusFile(const startup::ExamState &state, const QString &shownTime, qint16 drawNo)
{
    // Without ResFolder the path would be "\ZELT_2TC.ini", a file in the root of a drive.
    state.requireResFolder(QStringLiteral("无法写入状态文件") + platform::layout::statusFileName());
    // Each value ends with a '/', for example "TestNO=3/".
    startup::WriteLines(statusFilePath(state),
                        {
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

GradedHandIn HandIn(startup::ExamState &state, const QString &shownTime, const AskForScore &wantsScore)
{
    startup::NoteExamInProgress(state, shownTime);
    GradedHandIn result;
    // An empty callback counts as not asking for the score.
    if (wantsScore && wantsScore()) {
        try {
            // If the status file cannot be written, the function returns before any grading, with
            // only the failure set.
            WriteStatusFile(state, shownTime, state.PaperNO);
        } catch (const platform::Failure &e) {
            result.failure = e.description();
            return result;
        }
        result.paper = GradePaper(state);
        if (result.paper.failure) {
            result.failure = *result.paper.failure;
            return result;
        }
        result.outcome = desk::HandInOutcome::Graded;
        return result;
    }
    result.outcome = desk::HandInOutcome::Left;
    startup::LeaveResult left;
    // If saving fails, the problem text is set so that LeaveNotice reports it. folderRemoved is
    // taken from whatever LeaveExam managed to record.
    if (!platform::continueOnError([&] { left = startup::LeaveExam(state); })) {
        left.problem = QStringLiteral("保存时出错");
    }
    result.examineeFolderRemoved = left.folderRemoved;
    result.notice = startup::LeaveNotice(left).value_or(QString());
    // The unpacked paper is removed only on this leaving path; the graded path above keeps it.
    paper::RemoveUnpackedPaper(state);
    return result;
}

} // namespace zelt::grading
