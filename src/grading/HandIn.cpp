#include "grading/HandIn.h"

#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "paper/UnpackFolder.h"
#include "platform/AppLayout.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "startup/FileServices.h"
#include "startup/Public.h"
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

// Grades the three questions; throws at the first failure, keeping the records already filled.
void gradeAll(const QString &examineeFolder)
{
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

bool GradePaper(const QString &examineeFolder)
{
    try {
        gradeAll(examineeFolder);
        return true;
    } catch (const Failure &) {
        return false;
    }
}

QString statusFilePath()
{
    return G().ResFolder + QLatin1Char('\\') + layout::statusFileName();
}

void WriteStatusFile(const QString &shownTime, qint16 drawNo)
{
    // Without ResFolder the path would be "\ZELT_2TC.ini", a file in the root of a drive.
    if (G().ResFolder.trimmed().isEmpty()) {
        throw Failure(QStringLiteral("资源文件夹未设置，无法写入状态文件ZELT_2TC.ini"));
    }
    WriteLines(statusFilePath(), {
                                     QStringLiteral("[status]"),
                                     QStringLiteral("time=") + shownTime + QLatin1Char('/'),
                                     QStringLiteral("TestNO=") + QString::number(drawNo) + QLatin1Char('/'),
                                 });
}

HandInResult HandIn(const QString &shownTime)
{
    NoteExamInProgress(shownTime);
    const Dialogs::Answer wantsScore =
        dialogs().message(QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)"),
                          QStringLiteral("信息提示"), Dialogs::Buttons::YesNo, Dialogs::Icon::None);
    if (wantsScore == Dialogs::Answer::Yes) {
        try {
            WriteStatusFile(shownTime, G().DrawNO);
            gradeAll(fixed::examineeFolder());
        } catch (const Failure &e) {
            return {HandInOutcome::Stopped, e.description(), false, QString()};
        }
        return {HandInOutcome::Graded, QString(), false, QString()};
    }
    HandInResult result{HandInOutcome::Left, QString(), false, QString()};
    LeaveResult left;
    if (!continueOnError([&] { left = LeaveExam(); })) {
        left.problem = QStringLiteral("保存时出错");
    }
    result.examineeFolderRemoved = left.folderRemoved;
    result.notice = LeaveNotice(left).value_or(QString());
    RemoveUnpackedPaper();
    return result;
}

} // namespace zelt
