// zelt-cli bank verify [--bank DIR] [--set N]: opens each question set the way a draw does and checks that it
// is complete and that its answers, hand-outs and scoring points agree with the grading engine.
#include "Commands.h"

#include "grading/CLineMatch.h"
#include "grading/ProgramRunner.h"
#include "grading/QuestionFiles.h"
#include "grading/RerunVerdicts.h"
#include "grading/ScoringFile.h"
#include "grading/TcGrade.h"
#include "paper/BankSettings.h"
#include "paper/Paper.h"
#include "paper/QuestionSet.h"
#include "platform/AppLayout.h"
#include "platform/Failure.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/IniFile.h"
#include "startup/Questions.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace zelt::cli
{

namespace
{

const QString usageText = QStringLiteral("bank verify [--bank DIR] [--set N]");

constexpr int lineQuestionMarks = 30;
constexpr int progQuestionMarks = 40;
constexpr int runTimeoutMs = 10000;
constexpr int compileTimeoutMs = 60000;
/// Exit status when every check that ran passed but the programs could not be run (no sandbox here).
constexpr int incompleteExit = 5;

struct Row {
    int set = 0;
    QString check;
    bool ok = false;
    QString detail;
    bool incomplete = false; ///< passed what could be checked, but not everything could
};

class Report
{
  public:
    void add(int set, const QString &check, bool ok, const QString &detail, bool incomplete = false)
    {
        m_rows.append({set, check, ok, detail, incomplete});
    }
    bool failed() const
    {
        return std::any_of(m_rows.begin(), m_rows.end(), [](const Row &r) { return !r.ok; });
    }
    bool incomplete() const
    {
        return std::any_of(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.incomplete; });
    }
    QString table() const
    {
        qsizetype checkWidth = 5;
        for (const Row &r : m_rows) {
            checkWidth = qMax(checkWidth, r.check.size());
        }
        QString out = QStringLiteral("套   %1  结果    说明\n").arg(QStringLiteral("检查"), -int(checkWidth));
        int failures = 0;
        for (const Row &r : m_rows) {
            failures += r.ok ? 0 : 1;
            out += QStringLiteral("%1  %2  %3  %4\n")
                       .arg(r.set, 3)
                       .arg(r.check, -int(checkWidth))
                       .arg(r.ok ? QStringLiteral("ok") : QStringLiteral("FAIL"), -6)
                       .arg(r.detail);
        }
        out += QStringLiteral("共%1项检查，%2项失败\n").arg(m_rows.size()).arg(failures);
        return out;
    }

  private:
    QList<Row> m_rows;
};

QString fileNameOf(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.section(QLatin1Char('/'), -1);
}

QString folderOf(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.section(QLatin1Char('/'), 0, -2);
}

// A file of the set unpacked into unpackFolder as it is named in the bank's sources: "blank/twj/BLANK1.C".
QString bankPath(const QString &unpackFolder, const QString &path)
{
    return QDir(platform::paths::hostPath(unpackFolder)).relativeFilePath(platform::paths::hostPath(path));
}

QString firstLines(const QString &text, int count)
{
    return text.trimmed().split(QLatin1Char('\n')).mid(0, count).join(QStringLiteral(" | "));
}

// The marks of a scoring-point file as the grading engine reads them.
struct Marks {
    int sum = 0;
    QStringList problems;
    QStringList firstRecordFields;
};

Marks marksOf(const QString &unpackFolder, const QString &scoringFile, qsizetype fieldCount, qsizetype marksField)
{
    Marks m;
    const grading::scoring::ScoringFile file =
        grading::scoring::ScoringFile::parse(startup::ReadWholeFile(scoringFile));
    m.firstRecordFields = file.fields(0);
    for (qsizetype i = 0; i < file.size(); ++i) {
        const QStringList fields = file.fields(i);
        if (fields.size() != fieldCount) {
            m.problems.append(QStringLiteral("%1第%2条记录有%3个字段，应为%4个：请改正这条记录（记录以###分隔）")
                                  .arg(bankPath(unpackFolder, scoringFile))
                                  .arg(i + 1)
                                  .arg(fields.size())
                                  .arg(fieldCount));
            continue;
        }
        const std::optional<qint16> marks = grading::scoring::marks(fields[marksField]);
        if (!marks) {
            m.problems.append(QStringLiteral("%1第%2条记录的分值“%3”不是16位整数：请改成分数")
                                  .arg(bankPath(unpackFolder, scoringFile))
                                  .arg(i + 1)
                                  .arg(fields[marksField]));
            continue;
        }
        m.sum += *marks;
    }
    return m;
}

// Grading of a question of the set unpacked for the check into unpackFolder, against the candidate files in folder.
grading::TcGrade::GradedQuestion gradeLine(const QString &unpackFolder, const QString &dfd, const QString &answer,
                                           const QString &folder)
{
    grading::TcGrade::GradingContext context;
    context.examineeFolder = folder;
    context.unpackFolder = unpackFolder;
    return grading::TcGrade::GradeLineQuestion(dfd, answer, context);
}

grading::TcGrade::GradedQuestion gradeProg(const QString &unpackFolder, const QString &dfd, const QString &folder)
{
    grading::TcGrade::GradingContext context;
    context.examineeFolder = folder;
    context.unpackFolder = unpackFolder;
    return grading::TcGrade::GradeProgQuestion(dfd, context);
}

QString gradeDetail(const grading::TcGrade::GradedQuestion &graded, int full)
{
    QString d = QStringLiteral("得%1分（满分%2）").arg(graded.gGradeTotal).arg(full);
    QStringList errors;
    for (const QString &e : graded.gPointErrors) {
        if (!e.isEmpty()) {
            errors.append(e);
        }
    }
    if (!errors.isEmpty()) {
        d += QStringLiteral("（") + errors.join(QStringLiteral("；")) + QStringLiteral("）");
    }
    return d;
}

struct Program {
    bool compiled = false;
    QString compilerOutput;
    bool timedOut = false;
};

// Compiles C sources with the system compiler, each distinct source text once per run.
class Compiler
{
  public:
    explicit Compiler(QString cc) : m_cc(std::move(cc)) {}
    bool available() const { return !m_cc.isEmpty() && m_dir.isValid(); }

    /// The executable built from source (empty when it does not compile) and the compiler's output.
    std::pair<QString, QString> compile(const QString &source)
    {
        const QByteArray key = QCryptographicHash::hash(startup::ReadBytes(source), QCryptographicHash::Sha256);
        const auto cached = m_built.constFind(key);
        if (cached != m_built.cend()) {
            return *cached;
        }
        const QString exe = m_dir.path() + QStringLiteral("/program%1").arg(m_built.size() + 1);
        QProcess cc;
        cc.setProcessChannelMode(QProcess::MergedChannels);
        cc.setStandardInputFile(QProcess::nullDevice());
        // "-x c": the exam's file names end in ".C", which the compiler would otherwise take for C++.
        cc.start(m_cc, {QStringLiteral("-w"), QStringLiteral("-o"), exe, QStringLiteral("-x"), QStringLiteral("c"),
                        platform::paths::hostPath(source), QStringLiteral("-lm")});
        std::pair<QString, QString> result;
        if (!cc.waitForFinished(compileTimeoutMs)) {
            cc.kill();
            cc.waitForFinished();
            result.second = QStringLiteral("编译器未能结束");
        } else {
            result.second = QString::fromLocal8Bit(cc.readAll());
            if (cc.exitStatus() == QProcess::NormalExit && cc.exitCode() == 0 && QFileInfo(exe).isExecutable()) {
                result.first = exe;
            }
        }
        m_built.insert(key, result);
        return result;
    }

  private:
    QString m_cc;
    QTemporaryDir m_dir;
    QHash<QByteArray, std::pair<QString, QString>> m_built;
};

/// The line of the marker that announces answer place `answer` (from 0) in lines, counting from 1; 0 when none.
qsizetype markerLineNo(const QStringList &lines, const QString &marker, int answer)
{
    const qsizetype at = grading::TcGrade::AnswerLineIndex(lines, marker, answer);
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (lines[i].contains(marker)) {
            return i + 1;
        }
    }
    return 0;
}

