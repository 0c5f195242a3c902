// zelt-cli grade: grades candidate folders against one question set of the bank, without changing them.
#include "Commands.h"
#include "GradeRerun.h"
#include "ReportHtml.h"

#include "grading/HandIn.h"
#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "paper/BankSettings.h"
#include "paper/Paper.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "review/Results.h"
#include "startup/CsvField.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Questions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <array>
#include <future>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zelt::cli
{

namespace
{

const QString usageText = QStringLiteral(
    "grade --set N [--bank DIR] [--format text|json|csv|html] [--out FILE] [--rerun [--unsafe-run-unisolated]] "
    "[--jobs N] FOLDER...");

enum class Format { Text, Json, Csv, Html };

struct Options {
    int set = 0;
    QString bank;
    Format format = Format::Text;
    QStringList folders;
    QString outFile; ///< empty: standard output
    bool rerun = false;
    bool unisolated = false; ///< --rerun runs programs even without bubblewrap's isolation
    int jobs = 1;
};

struct Question {
    QString number;
    QString name;
    int full = 0;
    std::shared_ptr<TcScoreClss> record; ///< unset when the question could not be graded
};

/// Whether a folder could be graded as the candidate left it.
enum class FolderState {
    Ok,
    Missing,    ///< no such folder: graded as an empty one
    NotAFolder, ///< a file or something else of that name: graded as an empty folder
    Unreadable, ///< holds files grading could not read: each scored as an unreadable file
};

/// A file of the folder that grading could not read.
struct Unread {
    QString file; ///< relative to the folder when inside it
    platform::ReadProblem problem;
};

/// A candidate folder named on the command line.
struct Folder {
    QString shown;    ///< as given, decoded (GBK where the bytes are not UTF-8)
    QString host;     ///< the path to open it by (a link in the work folder for a name that is not UTF-8)
    QByteArray bytes; ///< as given
};

struct Graded {
    QString folder; ///< as given on the command line
    QList<Question> questions;
    std::optional<qint16> total; ///< of the questions graded; unset when it does not fit into 16 bits
    bool complete = true;
    FolderState state = FolderState::Ok;
    QList<Unread> unread;
    QString messages; ///< for standard error, written when the folder's output is
};

// Parses the arguments into o; returns an exit status when the command is done (help shown, bad arguments).
std::optional<int> parse(const QStringList &args, Options &o)
{
    QCommandLineParser parser;
    CommandLine line(
        parser, QStringLiteral("grade"), usageText,
        QStringLiteral("Grades each candidate FOLDER against question set N of the bank, the way the hand-in grades "
                       "an examinee folder, without changing the folder.\n\n"
                       "A FOLDER that is missing or is not a folder is graded as an empty one; a file in it that "
                       "cannot be read (no permission, larger than %1 bytes, not a regular file, a link leading out "
                       "of the folder) is graded as an unreadable file. Each is named on standard error and marked "
                       "in the output (text: a line under the folder; json: \"status\" and \"reason\"; csv: the "
                       "status column; html: a marked row). A file the candidate did not write is no error.\n\n"
                       "Exit status:\n"
                       "  0  every FOLDER was graded\n"
                       "  1  a question could not be graded, the output could not be written, or --rerun "
                       "refused to run programs without isolation\n"
                       "  2  wrong arguments\n"
                       "  3  the set could not be opened (or prepared for --rerun)\n"
                       "  4  a FOLDER is missing, is not a folder, or holds a file that could not be read (with "
                       "--rerun: also the program file)")
            .arg(platform::maxReadBytes));
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("Question set to grade against, 1 to 10 in decimal; leading zeros "
                                                "are allowed (03 is 3), a sign, blanks or any other form are not."),
                                 QStringLiteral("N"));
    const QCommandLineOption bank(QStringLiteral("bank"),
                                  QStringLiteral("Folder holding the set archives (default: the application "
                                                 "folder's Resource folder)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Output: text (default), json, csv, or html (a class report)."),
                                    QStringLiteral("text|json|csv|html"), QStringLiteral("text"));
    const QCommandLineOption outFile(QStringLiteral("out"),
                                     QStringLiteral("Write the output to FILE instead of standard output."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption rerun(
        QStringLiteral("rerun"),
        QStringLiteral("Also compile and run the candidates' programs in a sandbox: the design program against fresh "
                       "input files, graded by the result file it writes, and the fill-in and correction programs "
                       "whose marked lines the key rejects, compared with the reference answer. The exam scores "
                       "stay as they are. The programs run isolated by bubblewrap; where it is missing or cannot "
                       "create its namespaces, no program is run (the grading goes on, the exit status is 1)."));
    const QCommandLineOption unisolated(
        QStringLiteral("unsafe-run-unisolated"),
        QStringLiteral("With --rerun and no working bubblewrap: run the candidates' programs anyway, UNISOLATED, with "
                       "your rights. A hostile program can then read and change your files, other candidates' "
                       "results and the question bank, and reach the network. Every output says so."));
    const QCommandLineOption jobs(
        QStringLiteral("jobs"),
        QStringLiteral("Threads grading at the same time for text and CSV output (each with at least "
                       "100 folders), or candidates run at the same time with --rerun "
                       "(default 1)."),
        QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({set, bank, format, outFile, rerun, unisolated, jobs});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Candidate folders to grade."),
                                 QStringLiteral("FOLDER..."));
    if (const std::optional<int> done = line.parse(args)) {
        return done;
    }
    if (!parser.isSet(set)) {
        return line.usageError(QStringLiteral("--set is required"));
    }
    const QString setText = parser.value(set);
    const std::optional<int> n = setNumber(setText, bank::setCount);
    if (!n) {
        return line.usageError(QStringLiteral("the set number must be 1 to %1, not \"").arg(bank::setCount) + setText +
                               QLatin1Char('"'));
    }
    o.set = *n;
    if (parser.isSet(bank)) {
        o.bank = parser.value(bank);
        if (o.bank.isEmpty()) {
            return line.usageError(QStringLiteral("option --bank needs a folder"));
        }
    }
    const QString formatText = parser.value(format);
    if (formatText == QLatin1String("text")) {
        o.format = Format::Text;
    } else if (formatText == QLatin1String("json")) {
        o.format = Format::Json;
    } else if (formatText == QLatin1String("csv")) {
        o.format = Format::Csv;
    } else if (formatText == QLatin1String("html")) {
        o.format = Format::Html;
    } else {
        return line.usageError(QStringLiteral("unknown format \"") + formatText + QLatin1Char('"'));
    }
    if (parser.isSet(outFile)) {
        o.outFile = parser.value(outFile);
        if (o.outFile.isEmpty()) {
            return line.usageError(QStringLiteral("option --out needs a file"));
        }
    }
    o.rerun = parser.isSet(rerun);
    o.unisolated = parser.isSet(unisolated);
    if (o.unisolated && !o.rerun) {
        return line.usageError(QStringLiteral("--unsafe-run-unisolated goes with --rerun only"));
    }
    bool jobsOk = false;
    o.jobs = parser.value(jobs).toInt(&jobsOk);
    if (!jobsOk || o.jobs < 1 || o.jobs > 256) {
        return line.usageError(QStringLiteral("--jobs must be a whole number from 1 to 256, not \"") +
                               parser.value(jobs) + QLatin1Char('"'));
    }
    o.folders = parser.positionalArguments();
    if (o.folders.isEmpty()) {
        return line.usageError(QStringLiteral("no candidate folder given"));
    }
    return std::nullopt;
}

// The file as a teacher knows it: relative to the candidate's folder when inside it.
QString shownFile(const QString &path, const QString &examinee)
{
    // Grading joins names to the folder with a backslash, as the program speaks paths.
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char('/')}) {
        if (path.startsWith(examinee + separator)) {
            return path.mid(examinee.size() + 1);
        }
    }
    return path;
}

/// The set every folder is graded against, as opened for the batch.
struct OpenSet {
    std::array<std::shared_ptr<ClsSet>, 3> sets; ///< in paper order
    QString unpackFolder;
};

Graded grade(const Folder &folder, const QString &emptyFolder, const OpenSet &set, TcGrade::SetFileCache &setFiles)
{
    Graded g;
    g.folder = folder.shown;
    QString examinee = QFileInfo(folder.host).absoluteFilePath();
    const auto gradeIn = [&](const QString &examineeFolder) {
        TcGrade::GradingContext context;
        context.examineeFolder = examineeFolder;
        context.unpackFolder = set.unpackFolder;
        context.setFiles = &setFiles;
        const GradedPaper paper = GradeSets(set.sets, context);
        return std::pair{paper, context};
    };
    // Graded where it is; only when none of the candidate's files was found there is the folder itself looked at,
    // and graded as an empty one unless it is a folder.
    auto [paper, context] = gradeIn(examinee);
    if (context.examineeFilesFound == 0) {
        struct stat st {
        };
        if (::stat(folder.bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            g.state = ::lstat(folder.bytes.constData(), &st) == 0 ? FolderState::NotAFolder : FolderState::Missing;
            g.messages += QStringLiteral("zelt-cli grade: ") + folder.shown +
                          (g.state == FolderState::Missing ? QStringLiteral(": no such folder")
                                                           : QStringLiteral(": not a folder")) +
                          QStringLiteral(", graded as an empty one\n");
            examinee = emptyFolder;
            std::tie(paper, context) = gradeIn(examinee);
        }
    }
    for (const TcGrade::UnreadFile &u : std::as_const(context.unread)) {
        g.unread.append({shownFile(u.path, examinee), u.problem});
        g.messages += QStringLiteral("zelt-cli grade: ") + folder.shown + QStringLiteral(": cannot read ") +
                      g.unread.last().file + QStringLiteral(": ") + platform::describe(u.problem) + QLatin1Char('\n');
    }
    if (g.state == FolderState::Ok && !g.unread.isEmpty()) {
        g.state = FolderState::Unreadable;
    }
    for (std::size_t i = 0; i < questions().size(); ++i) {
        const QuestionInfo &q = questions()[i];
        g.questions.append({q.Number(), q.TypeName(), q.fullMarks, paper.records[i]});
    }
    QList<qint16> marks;
    for (const Question &q : std::as_const(g.questions)) {
        if (q.record) {
            marks.append(q.record->PrsScore());
        } else {
            g.complete = false;
        }
    }
    // The total the results window shows; of the questions graded when not all could be.
    g.total = review::ExamTotal(marks);
    return g;
}

// The folder's state in short, as JSON and CSV give it.
QString statusOf(const Graded &g)
{
    switch (g.state) {
    case FolderState::Ok:
        return QStringLiteral("ok");
    case FolderState::Missing:
        return QStringLiteral("missing folder");
    case FolderState::NotAFolder:
        return QStringLiteral("not a folder");
    case FolderState::Unreadable:
        return QStringLiteral("unreadable file");
    }
    return QString();
}

// Why the folder was not graded as the candidate left it; empty when it was.
QString reasonOf(const Graded &g)
{
    switch (g.state) {
    case FolderState::Ok:
        return QString();
    case FolderState::Missing:
        return QStringLiteral("no such folder, graded as an empty one");
    case FolderState::NotAFolder:
        return QStringLiteral("not a folder, graded as an empty one");
    case FolderState::Unreadable:
        break;
    }
    QStringList files;
    for (const Unread &u : g.unread) {
        files.append(QStringLiteral("cannot read ") + u.file + QStringLiteral(": ") + platform::describe(u.problem));
    }
    return files.join(QStringLiteral("; "));
}

// The same in Chinese, one line each, for the text output and the class report.
QStringList problemLines(const Graded &g)
{
    switch (g.state) {
    case FolderState::Ok:
        return {};
    case FolderState::Missing:
        return {QStringLiteral("考生文件夹不存在，按空文件夹评分")};
    case FolderState::NotAFolder:
        return {QStringLiteral("考生文件夹不是文件夹，按空文件夹评分")};
    case FolderState::Unreadable:
        break;
    }
    QStringList lines;
    for (const Unread &u : g.unread) {
        lines.append(QStringLiteral("无法读取") + u.file + QStringLiteral("：") + readProblemText(u.problem));
    }
    return lines;
}

// A page text of the results window with its line ends as this terminal's.
QString withLineFeeds(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Per question its marks and the error information exactly as the results window's page shows it.
QString asText(const Graded &g, int set)
{
    QString s = QStringLiteral("考生文件夹：") + g.folder + QStringLiteral("（第%1套）\n").arg(set);
    for (const QString &line : problemLines(g)) {
        s += QStringLiteral("！") + line + QLatin1Char('\n');
    }
    for (const Question &q : g.questions) {
        const QString head = QStringLiteral("第") + q.number + QStringLiteral("题 ") + q.name;
        if (!q.record) {
            s += head + QStringLiteral(" 未能评分\n");
            continue;
        }
        const TcScoreClss &r = *q.record;
        s += head + QStringLiteral(" 得分 %1/%2\n").arg(r.PrsScore()).arg(r.PrsFullScore());
        s += withLineFeeds(review::ErrorInformation(r));
    }
    s += QStringLiteral("总分 %1/100\n").arg(g.total ? QString::number(*g.total) : QStringLiteral("–"));
    return s;
}

QJsonObject asJson(const Graded &g, int set)
{
    QJsonArray questions;
    for (const Question &q : g.questions) {
        if (!q.record) {
            continue;
        }
        const TcScoreClss &r = *q.record;
        // The design question is graded by its result file: it has no answer lines and no key lines of its own
        // (the record keeps those of the question graded before it).
        const bool lines = q.number != zelt::questions().back().Number();
        questions.append(QJsonObject{
            {QStringLiteral("number"), r.PrgNumber()},
            {QStringLiteral("full"), r.PrsFullScore()},
            {QStringLiteral("score"), r.PrsScore()},
            {QStringLiteral("errors"), QJsonArray::fromStringList(r.ErrorStr())},
            {QStringLiteral("answers"), QJsonArray::fromStringList(lines ? r.OriError() : QStringList())},
            {QStringLiteral("keys"), QJsonArray::fromStringList(lines ? r.PrgDa() : QStringList())},
        });
    }
    QJsonObject o{
        {QStringLiteral("folder"), g.folder},
        {QStringLiteral("set"), set},
        {QStringLiteral("total"), g.total ? QJsonValue(*g.total) : QJsonValue()},
        {QStringLiteral("questions"), questions},
        {QStringLiteral("status"), statusOf(g)},
    };
    if (g.state != FolderState::Ok) {
        o.insert(QStringLiteral("reason"), reasonOf(g));
    }
    if (!g.unread.isEmpty()) {
        QJsonArray files;
        for (const Unread &u : g.unread) {
            files.append(QJsonObject{{QStringLiteral("file"), u.file},
                                     {QStringLiteral("reason"), platform::describe(u.problem)}});
        }
        o.insert(QStringLiteral("unreadable"), files);
    }
    return o;
}

QString asCsvRow(const Graded &g, int set)
{
    QStringList cells{csvField(g.folder), QString::number(set)};
    for (const Question &q : g.questions) {
        cells.append(q.record ? QString::number(q.record->PrsScore()) : QString());
    }
    cells.append(g.total ? QString::number(*g.total) : QString());
    return cells.join(QLatin1Char(','));
}

// A candidate as the class report shows it.
report::Candidate reportEntry(const Graded &g, const rerun::Extra &extra)
{
    report::Candidate c;
    c.folder = g.folder;
    if (g.total) {
        c.total = *g.total;
    }
    c.problems = problemLines(g);
    for (qsizetype i = 0; i < g.questions.size(); ++i) {
        const Question &q = g.questions[i];
        report::Question r{q.number, q.name, q.full, std::nullopt, {}, {}};
        if (q.record) {
            r.score = q.record->PrsScore();
            r.errors = q.record->ErrorStr();
        }
        if (i < 2 && extra.behaviour[static_cast<std::size_t>(i)]) {
            r.behaviour = extra.behaviour[static_cast<std::size_t>(i)]->text();
        }
        c.questions.append(r);
    }
    if (extra.design) {
        c.rerunScore = extra.design->score;
        c.rerunNote = extra.design->reason();
        c.flags = extra.design->flagText();
    }
    return c;
}

// Fewer folders than this per thread are not worth a thread of their own.
constexpr qsizetype minimumPart = 100;

int run(const QStringList &args)
{
    Options o;
    if (const std::optional<int> done = parse(args, o)) {
        return *done;
    }
    const QString bankFolder =
        o.bank.isEmpty() ? paths::appDir() + QStringLiteral("/Resource") : QFileInfo(o.bank).absoluteFilePath();

    QTemporaryDir work;
    if (!work.isValid()) {
        err(QStringLiteral("zelt-cli grade: cannot create a temporary folder\n"));
        return Failed;
    }
    const QString emptyFolder = work.path() + QStringLiteral("/empty");
    QDir().mkpath(emptyFolder);
    // A folder named in bytes that are not UTF-8 (GBK from a Windows archive) is opened through a link of its own.
    QList<Folder> folders;
    for (qsizetype i = 0; i < o.folders.size(); ++i) {
        Folder f{o.folders[i], o.folders[i], argumentBytes(o.folders[i])};
        if (QFile::encodeName(f.shown) != f.bytes) {
            QByteArray target = f.bytes;
            if (!target.startsWith('/')) {
                target = QFile::encodeName(QDir::currentPath()) + '/' + target;
            }
            f.host = work.path() + QStringLiteral("/names/%1").arg(i);
            QDir().mkpath(work.path() + QStringLiteral("/names"));
            if (::symlink(target.constData(), QFile::encodeName(f.host).constData()) != 0) {
                f.host = f.shown;
            }
        }
        folders.append(f);
    }
    ExamState state;
    const SetOpened opened = openSetForTool(state, o.set, bankFolder, work.path() + QStringLiteral("/set"));
    if (!opened.ok()) {
        err(QStringLiteral("zelt-cli grade: cannot open set %1 in %2: ").arg(o.set).arg(bankFolder) +
            opened.description() + QLatin1Char('\n'));
        return SetUnavailable;
    }

    const OpenSet set{{state.BlankSet, state.ModiSet, state.ProgSet}, state.ResTempFolder};
    // The set's scoring-point and answer files do not change during the batch: each is read once.
    TcGrade::SetFileCache setFiles;

    // With --rerun the programs are compiled and run on a pool of threads while the exam grading goes on here.
    std::unique_ptr<rerun::Batch> batch;
    bool rerunRefused = false;
    const bool unisolated = o.rerun && sandbox::available() != sandbox::Isolation::Namespaces;
    if (unisolated && !o.unisolated) {
        err(QStringLiteral("zelt-cli grade: --rerun runs no program: ") + sandbox::isolationProblem() +
            QStringLiteral(".\nThe candidates' programs would run unisolated, able to read and change your files; the "
                           "folders are graded without running them. --unsafe-run-unisolated runs them anyway.\n"));
        rerunRefused = true;
    } else if (unisolated) {
        err(QStringLiteral("zelt-cli grade: WARNING: the candidates' programs run UNISOLATED (") +
            sandbox::isolationProblem() + QStringLiteral(")\n"));
    }
    if (o.rerun && !rerunRefused) {
        batch = std::make_unique<rerun::Batch>(o.jobs, o.unisolated);
        if (const std::optional<QString> complaint = batch->prepare(state)) {
            err(QStringLiteral("zelt-cli grade: cannot rerun set %1: ").arg(o.set) + *complaint + QLatin1Char('\n'));
            return SetUnavailable;
        }
    }
    QString output;
    const auto sink = [&](const QString &text) {
        if (o.outFile.isEmpty()) {
            out(text);
        } else {
            output += text;
        }
    };

    QJsonArray json;
    QList<report::Candidate> reported;
    if (o.format == Format::Csv) {
        sink(QStringLiteral("folder,set,q1,q2,q3,total") +
             (batch ? QLatin1Char(',') + rerun::csvHeader().join(QLatin1Char(',')) : QString()) +
             QStringLiteral(",status\n"));
    }
    // A candidate's part of the output.
    const auto write = [&](qsizetype i, const Graded &g, const rerun::Extra &extra) {
        switch (o.format) {
        case Format::Text:
            sink((i > 0 ? QStringLiteral("\n") : QString()) + asText(g, o.set) + rerun::text(extra));
            break;
        case Format::Json: {
            QJsonObject candidate = asJson(g, o.set);
            if (batch) {
                rerun::addToJson(candidate, extra);
            }
            json.append(candidate);
            break;
        }
        case Format::Csv: {
            QString row = asCsvRow(g, o.set);
            if (batch) {
                for (const QString &cell : rerun::csvCells(extra)) {
                    row += QLatin1Char(',') + csvField(cell);
                }
            }
            row += QLatin1Char(',') + csvField(g.state == FolderState::Unreadable
                                                   ? statusOf(g) + QStringLiteral(": ") + reasonOf(g)
                                                   : statusOf(g));
            sink(row + QLatin1Char('\n'));
            break;
        }
        case Format::Html:
            reported.append(reportEntry(g, extra));
            break;
        }
    };
    // Text and CSV rows without reruns are written as each candidate is graded, so that a large class is not held
    // in memory; otherwise the output waits for the reruns, or is one document.
    const bool streamed = !batch && (o.format == Format::Text || o.format == Format::Csv);

    bool complete = true;
    bool allRead = true;
    rerun::Progress progress(o.folders.size());
    QList<Graded> graded;
    // Grades folder i; touches nothing but the given cache of the set's files, so that threads can share the work.
    const auto gradeFolder = [&](qsizetype i, TcGrade::SetFileCache &cache) {
        Graded g = grade(folders[i], emptyFolder, set, cache);
        if (!g.complete) {
            g.messages +=
                QStringLiteral("zelt-cli grade: not every question of set %1 could be graded for ").arg(o.set) +
                g.folder + QLatin1Char('\n');
        }
        return g;
    };
    // Takes the result of folder i, in the order of the folders: written at once when streamed, else kept for the
    // output below.
    const auto take = [&](qsizetype i, Graded g) {
        if (!g.messages.isEmpty()) {
            err(g.messages);
        }
        if (g.state != FolderState::Ok) {
            allRead = false;
        }
        complete = complete && g.complete;
        if (batch) {
            std::array<std::optional<runner::LineAnswers>, 2> lines;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                const auto &r = g.questions.value(static_cast<qsizetype>(k)).record;
                if (r) {
                    runner::LineAnswers a;
                    for (const QString &e : r->ErrorStr()) {
                        a.earned.append(e.isEmpty());
                    }
                    a.lines = r->OriError();
                    lines[k] = std::move(a);
                }
            }
            batch->submit(i, folders[i].host, std::move(lines));
        }
        if (streamed) {
            write(i, g, rerun::Extra{});
            progress.done(i + 1);
        } else {
            graded.append(std::move(g));
        }
    };
    // Streamed rows of a large class are graded by --jobs threads at once, each taking an equal run of the folders
    // with a cache of its own; the runs are written in order, so the output is the same as from one thread.
    const qsizetype count = o.folders.size();
    const int parts = streamed ? static_cast<int>(qMax<qsizetype>(1, qMin<qsizetype>(o.jobs, count / minimumPart))) : 1;
    std::vector<std::future<QList<Graded>>> others;
    for (int k = 1; k < parts; ++k) {
        const qsizetype from = count * k / parts;
        const qsizetype to = count * (k + 1) / parts;
        others.push_back(std::async(std::launch::async, [&gradeFolder, from, to] {
            TcGrade::SetFileCache cache;
            QList<Graded> part;
            part.reserve(to - from);
            for (qsizetype i = from; i < to; ++i) {
                part.append(gradeFolder(i, cache));
            }
            return part;
        }));
    }
    for (qsizetype i = 0; i < count / parts; ++i) {
        take(i, gradeFolder(i, setFiles));
    }
    for (int k = 1; k < parts; ++k) {
        QList<Graded> part = others[static_cast<std::size_t>(k - 1)].get();
        const qsizetype from = count * k / parts;
        for (qsizetype j = 0; j < part.size(); ++j) {
            take(from + j, std::move(part[j]));
        }
    }
    for (qsizetype i = 0; i < graded.size(); ++i) {
        const rerun::Extra extra = batch ? batch->take(i) : rerun::Extra{};
        const QString unreadable = rerun::unreadableProgram(extra);
        if (!unreadable.isEmpty()) {
            allRead = false;
            err(QStringLiteral("zelt-cli grade: ") + graded[i].folder + QStringLiteral(": cannot read ") + unreadable +
                QLatin1Char('\n'));
        }
        write(i, graded[i], extra);
        progress.done(i + 1);
    }
    progress.finish();
    if (o.format == Format::Json) {
        sink(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    } else if (o.format == Format::Html) {
        sink(report::html(reported, o.set, batch != nullptr, batch && unisolated));
    }
    if (!o.outFile.isEmpty()) {
        if (const std::optional<QString> failure = writeOutputFile(o.outFile, output.toUtf8())) {
            err(QStringLiteral("zelt-cli grade: cannot write ") + o.outFile + QStringLiteral(": ") + *failure +
                QLatin1Char('\n'));
            return Failed;
        }
    }
    if (!complete || rerunRefused) {
        return Failed;
    }
    return allRead ? Ok : Unreadable;
}

const Registration gradeCommand(QStringLiteral("grade"), usageText, run);

} // namespace

} // namespace zelt::cli
