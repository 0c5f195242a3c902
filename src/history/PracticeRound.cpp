/*
 * Opens one question of a set for practice and grades it. open() unpacks the set into a temporary
 * folder held by m_unpack and looks up the question's program file and marker. handOut() then
 * fills the lasting working folder and the attempt clock starts; restart() repeats the hand-out
 * without keeping any work. "评分" goes through gradeNow() or gradeAfterRun(), which refuse when the
 * result file does not stand for the current program, and both end in grade(), which builds the
 * score record, the page and the history record from the working folder. isOpen() reads m_sets,
 * which open() clears first and fills only after the set has been unpacked.
 */
#include "history/PracticeRound.h"

#include "grading/HandIn.h"
#include "grading/QuestionFiles.h"
#include "grading/ScoringFile.h"
#include "grading/TcScoreClss.h"
#include "history/ExamRecording.h"
#include "paper/QuestionSet.h"
#include "platform/AppLayout.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/UserData.h"
#include "startup/Questions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zelt::history
{

namespace
{

// QTemporaryDir replaces the XXXXXX with random characters, so each call gets a folder of its own,
// removed when the object is destroyed; nullptr when it could not be created.
std::unique_ptr<QTemporaryDir> newUnpackFolder()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zelt-practice-XXXXXX"));
    return dir->isValid() ? std::move(dir) : nullptr;
}

// Opens set into a fresh temporary folder; the folder stays valid as long as dir lives.
paper::SetOpenedAt openInto(int set, const QString &bankFolder, std::unique_ptr<QTemporaryDir> &dir)
{
    // Assigning a new folder destroys the previous QTemporaryDir, so reopening a round removes the
    // unpack folder of the earlier open().
    dir = newUnpackFolder();
    if (!dir) {
        paper::SetOpenedAt out;
        // Opening never started here, so the failure goes out under DamagedArchive with a detail
        // that names the real cause.
        out.opened = {paper::SetOpenError::DamagedArchive, QStringLiteral("no temporary folder to unpack into")};
        return out;
    }
    // Below the temporary folder, which only its owner may enter: the set in plain text holds the answers.
    return paper::openSetAt(set, bankFolder, dir->path() + QStringLiteral("/set"));
}

QString readText(const QString &path)
{
    // An empty path gives empty text without any read, so a set that names no file for a text
    // yields "".
    return path.isEmpty() ? QString() : review::LoadPlainText(path);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes. Two missing files therefore compare equal in
    // handOut(), and that counts as no kept work.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first few error messages of a compile, one per line, with their line numbers.
QString firstErrors(const desk::editor::RunOutcome &run)
{
    QStringList lines;
    for (const desk::editor::Diagnostic &d : run.diagnostics) {
        if (d.kind != desk::editor::Diagnostic::Kind::Error) {
            continue;
        }
        lines.append(d.line > 0 ? QStringLiteral("第%1行：").arg(d.line) + d.text : d.text);
        if (lines.size() == 3) {
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// A refusal carries no result, so the caller has nothing to record.
GradeAttempt refused(const QString &reason)
{
    GradeAttempt a;
    a.outcome = GradeAttempt::Outcome::Refused;
    a.reason = reason;
    return a;
}

// Both separators count, so "A\\B/BLANK1.C" gives "BLANK1.C". A name with no separator makes
// lastIndexOf return -1, and mid(0) returns it whole.
QString baseName(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

PracticeRound::PracticeRound(PracticeChoice choice, QString bankFolder, QString workRoot)
    : m_choice(choice), m_bankFolder(std::move(bankFolder)), m_workRoot(std::move(workRoot))
{
}

PracticeRound::~PracticeRound() = default;

QString PracticeRound::defaultWorkRoot()
{
    return platform::paths::userDataFolder() + QStringLiteral("/practice");
}

QString PracticeRound::defaultBankFolder()
{
    return platform::paths::hostPath(platform::layout::resourceFolder());
}

const startup::QuestionInfo &PracticeRound::question() const
{
    // Clamping keeps the index within the three questions even for an invalid choice, so
    // question() and workFolder() can be called before open() has checked it.
    return startup::questions()[static_cast<std::size_t>(qBound(1, m_choice.question, 3) - 1)];
}

QString PracticeRound::workFolder() const
{
    // The set is zero-padded to three digits: set 7 gives "<workRoot>/TC007-" followed by the
    // question's Section().
    return m_workRoot + QStringLiteral("/TC%1-").arg(m_choice.set, 3, 10, QLatin1Char('0')) + question().Section();
}

QString PracticeRound::unpackFolder() const
{
    // Empty before open() and after a failed unpack, which resets m_unpack.
    return m_unpack ? m_unpack->path() + QStringLiteral("/set") : QString();
}

std::shared_ptr<paper::ClsSet> PracticeRound::questionSet() const
{
    // Same clamp as question(). Before a successful open() the element is null, so callers must
    // check isOpen() before dereferencing.
    return m_sets[static_cast<std::size_t>(qBound(1, m_choice.question, 3) - 1)];
}

paper::SetOpened PracticeRound::open(bool keepWork)
{
    // Cleared first so that every failing return below leaves the round not open.
    m_sets = {};
    // An invalid choice is rejected before any temporary folder is made.
    if (!isValidChoice(m_choice)) {
        return {paper::SetOpenError::BadNumber, {}};
    }
    paper::SetOpenedAt opened = openInto(m_choice.set, m_bankFolder, m_unpack);
    if (!opened.opened.ok()) {
        // Resetting removes the partly made temporary folder at once, not only at the next open().
        m_unpack.reset();
        return opened.opened;
    }
    m_sets = opened.sets;
    // When no program file is found, m_programFile stays "". handOut() then keeps no work, and
    // staleResult() never reports anything.
    const std::optional<grading::runner::QuestionFiles> files =
        grading::runner::questionFiles(*questionSet(), unpackFolder());
    m_programFile = files ? files->sourceName : QString();
    m_marker = files ? files->marker : QString();
    // A hand-out failure becomes a NoIndex failure carrying the Failure's description. m_sets is
    // cleared so the round is not open, though the unpack folder stays until the next open() or
    // the round's end.
    try {
        handOut(keepWork);
    } catch (const platform::Failure &e) {
        m_sets = {};
        return {paper::SetOpenError::NoIndex, e.description()};
    }
    // The clock starts only after a successful hand-out; grade() reads it for secondsUsed.
    m_started.start();
    return {};
}

void PracticeRound::handOut(bool keepWork)
{
    const QString folder = workFolder();
    // fileIn() gives the path of the program in the working folder; an empty result means there is
    // nothing to keep.
    const QString kept = m_programFile.isEmpty() ? QString() : grading::runner::fileIn(folder, m_programFile);
    const bool keep = keepWork && !kept.isEmpty();
    // Reset on every hand-out, so restart() always reports no kept work.
    m_keptWork = false;
    if (!keep) {
        // Without keeping, the whole working folder goes, so old result files cannot survive into
        // the new attempt.
        QDir(folder).removeRecursively();
    }
    // mkpath also succeeds when the folder already exists, which is the case when work is kept.
    if (!QDir().mkpath(folder)) {
        throw platform::Failure(QStringLiteral("无法创建练习文件夹: ") + folder);
    }
    const QStringList files = questionSet()->TestTWJ();
    for (const QString &file : files) {
        const QString name = baseName(file);
        // Matched without regard to case, since the set's file list and the folder's file name may
        // differ in case.
        if (keep && name.compare(m_programFile, Qt::CaseInsensitive) == 0) {
            // The kept file counts as earlier work only when its bytes differ from the hand-out's,
            // so an untouched copy from an earlier round is not reported.
            m_keptWork = fileBytes(kept) != fileBytes(platform::paths::hostPath(file));
            continue; // the candidate's own work
        }
        const QString target = folder + QLatin1Char('/') + name;
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        // Without this, a second hand-out would fail on every file.
        QFile::remove(target);
        if (!QFile::copy(platform::paths::hostPath(file), target)) {
            throw platform::Failure(QStringLiteral("无法复制练习文件: ") + name);
        }
        // Owner read and write are added because the source may be read-only. This lets the
        // candidate edit the copies and lets later hand-outs replace them.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

bool PracticeRound::restart(QString *error)
{
    // A round that is not open returns false and leaves error untouched.
    if (!isOpen()) {
        return false;
    }
    try {
        // No work is kept: the candidate's program is replaced by the hand-out.
        handOut(false);
    } catch (const platform::Failure &e) {
        if (error) {
            *error = e.description();
        }
        return false;
    }
    // On failure the timer keeps running from the earlier start.
    m_started.start();
    return true;
}

QString PracticeRound::questionText() const
{
    return isOpen() ? readText(questionSet()->TestTM()) : QString();
}

QString PracticeRound::explanation() const
{
    return isOpen() ? readText(questionSet()->TestPX()) : QString();
}

review::ConstrueView PracticeRound::explanationView() const
{
    return {m_choice.set, question().Number(), questionText(), explanation()};
}

bool PracticeRound::runsBeforeGrading() const
{
    // Questions graded by lines are graded from the program text itself; every other question is
    // graded from what its program writes, so it must run first.
    return isOpen() && !question().gradedByLines;
}

desk::editor::RunRequest PracticeRound::gradingRun() const
{
    return {m_programFile, QString()};
}

QString PracticeRound::resultFile() const
{
    // Only questions that run first have a result file, so the scoring file is not read for the
    // others.
    if (!runsBeforeGrading()) {
        return QString();
    }
    try {
        // A scoring file that cannot be parsed gives "". staleResult() then reports nothing, and
        // gradeAfterRun() refuses the NotRun case.
        return grading::scoring::ScoringFile::parse(readText(questionSet()->TestDFD())).resultFile();
    } catch (const platform::Failure &) {
        return QString();
    }
}

QString PracticeRound::staleResult() const
{
    const QString name = resultFile();
    // Only a relative name contained in the working folder is looked up there; any other name, or
    // no program file, gives no staleness.
    if (name.isEmpty() || !platform::paths::isContainedRelative(name) || m_programFile.isEmpty()) {
        return QString();
    }
    const QString result = grading::runner::fileIn(workFolder(), name);
    const QString program = grading::runner::fileIn(workFolder(), m_programFile);
    // A missing result file or program is not stale. gradeAfterRun() checks for a missing result
    // file separately where it matters.
    if (result.isEmpty() || program.isEmpty()) {
        return QString();
    }
    // Equal times count as current: a result file modified in the same instant as the program is
    // accepted.
    if (QFileInfo(result).lastModified() >= QFileInfo(program).lastModified()) {
        return QString();
    }
    return QStringLiteral("结果文件%1是程序%2修改以前运行得到的，不能代表现在的程序").arg(name, m_programFile);
}

GradeAttempt PracticeRound::gradeNow(const Candidate &who) const
{
    // Only questions that run first can have a stale result file; the others go straight to
    // grading.
    if (runsBeforeGrading()) {
        const QString stale = staleResult();
        if (!stale.isEmpty()) {
            return refused(stale + QStringLiteral("。请先编译运行程序，再评分。"));
        }
    }
    GradeAttempt a;
    try {
        // Only platform::Failure becomes Failed; any other exception leaves this method.
        a.result = grade(who);
        a.outcome = GradeAttempt::Outcome::Graded;
    } catch (const platform::Failure &e) {
        a.outcome = GradeAttempt::Outcome::Failed;
        a.reason = e.description();
    }
    return a;
}

GradeAttempt PracticeRound::gradeAfterRun(const Candidate &who, const desk::editor::RunOutcome &run) const
{
    using Stage = desk::editor::RunOutcome::Stage;
    // Appended to every refusal below, so the candidate always learns that nothing was recorded.
    const QString notGraded = QStringLiteral("本次没有评分，也不记入成绩记录。");
    // Every stage except Ran returns inside the switch; only a program that ran to its end reaches
    // the check after it.
    switch (run.stage) {
    case Stage::Ran:
        break;
    case Stage::NoFile:
        return refused(QStringLiteral("无法评分：") + run.summary + QStringLiteral("。\n") + notGraded);
    case Stage::Failed: {
        QString text = QStringLiteral("程序编译未通过（") + run.summary + QStringLiteral("），无法运行，") + notGraded;
        const QString errors = firstErrors(run);
        if (!errors.isEmpty()) {
            text += QStringLiteral("\n") + errors;
        }
        return refused(text + QStringLiteral("\n请在编辑器中编译运行，改正错误后再评分。"));
    }
    case Stage::TimedOut:
        return refused(QStringLiteral("程序运行超时（是否有死循环，或在等待键盘输入？），没有正常结束，") + notGraded);
    case Stage::Crashed:
        return refused(QStringLiteral("程序运行异常结束（") + run.summary + QStringLiteral("），") + notGraded);
    case Stage::Stopped:
        return refused(QStringLiteral("程序的运行已停止，") + notGraded);
    case Stage::NotRun: {
        // Nothing can be compiled or run here: a result file written after the program's last change (a run in
        // Turbo C) still stands for it.
        const QString name = resultFile();
        const QString stale = staleResult();
        // A grade is given here only when the scoring file names a result file, that file is in
        // the working folder, and it is not older than the program.
        if (name.isEmpty() || !stale.isEmpty() || grading::runner::fileIn(workFolder(), name).isEmpty()) {
            return refused(QStringLiteral("本机无法编译运行程序（") + run.summary + QStringLiteral("），") + notGraded +
                           QStringLiteral("\n在Turbo C中运行程序得到") +
                           (name.isEmpty() ? QStringLiteral("结果文件") : name) + QStringLiteral("后可以评分。"));
        }
        // gradeNow() checks staleness again, which passes here; the note is added only when
        // grading succeeded.
        GradeAttempt a = gradeNow(who);
        if (a.outcome == GradeAttempt::Outcome::Graded) {
            a.note = QStringLiteral("本机无法编译运行程序，按练习文件夹中的%1评分。").arg(name);
        }
        return a;
    }
    }
    // Ran to its end: what it wrote has been put into the working folder. A result file it did not write is left
    // from an earlier program.
    const QString stale = staleResult();
    // After a run, a stale result file means the program did not write it this time.
    if (!stale.isEmpty()) {
        return refused(QStringLiteral("程序运行结束，但没有写出结果文件%1（%2）。").arg(resultFile(), stale) +
                       notGraded + QStringLiteral("\n请检查程序是否写出了") + resultFile() + QStringLiteral("。"));
    }
    return gradeNow(who);
}

PracticeResult PracticeRound::grade(const Candidate &who) const
{
    // Grading needs the unpacked set and the question's set, which exist only after open().
    platform::requireObject(isOpen());
    const startup::QuestionInfo &q = question();
    grading::TcGrade::GradingContext context;
    context.examineeFolder = workFolder();
    context.unpackFolder = unpackFolder();
    PracticeResult r;
    r.graded = grading::GradeQuestion(q, *questionSet(), context);
    // A fresh score record built from the question's set. FillScore sets only this question's
    // marks, as the header notes.
    r.record = std::make_shared<grading::TcScoreClss>();
    r.record->BuildSets(questionSet());
    grading::FillScore(*r.record, r.graded, q.Number());
    r.page = review::PageOf(*r.record, m_choice.question);

    Attempt attempt;
    attempt.ticket = who.ticket;
    attempt.name = who.name;
    attempt.set = m_choice.set;
    // Whole seconds, rounded down: 95 500 ms gives 95. A timer that was never started gives 0.
    attempt.secondsUsed = static_cast<int>(m_started.isValid() ? m_started.elapsed() / 1000 : 0);
    attempt.mode = Mode::Practice;
    attempt.handedIn = QDateTime::currentDateTime();
    r.attempt = questionRecord(attempt, m_choice.question, r.graded);
    return r;
}

std::optional<review::ConstrueView> readExplanation(PracticeChoice choice, const QString &bankFolder)
{
    // Unlike question(), nothing is clamped here; the index below relies on isValidChoice() having
    // accepted the question.
    if (!isValidChoice(choice)) {
        return std::nullopt;
    }
    // The folder lives only in this function. The texts are read within the return expression,
    // before dir is destroyed and the folder removed.
    std::unique_ptr<QTemporaryDir> dir;
    const paper::SetOpenedAt opened = openInto(choice.set, bankFolder, dir);
    if (!opened.opened.ok()) {
        return std::nullopt;
    }
    const paper::ClsSet &set = *opened.sets[static_cast<std::size_t>(choice.question - 1)];
    return review::ConstrueView{choice.set,
                                startup::questions()[static_cast<std::size_t>(choice.question - 1)].Number(),
                                readText(set.TestTM()), readText(set.TestPX())};
}

} // namespace zelt::history