/// The grader collects the candidate's lines after the markers of the file each scoring record names, so that
/// file as handed out must carry every record's marker, once per answer place before it; and the hand-out with the
/// reference answer's lines put at its own answer places must earn the full marks. Returns whether both hold and
/// the row's detail.
std::pair<bool, QString> checkHandoutMarkers(const QString &unpackFolder, const QString &dfd, const QString &answer,
                                             const QStringList &handouts, const QString &workFolder)
{
    const grading::scoring::ScoringFile points = grading::scoring::ScoringFile::parse(startup::ReadWholeFile(dfd));
    const QStringList reference = startup::SplitLines(startup::ReadWholeFile(answer));
    const auto handoutNamed = [&handouts](const QString &name) {
        for (const QString &h : handouts) {
            if (fileNameOf(h).compare(fileNameOf(name), Qt::CaseInsensitive) == 0) {
                return h;
            }
        }
        return QString();
    };
    QStringList failures;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QStringList fields = points.fields(i);
        if (fields.size() != grading::scoring::lineFieldCount) {
            continue; // reported by the marks check
        }
        const QString &file = fields[grading::scoring::lineFile];
        const QString &marker = fields[grading::scoring::lineMarker];
        const QString handout = handoutNamed(file);
        if (handout.isEmpty()) {
            failures.append(QStringLiteral("%1第%2条记录的文件%3不是发下的文件：请改正记录的文件名，或在download.ini的"
                                           "twj中加上这个文件")
                                .arg(bankPath(unpackFolder, dfd))
                                .arg(i + 1)
                                .arg(file));
            continue;
        }
        const QStringList lines = startup::SplitLines(startup::ReadWholeFile(handout));
        if (grading::TcGrade::AnswerLineIndex(lines, marker, int(i)) >= 0) {
            continue;
        }
        int places = 0;
        while (grading::TcGrade::AnswerLineIndex(lines, marker, places) >= 0) {
            ++places;
        }
        const qsizetype inReference = markerLineNo(reference, marker, int(i));
        failures.append(
            QStringLiteral("%1只有%2处标记“%3”，缺第%4处：请在发下文件的第%4处答案行之前补上标记行%5")
                .arg(bankPath(unpackFolder, handout))
                .arg(places)
                .arg(marker)
                .arg(i + 1)
                .arg(inReference > 0
                         ? QStringLiteral("（如%1第%2行）").arg(bankPath(unpackFolder, answer)).arg(inReference)
                         : QString()));
    }
    if (!failures.isEmpty()) {
        return {false, failures.join(QStringLiteral("；"))};
    }
    if (points.size() == 0) {
        return {false, QStringLiteral("%1中没有评分记录").arg(bankPath(unpackFolder, dfd))};
    }

    // The hand-out with the reference answer's lines at its answer places, as a fully correct candidate hands in.
    const QString file = points.field(0, grading::scoring::lineFile);
    const QString marker = points.field(0, grading::scoring::lineMarker);
    const QString handout = handoutNamed(file);
    QStringList candidate = startup::SplitLines(startup::ReadWholeFile(handout));
    for (int i = 0; i < int(points.size()); ++i) {
        const qsizetype from = grading::TcGrade::AnswerLineIndex(reference, marker, i);
        const qsizetype to = grading::TcGrade::AnswerLineIndex(candidate, marker, i);
        if (from < 0) {
            return {false, QStringLiteral("%1没有第%2处标记“%3”：请在答案文件的第%2处答案行之前补上标记行")
                               .arg(bankPath(unpackFolder, answer))
                               .arg(i + 1)
                               .arg(marker)};
        }
        candidate[to] = reference[from];
    }
    QDir().mkpath(workFolder);
    for (const QString &h : handouts) {
        startup::CopyFile(h, workFolder + QLatin1Char('/') + fileNameOf(h));
    }
    QFile out(workFolder + QLatin1Char('/') + fileNameOf(handout));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(platform::gbk::encode(candidate.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0) {
        return {false, QStringLiteral("无法写入%1").arg(out.fileName())};
    }
    out.close();
    const grading::TcGrade::GradedQuestion graded = gradeLine(unpackFolder, dfd, answer, workFolder);
    const QString detail =
        QStringLiteral("%1的%2处标记都在；填入参考答案的答案行后").arg(fileNameOf(handout)).arg(points.size()) +
        gradeDetail(graded, lineQuestionMarks);
    return {graded.gGradeTotal == lineQuestionMarks, detail};
}

