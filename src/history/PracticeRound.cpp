#include "history/PracticeRound.h"

#include "grading/HandIn.h"
#include "grading/ProgramRunner.h"
#include "grading/TcScoreClss.h"
#include "history/ExamRecording.h"
#include "paper/QuestionSet.h"
#include "platform/AppLayout.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/Questions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zelt::history
{

namespace
{

std::unique_ptr<QTemporaryDir> newUnpackFolder()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zelt-practice-XXXXXX"));
    return dir->isValid() ? std::move(dir) : nullptr;
}

// Opens set into a fresh temporary folder; the folder stays valid as long as dir lives.
SetOpenedAt openInto(int set, const QString &bankFolder, std::unique_ptr<QTemporaryDir> &dir)
{
    dir = newUnpackFolder();
    if (!dir) {
        SetOpenedAt out;
        out.opened = {SetOpenError::DamagedArchive, QStringLiteral("no temporary folder to unpack into")};
        return out;
    }
    // Below the temporary folder, which only its owner may enter: the set in plain text holds the answers.
    return openSetAt(set, bankFolder, dir->path() + QStringLiteral("/set"));
}

QString readText(const QString &path)
{
    return path.isEmpty() ? QString() : review::LoadPlainText(path);
}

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
    return QDir::cleanPath(paths::userDataHome() + QStringLiteral("/zelt/practice"));
}

QString PracticeRound::defaultBankFolder()
{
    return paths::hostPath(layout::resourceFolder());
}

const QuestionInfo &PracticeRound::question() const
{
    return questions()[static_cast<std::size_t>(qBound(1, m_choice.question, 3) - 1)];
}

QString PracticeRound::workFolder() const
{
    return m_workRoot + QStringLiteral("/TC%1-").arg(m_choice.set, 3, 10, QLatin1Char('0')) + question().Section();
}

QString PracticeRound::unpackFolder() const
{
    return m_unpack ? m_unpack->path() + QStringLiteral("/set") : QString();
}

std::shared_ptr<ClsSet> PracticeRound::questionSet() const
{
    return m_sets[static_cast<std::size_t>(qBound(1, m_choice.question, 3) - 1)];
}

SetOpened PracticeRound::open(bool keepWork)
{
    m_sets = {};
    if (!isValidChoice(m_choice)) {
        return {SetOpenError::BadNumber, {}};
    }
    SetOpenedAt opened = openInto(m_choice.set, m_bankFolder, m_unpack);
    if (!opened.opened.ok()) {
        m_unpack.reset();
        return opened.opened;
    }
    m_sets = opened.sets;
    const std::optional<runner::QuestionFiles> files = runner::questionFiles(*questionSet(), unpackFolder());
    m_programFile = files ? files->sourceName : QString();
    m_marker = files ? files->marker : QString();
    try {
        handOut(keepWork);
    } catch (const Failure &e) {
        m_sets = {};
        return {SetOpenError::NoIndex, e.description()};
    }
    m_started.start();
    return {};
}

void PracticeRound::handOut(bool keepWork)
{
    const QString folder = workFolder();
    const bool keep = keepWork && !m_programFile.isEmpty() && !runner::fileIn(folder, m_programFile).isEmpty();
    if (!keep) {
        QDir(folder).removeRecursively();
    }
    if (!QDir().mkpath(folder)) {
        throw Failure(QStringLiteral("无法创建练习文件夹: ") + folder);
    }
    const QStringList files = questionSet()->TestTWJ();
    for (const QString &file : files) {
        const QString name = baseName(file);
        if (keep && name.compare(m_programFile, Qt::CaseInsensitive) == 0) {
            continue; // the candidate's own work
        }
        const QString target = folder + QLatin1Char('/') + name;
        QFile::remove(target);
        if (!QFile::copy(paths::hostPath(file), target)) {
            throw Failure(QStringLiteral("无法复制练习文件: ") + name);
        }
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

bool PracticeRound::restart(QString *error)
{
    if (!isOpen()) {
        return false;
    }
    try {
        handOut(false);
    } catch (const Failure &e) {
        if (error) {
            *error = e.description();
        }
        return false;
    }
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

PracticeResult PracticeRound::grade(const Candidate &who) const
{
    if (!isOpen()) {
        throw Failure(errors::objectNotSet());
    }
    const QuestionInfo &q = question();
    TcGrade::GradingContext context;
    context.examineeFolder = workFolder();
    context.unpackFolder = unpackFolder();
    PracticeResult r;
    r.graded = GradeQuestion(q, *questionSet(), context);
    r.record = std::make_shared<TcScoreClss>();
    r.record->BuildSets(questionSet());
    FillScore(*r.record, r.graded, q.Number());
    r.page = review::PageOf(*r.record, m_choice.question);

    Attempt attempt;
    attempt.ticket = who.ticket;
    attempt.name = who.name;
    attempt.set = m_choice.set;
    attempt.secondsUsed = static_cast<int>(m_started.isValid() ? m_started.elapsed() / 1000 : 0);
    attempt.mode = Mode::Practice;
    attempt.handedIn = QDateTime::currentDateTime();
    r.attempt = questionRecord(attempt, m_choice.question, r.graded);
    return r;
}

std::optional<review::ConstrueView> readExplanation(PracticeChoice choice, const QString &bankFolder)
{
    if (!isValidChoice(choice)) {
        return std::nullopt;
    }
    std::unique_ptr<QTemporaryDir> dir;
    const SetOpenedAt opened = openInto(choice.set, bankFolder, dir);
    if (!opened.opened.ok()) {
        return std::nullopt;
    }
    const ClsSet &set = *opened.sets[static_cast<std::size_t>(choice.question - 1)];
    return review::ConstrueView{choice.set, questions()[static_cast<std::size_t>(choice.question - 1)].Number(),
                                readText(set.TestTM()), readText(set.TestPX())};
}

} // namespace zelt::history