// ---- Alternative lines and programs --------------------------------------------------------------------------
// Beside its scoring-point file a blank or modi question keeps "alt.txt": for each scoring point, lines a good
// candidate might write there. "point N" starts the lines of point N (counting from 1); "+ text" is a correct line
// that must earn the point, "- text" a wrong one that must not ("text" is the rest of the line, spaces kept); "#"
// starts a comment. Each line is put into the answer program in place of the point's answer line (after the same
// indentation) and graded. A prog question keeps whole programs in "alt/": RIGHT*.C must earn the full marks,
// WRONG*.C must earn less. Besides, each point's reference line is tried with a stray semicolon, a second statement
// and an unbalanced parenthesis added, none of which may earn, and every key of the C comparison must read as C.

struct AltLine {
    int point = 0; // counting from 1
    bool correct = false;
    QString text;
    int lineNo = 0;
};

struct AltFile {
    QList<AltLine> lines;
    QStringList problems;
};

AltFile readAlternatives(const QString &path)
{
    AltFile f;
    const QStringList lines = startup::SplitLines(startup::ReadWholeFile(path));
    int point = 0;
    static const QRegularExpression pointLine(QStringLiteral("^point\\s+(\\d+)\\s*$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        const int lineNo = int(i) + 1;
        if (l.trimmed().isEmpty() || l.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QRegularExpressionMatch m = pointLine.match(l);
        if (m.hasMatch()) {
            point = m.captured(1).toInt();
            continue;
        }
        if ((l.startsWith(QStringLiteral("+ ")) || l.startsWith(QStringLiteral("- "))) && point > 0) {
            f.lines.append({point, l.startsWith(QLatin1Char('+')), l.mid(2), lineNo});
            continue;
        }
        f.problems.append(QStringLiteral("第%1行无法理解：“%2”").arg(lineNo).arg(l));
    }
    return f;
}

/// Whether a line of C lacks the ";" that ends it: a statement or declaration, not a control line (if, for, while,
/// switch, else, do), a label, a preprocessor line or a function's header, that ends in neither ";" nor a brace.
bool missingSemicolon(const QString &text)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"));
    static const QRegularExpression control(QStringLiteral("^(if|for|while|switch|else|do|case|default)\\b"));
    // A type (a run of words and stars) and a name before a parameter list closed at the end of the line.
    static const QRegularExpression header(QStringLiteral("^(?!return\\b)[A-Za-z_][\\w\\s*]*[\\s*]\\w+\\s*\\(.*\\)$"));
    const QString line = QString(text).remove(comment).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
        return false;
    }
    const QChar last = line.back();
    if (last == QLatin1Char(';') || last == QLatin1Char('{') || last == QLatin1Char('}') || last == QLatin1Char(':')) {
        return false;
    }
    return !control.match(line).hasMatch() && !header.match(line).hasMatch();
}

/// Checks every line of a question's alternatives file against its scoring points; the failures name the point
/// and the line. Returns the row's detail and whether all held.
std::pair<bool, QString> checkAlternatives(const QString &unpackFolder, const QString &altFile, const QString &dfd,
                                           const QString &answer, const QString &workFolder)
{
    if (!startup::FileExists(altFile)) {
        return {false, QStringLiteral("没有备选答案文件%1").arg(fileNameOf(altFile))};
    }
    const AltFile alt = readAlternatives(altFile);
    QStringList failures = alt.problems;

    const grading::scoring::ScoringFile points = grading::scoring::ScoringFile::parse(startup::ReadWholeFile(dfd));
    const QString sourceName = points.field(0, grading::scoring::lineFile);
    const QString marker = points.field(0, grading::scoring::lineMarker);
    const QStringList reference = startup::SplitLines(startup::ReadWholeFile(answer));

    QList<int> rightCount(points.size(), 0), wrongCount(points.size(), 0);
    int checked = 0;
    for (const AltLine &a : alt.lines) {
        const QString where = QStringLiteral("第%1处（alt.txt第%2行）").arg(a.point).arg(a.lineNo);
        if (a.point > points.size()) {
            failures.append(where + QStringLiteral("：本题只有%1处").arg(points.size()));
            continue;
        }
        const qsizetype at = grading::TcGrade::AnswerLineIndex(reference, marker, a.point - 1);
        if (at < 0) {
            failures.append(where + QStringLiteral("：答案程序中没有这一处"));
            continue;
        }
        QStringList candidate = reference;
        candidate[at] = grading::TcGrade::LeadingSpace(reference[at]) + a.text;
        const QString folder = workFolder + QStringLiteral("/alt%1").arg(++checked);
        QDir().mkpath(folder);
        QFile out(folder + QLatin1Char('/') + sourceName);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(platform::gbk::encode(candidate.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0) {
            failures.append(where + QStringLiteral("：无法写入%1").arg(out.fileName()));
            continue;
        }
        out.close();
        const int marks = points.lineMarksOf(a.point - 1).value_or(0);
        const int earned = gradeLine(unpackFolder, dfd, answer, folder).gPointScores.value(a.point - 1);
        (a.correct ? rightCount : wrongCount)[a.point - 1] += 1;
        if (a.correct && earned != marks) {
            failures.append(where + QStringLiteral("：正确的行未得分：") + a.text.trimmed());
        } else if (!a.correct && earned != 0) {
            failures.append(where + QStringLiteral("：错误的行得分：") + a.text.trimmed());
        }
    }
    // Whatever the alternatives file says, no point may earn with a stray semicolon after a control line, a second
    // statement or an unbalanced parenthesis added to its reference line, and every key must read as C.
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QString keys = points.field(i, grading::scoring::lineExpected);
        if (grading::TcGrade::isCLineKind(points.field(i, grading::scoring::lineKind))) {
            for (const QString &bad : grading::cline::unreadableKeys(keys)) {
                failures.append(QStringLiteral("第%1处：关键字不是合法的C：%2").arg(i + 1).arg(bad));
            }
            const QStringList keyList = keys.split(grading::scoring::variantSeparator);
            for (qsizetype k = 0; k < keyList.size(); ++k) {
                if (missingSemicolon(keyList[k])) {
                    failures.append(
                        QStringLiteral("第%1处：%2第%3条记录的关键字第%4个“%5”缺少分号：请在这个关键字末尾补上“;”")
                            .arg(i + 1)
                            .arg(bankPath(unpackFolder, dfd))
                            .arg(i + 1)
                            .arg(k + 1)
                            .arg(keyList[k].trimmed()));
                }
            }
        } else {
            for (const QString &key : keys.split(grading::scoring::variantSeparator)) {
                if (key.count(QLatin1Char('(')) != key.count(QLatin1Char(')'))) {
                    failures.append(QStringLiteral("第%1处：关键字括号不配对：%2").arg(i + 1).arg(key));
                }
            }
        }
        const qsizetype at = grading::TcGrade::AnswerLineIndex(reference, marker, int(i));
        if (at < 0) {
            continue;
        }
        const QString line = reference[at].trimmed();
        QList<std::pair<QString, QString>> probes;
        if (missingSemicolon(line)) {
            // The reference is what is broken here, not the keys: a ";" added makes it right.
            failures.append(QStringLiteral("第%1处：答案文件%2第%3行“%4”缺少分号：请在答案行末尾补上“;”")
                                .arg(i + 1)
                                .arg(bankPath(unpackFolder, answer))
                                .arg(at + 1)
                                .arg(line));
        } else if (!line.endsWith(QLatin1Char(';')) && !line.endsWith(QLatin1Char('{')) &&
                   !line.endsWith(QLatin1Char('}'))) {
            probes.append({QStringLiteral("多余的分号"), line + QLatin1Char(';')});
        }
        probes.append({QStringLiteral("第二条语句"), line + QStringLiteral(" i++;")});
        probes.append({QStringLiteral("括号不配对"), line.endsWith(QLatin1Char(';'))
                                                         ? line.chopped(1) + QStringLiteral(");")
                                                         : line + QLatin1Char(')')});
        for (const auto &[what, probe] : probes) {
            QStringList candidate = reference;
            candidate[at] = grading::TcGrade::LeadingSpace(reference[at]) + probe;
            const QString folder = workFolder + QStringLiteral("/probe%1").arg(++checked);
            QDir().mkpath(folder);
            QFile out(folder + QLatin1Char('/') + sourceName);
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(platform::gbk::encode(candidate.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0) {
                failures.append(QStringLiteral("第%1处：无法写入%2").arg(i + 1).arg(out.fileName()));
                continue;
            }
            out.close();
            if (gradeLine(unpackFolder, dfd, answer, folder).gPointScores.value(i) != 0) {
                failures.append(
                    QStringLiteral("第%1处（答案第%2行）：%3仍得分：%4").arg(i + 1).arg(at + 1).arg(what, probe));
            }
        }
    }
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (rightCount[i] == 0 || wrongCount[i] == 0) {
            failures.append(QStringLiteral("第%1处：需要正确和错误的行（正确%2行，错误%3行）")
                                .arg(i + 1)
                                .arg(rightCount[i])
                                .arg(wrongCount[i]));
        }
    }
    if (!failures.isEmpty()) {
        return {false, failures.join(QStringLiteral("；"))};
    }
    int right = 0, wrong = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        right += rightCount[i];
        wrong += wrongCount[i];
    }
    return {true,
            QStringLiteral("%1行正确的行得分，%2行错误的行不得分，共%3处").arg(right).arg(wrong).arg(points.size())};
}

// ---- Keys and correct alternatives run in the reference answer ----------------------------------------------
// Each key entry of a line question (every one of the C comparison, and those of the other rules that read as a
// whole line of C) and each correct line of alt.txt, put into the reference answer in place of the point's
// answer line, must compile as the rerun compiles and, run in the rerun's sandbox, behave as the reference answer
// does: the same output and the same files written. At a point marked as depending on 16-bit int a line that
// runs otherwise here is noted, not failed: this machine's int has 32 bits, and only 16 bits may tell.

/// What the behaviour check can do on this machine.
/// Runs already made in this verification, by what went into them: sets that share a question (as a test bank's
/// do) compile and run each program once.
class RunCache
{
  public:
    grading::runner::ProgramRun get(const QByteArray &key, const std::function<grading::runner::ProgramRun()> &make)
    {
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_runs.constFind(key);
            if (found != m_runs.cend()) {
                return *found;
            }
        }
        grading::runner::ProgramRun run = make();
        run.folder.reset();
        const std::lock_guard lock(m_mutex);
        m_runs.insert(key, run);
        return run;
    }

  private:
    std::mutex m_mutex;
    QHash<QByteArray, grading::runner::ProgramRun> m_runs;
};

struct RunCheck {
    std::shared_ptr<RunCache> cache = std::make_shared<RunCache>();
    grading::runner::Settings settings;
    bool run = false; ///< programs run (the sandbox isolates them); else they are only compiled
    QString skipped;  ///< why they are not run
};

RunCheck runCheck()
{
    RunCheck c;
    c.settings.run.dropOutputPastLimit = true;
    if (platform::sandbox::available() == platform::sandbox::Isolation::Namespaces) {
        c.run = true;
    } else {
        // A compiler does not run what it compiles: it may run with the limits alone. Programs from the bank, which
        // teachers extend, are not run unisolated.
        c.settings.compileOnly = true;
        c.settings.unisolatedAllowed = true;
        c.skipped = platform::sandbox::isolationProblem();
    }
    return c;
}

/// Calls work(i) for i from 0 to count - 1 on as many threads as the machine has processors.
void inParallel(qsizetype count, const std::function<void(qsizetype)> &work)
{
    std::atomic<qsizetype> next{0};
    const int threads = int(std::clamp<qsizetype>(count, 1, qMax(1, QThread::idealThreadCount())));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (qsizetype i = next++; i < count; i = next++) {
                work(i);
            }
        });
    }
    for (std::thread &t : pool) {
        t.join();
    }
}

QString firstError(const QString &messages)
{
    const QStringList lines = messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &l : lines) {
        if (l.contains(QLatin1String("error"))) {
            return l.trimmed();
        }
    }
    return lines.isEmpty() ? QString() : lines.first().trimmed();
}

struct BehaviourResult {
    bool ok = true;
    bool incomplete = false; ///< the programs were compiled but not run
    QString detail;
};

/// Checks the keys and the correct alternatives of one line question (questionName: "程序填空" or "程序修改").
BehaviourResult checkLineBehaviour(int set, const QString &questionName, const grading::runner::QuestionFiles &question,
                                   const QString &altFile, const RunCheck &check)
{
    BehaviourResult result;
    const QString where = QStringLiteral("第%1套%2").arg(set).arg(questionName);
    const grading::scoring::ScoringFile points =
        grading::scoring::ScoringFile::parse(startup::ReadWholeFile(question.scoringFile));

    struct Line {
        int point = 0;  // from 0
        QString source; // "关键字第2个", "alt.txt第12行"
        QString text;
        grading::runner::ProgramRun run;
    };
    QList<Line> lines;
    QSet<QString> seen;
    int same = 0;
    const auto add = [&](int point, const QString &source, const QString &text) {
        const QString referenceLine = question.referenceLines.value(point);
        const std::optional<QString> form = grading::cline::normalForm(text);
        const std::optional<QString> referenceForm = grading::cline::normalForm(referenceLine);
        // A line of the reference's own form is the reference program; a line of a form already taken is the same
        // program as that one.
        if ((form && form == referenceForm) ||
            seen.contains(QString::number(point) + QLatin1Char('\n') + form.value_or(text.trimmed()))) {
            ++same;
            return;
        }
        seen.insert(QString::number(point) + QLatin1Char('\n') + form.value_or(text.trimmed()));
        lines.append({point, source, text.trimmed(), {}});
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const bool strict = grading::TcGrade::isCLineKind(points.field(i, grading::scoring::lineKind));
        const QStringList keys =
            points.field(i, grading::scoring::lineExpected).split(grading::scoring::variantSeparator);
        for (qsizetype k = 0; k < keys.size(); ++k) {
            // Of the other rules only the keys that are a whole line of C can stand in for the answer line.
            if (strict || grading::cline::normalForm(keys[k])) {
                add(int(i), QStringLiteral("关键字第%1个").arg(k + 1), keys[k]);
            }
        }
    }
    if (startup::FileExists(altFile)) {
        for (const AltLine &a : readAlternatives(altFile).lines) {
            if (a.correct && a.point >= 1 && a.point <= points.size()) {
                add(a.point - 1, QStringLiteral("alt.txt第%1行").arg(a.lineNo), a.text);
            }
        }
    }

    // What a run depends on besides the line: the reference answer and the files it reads.
    QCryptographicHash program(QCryptographicHash::Sha256);
    program.addData(startup::ReadBytes(question.reference));
    for (const QString &input : question.inputs) {
        program.addData(QByteArray(1, '\0') + fileNameOf(input).toUtf8() + QByteArray(1, '\0') +
                        startup::ReadBytes(input));
    }
    const QByteArray questionKey = program.result();
    const auto keyOf = [&questionKey](int point, const QString &line) {
        return QCryptographicHash::hash(questionKey + QByteArray::number(point) + QByteArray(1, '\0') + line.toUtf8(),
                                        QCryptographicHash::Sha256);
    };

    // The reference answer runs beside the lines (job 0); the lines are compared with it afterwards.
    grading::runner::ProgramRun reference;
    inParallel(lines.size() + 1, [&](qsizetype job) {
        if (job == 0) {
            reference = check.cache->get(keyOf(-1, QString()), [&] {
                return grading::runner::compileAndRun(question.reference, question.inputs, check.settings);
            });
            return;
        }
        Line &l = lines[job - 1];
        // Only an opening brace may follow a key: it stays where the reference line has it.
        const QString referenceLine = question.referenceLines.value(l.point);
        QString text = l.text;
        if (referenceLine.trimmed().endsWith(QLatin1Char('{')) && !text.endsWith(QLatin1Char('{'))) {
            text += QStringLiteral(" {");
        }
        const QString line = grading::TcGrade::LeadingSpace(referenceLine) + text;
        l.run = check.cache->get(keyOf(l.point, line), [&] {
            return grading::runner::runReferenceWith(question, l.point, line, check.settings);
        });
    });
    const QString referenceName = bankPath(question.unpackFolder, question.reference);
    if (!reference.compiled.ok || (check.run && !reference.ranToEnd())) {
        result.ok = false;
        result.detail = where + QStringLiteral("参考答案程序未能") +
                        (reference.compiled.ok ? QStringLiteral("运行：") + reference.reason()
                                               : QStringLiteral("编译：") + firstError(reference.compiled.messages) +
                                                     QStringLiteral("：请改正答案文件") + referenceName);
        return result;
    }
    // This compiler accepts more than C89; what it only warns about, Turbo C refuses.
    if (!reference.compiled.c89Warnings.isEmpty()) {
        result.ok = false;
        result.detail = where + QStringLiteral("参考答案程序不是C89，Turbo C不能编译：") +
                        reference.compiled.c89Warnings.first().trimmed() + QStringLiteral("：请把答案文件") +
                        referenceName + QStringLiteral("的这一行改成C89的写法");
        return result;
    }

    QStringList failures, notes;
    for (const Line &l : lines) {
        const QString what = where + QStringLiteral("第%1处%2 %3").arg(l.point + 1).arg(l.source, l.text);
        const bool int16 = question.int16Points.value(l.point);
        if (!l.run.compiled.ok) {
            failures.append(what + QStringLiteral("：放入参考答案后不能编译（") + firstError(l.run.compiled.messages) +
                            QLatin1Char(')'));
        } else if (check.run && !grading::runner::sameBehaviour(l.run, reference)) {
            const QString how = l.run.ranToEnd() ? QStringLiteral("运行结果与参考答案不同") : l.run.reason();
            if (int16) {
                notes.append(what + QStringLiteral("：本机（32位int）") + how +
                             QStringLiteral("，取决于16位int，无法判断"));
            } else {
                failures.append(what + QStringLiteral("：放入参考答案后") + how);
            }
        }
    }
    if (!failures.isEmpty()) {
        result.ok = false;
        result.detail = failures.join(QStringLiteral("；"));
        return result;
    }
    result.incomplete = !check.run;
    result.detail = check.run ? QStringLiteral("%1行放入参考答案后编译、运行与参考答案一致").arg(lines.size())
                              : QStringLiteral("%1行放入参考答案后都能编译；运行检查已跳过（没有可用的沙箱：%2）")
                                    .arg(lines.size())
                                    .arg(check.skipped);
    if (same > 0) {
        result.detail += QStringLiteral("（另有%1行与参考答案行或已查的行写法相同）").arg(same);
    }
    if (!notes.isEmpty()) {
        result.detail += QStringLiteral("；") + notes.join(QStringLiteral("；"));
    }
    return result;
}

class SetCheck
{
  public:
    SetCheck(int set, const QString &bankDir, Compiler &compiler, Report &report, const RunCheck &runCheck)
        : m_set(set), m_bank(bankDir), m_cc(compiler), m_report(report), m_runCheck(runCheck)
    {
    }

    void run()
    {
        const QString archive = m_bank + QLatin1Char('/') + paper::bank::archiveName(m_set);
        if (!QFileInfo(archive).isFile()) {
            add(QStringLiteral("archive"), false, QStringLiteral("%1 不存在").arg(archive));
            return;
        }
        if (!m_work.isValid()) {
            add(QStringLiteral("archive"), false, QStringLiteral("无法创建临时文件夹"));
            return;
        }
        m_unpack = m_work.path() + QStringLiteral("/unpack");
        const paper::SetOpened opened = paper::openSetForTool(m_state, m_set, m_bank, m_unpack);
        if (!opened.ok()) {
            add(QStringLiteral("open"), false, opened.description());
            return;
        }
        add(QStringLiteral("open"), true, QStringLiteral("已解压，找到标记记录"));
        index();
        texts();
        placeholders();
        lineQuestion(QStringLiteral("blank"), m_state.BlankSet);
        lineQuestion(QStringLiteral("modi"), m_state.ModiSet);
        progQuestion(m_state.ProgSet);
        lineAlternatives(QStringLiteral("blank"), m_state.BlankSet);
        lineAlternatives(QStringLiteral("modi"), m_state.ModiSet);
        // The two line questions' programs are compiled and run at the same time.
        std::pair<bool, BehaviourResult> blank, modi;
        std::thread other([&] { modi = lineBehaviour(startup::questions()[1].TypeName(), m_state.ModiSet); });
        blank = lineBehaviour(startup::questions()[0].TypeName(), m_state.BlankSet);
        other.join();
        m_report.add(m_set, QStringLiteral("blank behaviour"), blank.second.ok, blank.second.detail,
                     blank.second.incomplete);
        m_report.add(m_set, QStringLiteral("modi behaviour"), modi.second.ok, modi.second.detail,
                     modi.second.incomplete);
        progAlternatives(m_state.ProgSet);
    }

  private:
    void add(const QString &check, bool ok, const QString &detail) { m_report.add(m_set, check, ok, detail); }

    QString freshFolder(const QString &name)
    {
        const QString folder = m_work.path() + QStringLiteral("/%1-%2").arg(name).arg(++m_folders);
        QDir().mkpath(folder);
        return folder;
    }

    static void copyHandouts(const QStringList &handouts, const QString &folder)
    {
        for (const QString &h : handouts) {
            startup::CopyFile(h, folder + QLatin1Char('/') + fileNameOf(h));
        }
    }

    // The index names every file kind for every question, and every path lies inside the unpack folder.
    void index()
    {
        static const QStringList sections{QStringLiteral("blank"), QStringLiteral("modi"), QStringLiteral("prog")};
        static const QStringList required{QStringLiteral("tm"), QStringLiteral("twj"), QStringLiteral("da"),
                                          QStringLiteral("dfd"), QStringLiteral("px")};
        QStringList missing, bad;
        int paths = 0;
        const QString root = QFileInfo(m_unpack).canonicalFilePath();
        for (const QString &section : sections) {
            for (const QString &key : required + QStringList{QStringLiteral("fj")}) {
                const QString value = startup::ReadIni(section, key, m_state.DownloadIni());
                if (value.isEmpty()) {
                    if (key != QLatin1String("fj")) {
                        missing.append(QStringLiteral("[%1] %2").arg(section, key));
                    }
                    continue;
                }
                const QStringList parts = value.split(QLatin1Char('*'));
                for (const QString &rel : parts) {
                    ++paths;
                    if (!platform::paths::isContainedRelative(rel)) {
                        bad.append(QStringLiteral("[%1] %2 “%3”在解压文件夹以外").arg(section, key, rel));
                        continue;
                    }
                    const QFileInfo fi(platform::paths::hostPath(m_unpack + QLatin1Char('/') + rel));
                    const QString canonical = fi.canonicalFilePath();
                    if (!fi.isFile()) {
                        bad.append(QStringLiteral("[%1] %2 “%3”不存在").arg(section, key, rel));
                    } else if (!canonical.startsWith(root + QLatin1Char('/'))) {
                        bad.append(QStringLiteral("[%1] %2 “%3”在解压文件夹以外").arg(section, key, rel));
                    }
                }
            }
        }
        add(QStringLiteral("index"), missing.isEmpty(),
            missing.isEmpty() ? QStringLiteral("blank、modi、prog都有tm、twj、da、dfd、px")
                              : QStringLiteral("缺少") + missing.join(QStringLiteral("、")));
        add(QStringLiteral("paths"), bad.isEmpty(),
            bad.isEmpty() ? QStringLiteral("%1个路径都在解压文件夹内").arg(paths) : bad.join(QStringLiteral("；")));
    }

    // Every file without NUL bytes is text and must decode from GBK without replacement or private-use
    // characters.
    void texts()
    {
        QStringList bad;
        int count = 0;
        QDirIterator it(m_unpack, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray bytes = startup::ReadBytes(path);
            if (bytes.contains('\0')) {
                continue;
            }
            ++count;
            const QString text = platform::gbk::decode(bytes);
            // Bytes of GBK's user-defined areas decode to private-use characters that no font shows.
            const bool privateUse = std::any_of(text.begin(), text.end(),
                                                [](QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF; });
            if (text.contains(QChar::ReplacementCharacter) || privateUse) {
                bad.append(QDir(m_unpack).relativeFilePath(path));
            }
        }
        add(QStringLiteral("text"), bad.isEmpty(),
            bad.isEmpty() ? QStringLiteral("%1个文本文件都是GBK编码").arg(count)
                          : QStringLiteral("不是GBK编码：") + bad.join(QStringLiteral("、")));
    }

    // No answer file still holds a blank's placeholder such as ___1___.
    void placeholders()
    {
        static const QRegularExpression placeholder(QStringLiteral("___\\d___"));
        QStringList bad;
        int count = 0;
        for (const auto &set : {m_state.BlankSet, m_state.ModiSet, m_state.ProgSet}) {
            if (!set) {
                continue;
            }
            try {
                const QStringList answers = set->TestDA();
                for (const QString &a : answers) {
                    ++count;
                    const QRegularExpressionMatch m = placeholder.match(startup::ReadWholeFile(a));
                    if (m.hasMatch()) {
                        bad.append(QStringLiteral("%1中留有%2").arg(fileNameOf(a), m.captured()));
                    }
                }
            } catch (const platform::Failure &) {
                // A question without answer files is reported by the index check.
            }
        }
        add(QStringLiteral("placeholders"), bad.isEmpty(),
            bad.isEmpty() ? QStringLiteral("%1个答案文件完整").arg(count) : bad.join(QStringLiteral("；")));
    }

    void lineQuestion(const QString &name, const std::shared_ptr<paper::ClsSet> &set)
    {
        try {
            if (!set) {
                throw platform::Failure(QStringLiteral("题目未能建立"));
            }
            const QString dfd = set->TestDFD();
            const QString answer = set->TestDA().value(0);
            const QStringList handouts = set->TestTWJ();

            const Marks marks =
                marksOf(m_state.ResTempFolder, dfd, grading::scoring::lineFieldCount, grading::scoring::lineMarks);
            add(name + QStringLiteral(" marks"), marks.problems.isEmpty() && marks.sum == lineQuestionMarks,
                marks.problems.isEmpty() ? QStringLiteral("评分点合计%1分").arg(marks.sum)
                                         : marks.problems.join(QStringLiteral("；")));

            const QString answerFolder = freshFolder(name + QStringLiteral("-answer"));
            startup::CopyFile(answer, answerFolder + QLatin1Char('/') + fileNameOf(handouts.value(0)));
            const grading::TcGrade::GradedQuestion answered =
                gradeLine(m_state.ResTempFolder, dfd, answer, answerFolder);
            add(name + QStringLiteral(" answer"), answered.gGradeTotal == lineQuestionMarks,
                gradeDetail(answered, lineQuestionMarks));

            const auto [markersOk, markersDetail] = checkHandoutMarkers(m_state.ResTempFolder, dfd, answer, handouts,
                                                                        freshFolder(name + QStringLiteral("-markers")));
            add(name + QStringLiteral(" markers"), markersOk, markersDetail);

            const QString handoutFolder = freshFolder(name + QStringLiteral("-handout"));
            copyHandouts(handouts, handoutFolder);
            const qint16 handedOut = gradeLine(m_state.ResTempFolder, dfd, answer, handoutFolder).gGradeTotal;
            add(name + QStringLiteral(" hand-out"), handedOut == 0,
                QStringLiteral("得%1分（满分%2）").arg(handedOut).arg(lineQuestionMarks));
        } catch (const platform::Failure &f) {
            add(name, false, f.description());
        }
    }

    Program compileAndRun(const QString &source, const QString &workFolder)
    {
        Program p;
        const auto [exe, output] = m_cc.compile(source);
        p.compiled = !exe.isEmpty();
        p.compilerOutput = output;
        if (!p.compiled) {
            return p;
        }
        QProcess prog;
        prog.setWorkingDirectory(workFolder);
        prog.setStandardInputFile(QProcess::nullDevice());
        prog.setStandardOutputFile(QProcess::nullDevice());
        prog.setStandardErrorFile(QProcess::nullDevice());
        prog.start(exe, {});
        if (!prog.waitForFinished(runTimeoutMs)) {
            prog.kill();
            prog.waitForFinished();
            p.timedOut = true;
        }
        return p;
    }

    void progQuestion(const std::shared_ptr<paper::ClsSet> &set)
    {
        try {
            if (!set) {
                throw platform::Failure(QStringLiteral("题目未能建立"));
            }
            const QString dfd = set->TestDFD();
            const QString reference = set->TestDA().value(0);
            const QStringList handouts = set->TestTWJ();

            const Marks marks =
                marksOf(m_state.ResTempFolder, dfd, grading::scoring::progFieldCount, grading::scoring::progMarks);
            add(QStringLiteral("prog marks"), marks.problems.isEmpty() && marks.sum == progQuestionMarks,
                marks.problems.isEmpty() ? QStringLiteral("评分点合计%1分").arg(marks.sum)
                                         : marks.problems.join(QStringLiteral("；")));
            const QString resultFile = marks.firstRecordFields.value(grading::scoring::progResultFile);

            if (!m_cc.available()) {
                add(QStringLiteral("prog reference"), false, QStringLiteral("PATH中找不到C编译器（cc）"));
                return;
            }

            const QString refFolder = freshFolder(QStringLiteral("prog-reference"));
            copyHandouts(handouts, refFolder);
            const Program ref = compileAndRun(reference, refFolder);
            if (!ref.compiled) {
                add(QStringLiteral("prog reference"), false,
                    QStringLiteral("不能编译：") + firstLines(ref.compilerOutput, 3));
            } else if (ref.timedOut) {
                add(QStringLiteral("prog reference"), false, QStringLiteral("10秒内未结束"));
            } else {
                const grading::TcGrade::GradedQuestion graded = gradeProg(m_state.ResTempFolder, dfd, refFolder);
                add(QStringLiteral("prog reference"), graded.gGradeTotal == progQuestionMarks,
                    gradeDetail(graded, progQuestionMarks));
            }

            // The hand-out program is the hand-out file with the reference's name (PROG1.C), else the first one.
            QString handout = handouts.value(0);
            for (const QString &h : handouts) {
                if (fileNameOf(h).compare(fileNameOf(reference), Qt::CaseInsensitive) == 0) {
                    handout = h;
                }
            }
            const QString outFolder = freshFolder(QStringLiteral("prog-handout"));
            copyHandouts(handouts, outFolder);
            const Program out = compileAndRun(handout, outFolder);
            if (!out.compiled) {
                const bool resultPresent = startup::FileExists(outFolder + QLatin1Char('/') + resultFile);
                add(QStringLiteral("prog hand-out"), !resultPresent,
                    QStringLiteral("不能编译（%1）；结果文件%2")
                        .arg(firstLines(out.compilerOutput, 1),
                             resultPresent ? QStringLiteral("存在") : QStringLiteral("不存在，得0分")));
                return;
            }
            const qint16 handedOut = gradeProg(m_state.ResTempFolder, dfd, outFolder).gGradeTotal;
            add(QStringLiteral("prog hand-out"), handedOut < progQuestionMarks,
                QStringLiteral("得%1分（满分%2）%3")
                    .arg(handedOut)
                    .arg(progQuestionMarks)
                    .arg(out.timedOut ? QStringLiteral("（10秒后被终止）") : QString()));
        } catch (const platform::Failure &f) {
            add(QStringLiteral("prog"), false, f.description());
        }
    }

    // ---- Alternatives: correct and wrong candidate lines and programs (see checkAlternatives) ----

    void lineAlternatives(const QString &name, const std::shared_ptr<paper::ClsSet> &set)
    {
        const QString check = name + QStringLiteral(" alternatives");
        try {
            if (!set) {
                throw platform::Failure(QStringLiteral("题目未能建立"));
            }
            const QString dfd = set->TestDFD();
            const auto [ok, detail] =
                checkAlternatives(m_state.ResTempFolder, folderOf(dfd) + QStringLiteral("/alt.txt"), dfd,
                                  set->TestDA().value(0), freshFolder(check));
            add(check, ok, detail);
        } catch (const platform::Failure &f) {
            add(check, false, f.description());
        }
    }

    // The row of a line question's behaviour check (see checkLineBehaviour); may run beside the other question's.
    std::pair<bool, BehaviourResult> lineBehaviour(const QString &questionName,
                                                   const std::shared_ptr<paper::ClsSet> &set)
    {
        const auto failed = [](const QString &why) { return std::pair{false, BehaviourResult{false, false, why}}; };
        std::pair<bool, BehaviourResult> result;
        const std::optional<QString> failure = platform::failureOf([&] {
            if (!set) {
                result = failed(QStringLiteral("题目未能建立"));
                return;
            }
            if (!grading::runner::compilerAvailable()) {
                result =
                    failed(QStringLiteral("找不到C编译器（") + grading::runner::compilerProgram() + QLatin1Char(')'));
                return;
            }
            const std::optional<grading::runner::QuestionFiles> question =
                grading::runner::questionFiles(*set, m_state.ResTempFolder);
            if (!question || question->reference.isEmpty() || question->marker.isEmpty()) {
                result = failed(QStringLiteral("题目没有可以运行的参考答案程序"));
                return;
            }
            const BehaviourResult r = checkLineBehaviour(
                m_set, questionName, *question, folderOf(set->TestDFD()) + QStringLiteral("/alt.txt"), m_runCheck);
            result = {r.ok, r};
        });
        return failure ? failed(*failure) : result;
    }

    void progAlternatives(const std::shared_ptr<paper::ClsSet> &set)
    {
        const QString check = QStringLiteral("prog alternatives");
        try {
            if (!set) {
                throw platform::Failure(QStringLiteral("题目未能建立"));
            }
            if (!m_cc.available()) {
                add(check, false, QStringLiteral("PATH中找不到C编译器（cc）"));
                return;
            }
            const QString dfd = set->TestDFD();
            const QStringList handouts = set->TestTWJ();
            const QDir altDir(platform::paths::hostPath(folderOf(dfd) + QStringLiteral("/alt")));
            const QStringList programs = altDir.entryList({QStringLiteral("*.C"), QStringLiteral("*.c")}, QDir::Files,
                                                          QDir::Name | QDir::IgnoreCase);
            QStringList failures, results;
            int right = 0, wrong = 0;
            for (const QString &program : programs) {
                const bool correct = program.startsWith(QStringLiteral("RIGHT"), Qt::CaseInsensitive);
                if (!correct && !program.startsWith(QStringLiteral("WRONG"), Qt::CaseInsensitive)) {
                    failures.append(program + QStringLiteral("：文件名既不以RIGHT也不以WRONG开头"));
                    continue;
                }
                (correct ? right : wrong) += 1;
                const QString folder = freshFolder(QStringLiteral("prog-alt"));
                copyHandouts(handouts, folder);
                const Program p = compileAndRun(altDir.filePath(program), folder);
                int earned = 0;
                if (p.compiled) {
                    earned = gradeProg(m_state.ResTempFolder, dfd, folder).gGradeTotal;
                }
                const QString what = QStringLiteral("%1 得%2分（满分%3）%4")
                                         .arg(program)
                                         .arg(earned)
                                         .arg(progQuestionMarks)
                                         .arg(!p.compiled  ? QStringLiteral("（不能编译）")
                                              : p.timedOut ? QStringLiteral("（10秒后被终止）")
                                                           : QString());
                if (correct ? earned != progQuestionMarks : earned >= progQuestionMarks) {
                    failures.append(what + (correct ? QStringLiteral("：正确的程序未得满分")
                                                    : QStringLiteral("：错误的程序得了满分")));
                } else {
                    results.append(what);
                }
            }
            if (right == 0 || wrong == 0) {
                failures.append(
                    QStringLiteral("alt中需要RIGHT和WRONG程序（RIGHT %1个，WRONG %2个）").arg(right).arg(wrong));
            }
            add(check, failures.isEmpty(), (failures.isEmpty() ? results : failures).join(QStringLiteral("；")));
        } catch (const platform::Failure &f) {
            add(check, false, f.description());
        }
    }

    startup::ExamState m_state; ///< the set opened for the check
    int m_set;
    QString m_bank;
    Compiler &m_cc;
    Report &m_report;
    const RunCheck &m_runCheck;
    QTemporaryDir m_work;
    QString m_unpack;
    int m_folders = 0;
};

int run(const QStringList &args)
{
    QCommandLineParser parser;
    CommandLine line(
        parser, QStringLiteral("bank verify"), usageText,
        QStringLiteral("Opens each question set the way a draw does and checks that it is complete and "
                       "that its answers, hand-outs and scoring points agree with the grader: every key and correct "
                       "alternative line, put into the reference answer, must compile and run like it "
                       "(in the sandbox of grade --rerun). Exit status 0: all passed; 1: a check failed; "
                       "5: all passed, but without a sandbox here the programs were compiled, not run."));
    const QCommandLineOption bankOption(QStringLiteral("bank"),
                                        QStringLiteral("Folder holding the set archives (default: the application "
                                                       "folder's Resource folder)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption setOption(QStringLiteral("set"), QStringLiteral("Check only this set, 1 to 10."),
                                       QStringLiteral("N"));
    parser.addOptions({bankOption, setOption});
    if (const std::optional<int> done = line.parse(args)) {
        return *done;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return line.usageError(QStringLiteral("unknown argument ") + parser.positionalArguments().constFirst());
    }
    QString bankDir = platform::paths::appDir() + QLatin1Char('/') + platform::layout::resourceName();
    if (parser.isSet(bankOption)) {
        bankDir = parser.value(bankOption);
        if (bankDir.isEmpty()) {
            return line.usageError(QStringLiteral("option --bank needs a folder"));
        }
    }
    std::optional<int> only;
    if (parser.isSet(setOption)) {
        only = setNumber(parser.value(setOption), paper::bank::setCount);
        if (!only) {
            return line.usageError(QStringLiteral("--set takes a number from 1 to %1").arg(paper::bank::setCount));
        }
    }
    bankDir = QDir(bankDir).absolutePath();

    Compiler compiler(QStandardPaths::findExecutable(QStringLiteral("cc")));
    Report report;
    const RunCheck check = runCheck();
    for (int n = 1; n <= paper::bank::setCount; ++n) {
        if (!only || *only == n) {
            SetCheck(n, bankDir, compiler, report, check).run();
        }
    }
    out(report.table());
    return report.failed() ? Failed : report.incomplete() ? incompleteExit : Ok;
}

const Registration bankVerify(QStringLiteral("bank verify"), usageText, run);

} // namespace

} // namespace zelt::cli
