// zelt-cli grade: grades candidate folders against one question set of the bank, without changing them.
#include "Commands.h"
#include "GradeRerun.h"
#include "ReportHtml.h"

#include "grading/HandIn.h"
#include "grading/ScoringFile.h"
#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "paper/BankSettings.h"
#include "paper/Paper.h"
#include "paper/QuestionSet.h"
#include "platform/AppLayout.h"
#include "platform/CodeFile.h"
#include "platform/Gbk.h"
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
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::cli
{

namespace
{

const QString usageText =
    QStringLiteral("grade --set N [--bank DIR] [--format text|json|csv|html] [--csv-headers zh|en] [--out FILE] "
                   "[--rerun [--unsafe-run-unisolated]] [--jobs N] FOLDER...");

enum class Format { Text, Json, Csv, Html };

struct Options {
    int set = 0;
    QString bank;
    Format format = Format::Text;
    bool englishCsv = false; ///< --csv-headers en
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
    std::shared_ptr<grading::TcScoreClss> record; ///< unset when the question could not be graded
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
    QString shown;    ///< as given, decoded (GBK where the bytes are not UTF-8), with one separator between names
    QString name;     ///< its last part
    QString host;     ///< the path to open it by (a link in the work folder for a name that is not UTF-8)
    QByteArray bytes; ///< as given
};

struct Graded {
    QString folder; ///< as given on the command line, with one separator between names
    QString name;   ///< the folder's own name, its last part
    QList<Question> questions;
    std::optional<qint16> total; ///< of the questions graded; unset when it does not fit into 16 bits
    bool complete = true;
    FolderState state = FolderState::Ok;
    QList<Unread> unread;
    QString messages; ///< for standard error, written when the folder's output is
    /// Per question: why its answer is empty, where something tells.
    std::array<std::optional<std::pair<QString, QString>>, 3> empty;
    QStringList foreignFiles;                   ///< hand-out files of the folder that are not the set's
    QHash<QString, QSet<QString>> foreignLines; ///< their lines by lower-case name, to find the set they belong to
    std::optional<int> likelySet;               ///< the set they seem to belong to
};

// Parses the arguments into o; returns an exit status when the command is done (help shown, bad arguments).
std::optional<int> parse(const QStringList &args, Options &o)
{
    QCommandLineParser parser;
    CommandLine line(
        parser, QStringLiteral("grade"), usageText,
        QStringLiteral("Grades each candidate FOLDER against question set N of the bank, the way the hand-in grades "
                       "an examinee folder, without changing the folder.\n\n"
                       "A FOLDER that is missing is graded as an empty one; a FOLDER that is not a folder (a file) "
                       "is skipped; a file in a folder that cannot be read (no permission, larger than %1 bytes, not "
                       "a regular file, a link leading out of the folder) is graded as an unreadable file. Each is "
                       "named on standard error and marked in the output (text: a line under the folder; json: "
                       "\"status\" and \"reason\"; csv: the status column; html: a marked row). A file the candidate "
                       "did not write is no error.\n\n"
                       "A FOLDER whose hand-out files (BLANK1.C, MODI1.C, PROG1.C, IN.DAT, ...) are not those of "
                       "set N, as their lines show, is graded all the same and marked the same way as being of "
                       "another set (naming that set where one of the bank fits). An empty answer is given its "
                       "reason: the folder or the file is missing, the answer was saved under another name, or the "
                       "marker lines were removed (text: a line under the question; json: \"empty\"; csv: the notes "
                       "column).\n\n"
                       "Exit status:\n"
                       "  0  every FOLDER was graded\n"
                       "  1  a question could not be graded, the output could not be written, or --rerun "
                       "refused to run programs without isolation\n"
                       "  2  wrong arguments\n"
                       "  3  the set could not be opened (or prepared for --rerun)\n"
                       "  4  a FOLDER is missing, is not a folder, or holds a file that could not be read (with "
                       "--rerun: also the program file)\n"
                       "  5  a FOLDER holds hand-out files of another set (before 4 when both hold)")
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
    const QCommandLineOption csvHeaders(
        QStringLiteral("csv-headers"),
        QStringLiteral("Headers and statuses of the CSV output: zh (default, Chinese) or en (English). The CSV is "
                       "UTF-8 with a byte-order mark, as spreadsheets expect."),
        QStringLiteral("zh|en"), QStringLiteral("zh"));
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
    parser.addOptions({set, bank, format, csvHeaders, outFile, rerun, unisolated, jobs});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Candidate folders to grade."),
                                 QStringLiteral("FOLDER..."));
    if (const std::optional<int> done = line.parse(args)) {
        return done;
    }
    if (!parser.isSet(set)) {
        return line.usageError(QStringLiteral("--set is required"));
    }
    const QString setText = parser.value(set);
    const std::optional<int> n = setNumber(setText, paper::bank::setCount);
    if (!n) {
        return line.usageError(QStringLiteral("the set number must be 1 to %1, not \"").arg(paper::bank::setCount) +
                               setText + QLatin1Char('"'));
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
    const QString headersText = parser.value(csvHeaders);
    if (headersText != QLatin1String("zh") && headersText != QLatin1String("en")) {
        return line.usageError(QStringLiteral("--csv-headers must be zh or en, not \"") + headersText +
                               QLatin1Char('"'));
    }
    o.englishCsv = headersText == QLatin1String("en");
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

// A line as it tells files apart: its text without blanks.
QString lineKey(const QString &line)
{
    QString key;
    key.reserve(line.size());
    for (const QChar c : line) {
        if (!c.isSpace()) {
            key += c;
        }
    }
    return key;
}

// Every line of text by its key.
QSet<QString> lineKeys(const QString &text)
{
    QSet<QString> keys;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        keys.insert(lineKey(line));
    }
    return keys;
}

// The lines of a hand-out file that tell it from the files of other sets: neither the marker lines nor the
// answer place after each, nor blanks to fill, nor lines too short to be particular to one program.
QSet<QString> distinctiveLines(const QString &text, const QString &marker)
{
    QSet<QString> keys;
    bool answerPlaceNext = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString key = lineKey(line);
        if (key.isEmpty()) {
            continue;
        }
        if (!marker.isEmpty() && line.contains(marker)) {
            answerPlaceNext = true;
            continue;
        }
        if (answerPlaceNext) {
            answerPlaceNext = false;
            continue;
        }
        if (key.size() >= 6 && !key.contains(QStringLiteral("___"))) {
            keys.insert(key);
        }
    }
    return keys;
}

// A hand-out file is judged only when it has this many distinctive lines, and a candidate's file belongs to it
// when it holds at least this share of them.
constexpr qsizetype judgedLines = 4;
constexpr double belongingShare = 0.5;

double shareFound(const QSet<QString> &handOut, const QSet<QString> &candidate)
{
    qsizetype found = 0;
    for (const QString &key : handOut) {
        found += candidate.contains(key) ? 1 : 0;
    }
    return handOut.isEmpty() ? 0.0 : static_cast<double>(found) / static_cast<double>(handOut.size());
}

/// A hand-out file of a set, as far as it tells the set.
struct HandOutFile {
    QString name;        ///< "BLANK1.C"
    QSet<QString> lines; ///< its distinctive lines
};

/// What a question's empty answers may come from.
struct QuestionHandOut {
    QString program;           ///< the candidate's program file of the question ("BLANK1.C")
    QString marker;            ///< fill-in and correction: the marker text; empty for the design question
    int markedPoints = 0;      ///< fill-in and correction: the points answered in the program file
    int points = 0;            ///< scoring points of the question
    QString resultFile;        ///< design question: the result file its program writes
    QList<int> pointMarks;     ///< per scoring point: its marks
    QStringList pointErrors;   ///< per scoring point: its error text
    QStringList pointExpected; ///< design question, per scoring point: the text its group must show
};

/// The hand-outs of one set.
struct HandOut {
    std::array<QuestionHandOut, 3> questions;
    QList<HandOutFile> files;
};

QString baseName(const QString &path)
{
    return path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

HandOut handOutOf(const std::array<std::shared_ptr<paper::ClsSet>, 3> &sets)
{
    HandOut h;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (!sets[k]) {
            continue;
        }
        QuestionHandOut &q = h.questions[k];
        const bool design = k + 1 == sets.size();
        QStringList twj;
        try {
            twj = sets[k]->TestTWJ();
            const grading::scoring::ScoringFile sf = grading::scoring::ScoringFile::parse(
                platform::readCodeFile(platform::paths::hostPath(sets[k]->TestDFD())).text);
            q.points = static_cast<int>(sf.size());
            for (qsizetype i = 0; i < sf.size(); ++i) {
                q.pointMarks.append((design ? sf.progMarksOf(i) : sf.lineMarksOf(i)).value_or(0));
                q.pointErrors.append(design ? sf.field(i, grading::scoring::progError)
                                            : sf.field(i, grading::scoring::lineError));
                q.pointExpected.append(design ? sf.field(i, grading::scoring::progExpected) : QString());
            }
            if (design) {
                q.resultFile = sf.resultFile();
            } else {
                q.program = sf.field(0, grading::scoring::lineFile);
                q.marker = sf.field(0, grading::scoring::lineMarker);
                for (qsizetype i = 0; i < sf.size(); ++i) {
                    q.markedPoints +=
                        sf.field(i, grading::scoring::lineFile).compare(q.program, Qt::CaseInsensitive) == 0;
                }
            }
        } catch (const std::exception &) {
            continue;
        }
        for (const QString &file : std::as_const(twj)) {
            const QString name = baseName(file);
            if (design && q.program.isEmpty() && name.endsWith(QStringLiteral(".C"), Qt::CaseInsensitive)) {
                q.program = name;
            }
            try {
                h.files.append({name, distinctiveLines(platform::readCodeFile(platform::paths::hostPath(file)).text,
                                                       design ? QString() : q.marker)});
            } catch (const std::exception &) {
            }
        }
    }
    return h;
}

/// A name in the candidate's folder.
struct CandidateFile {
    QString name;    ///< decoded: UTF-8, or GBK where the bytes are not UTF-8
    QByteArray path; ///< to open it by
};

QString decodedText(const QByteArray &bytes)
{
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.toUtf8() == bytes ? utf8 : platform::gbk::decode(bytes);
}

QList<CandidateFile> filesIn(const QByteArray &folder)
{
    QList<CandidateFile> files;
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        return files;
    }
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") {
            files.append({decodedText(name), folder + '/' + name});
        }
    }
    ::closedir(dir);
    return files;
}

// The text of a regular file (not a link) of at most maxReadBytes; nothing for anything else.
std::optional<QString> smallText(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > platform::maxReadBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n <= 0) {
            break;
        }
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    QString text = decodedText(bytes);
    text.remove(QLatin1Char('\r'));
    return text;
}

const CandidateFile *fileNamed(const QList<CandidateFile> &files, const QString &name)
{
    for (const CandidateFile &f : files) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &f;
        }
    }
    return nullptr;
}

/// The set every folder is graded against, as opened for the batch.
struct OpenSet {
    std::array<std::shared_ptr<paper::ClsSet>, 3> sets; ///< in paper order
    QString unpackFolder;
    HandOut handOut;
};

// Notes in g what the candidate's files tell: hand-out files of another set, and why empty answers are empty.
void lookAtFiles(Graded &g, const QString &examinee, const HandOut &h)
{
    const QList<CandidateFile> files =
        g.state == FolderState::Missing ? QList<CandidateFile>() : filesIn(QFile::encodeName(examinee));
    for (const HandOutFile &hf : h.files) {
        const CandidateFile *f = hf.lines.size() >= judgedLines ? fileNamed(files, hf.name) : nullptr;
        const std::optional<QString> text = f ? smallText(f->path) : std::nullopt;
        if (!text) {
            continue;
        }
        QSet<QString> keys = lineKeys(*text);
        if (shareFound(hf.lines, keys) < belongingShare) {
            g.foreignFiles.append(f->name);
            g.foreignLines.insert(hf.name.toLower(), std::move(keys));
        }
    }
    const auto handOutNamed = [&h](const QString &name) -> const HandOutFile * {
        for (const HandOutFile &hf : h.files) {
            if (hf.name.compare(name, Qt::CaseInsensitive) == 0) {
                return &hf;
            }
        }
        return nullptr;
    };
    // Why the question's program is not there: saved under another name (a C file that is none of the hand-outs
    // and holds the hand-out's lines), or simply missing; nothing when it is there.
    const auto missingProgram = [&](const QString &program) -> std::optional<std::pair<QString, QString>> {
        if (fileNamed(files, program)) {
            return std::nullopt;
        }
        const HandOutFile *hf = handOutNamed(program);
        for (const CandidateFile &f : files) {
            if (!hf || hf->lines.size() < judgedLines || !f.name.endsWith(QStringLiteral(".c"), Qt::CaseInsensitive) ||
                handOutNamed(f.name)) {
                continue;
            }
            const std::optional<QString> text = smallText(f.path);
            if (text && shareFound(hf->lines, lineKeys(*text)) >= belongingShare) {
                return std::pair{QStringLiteral("saved under another name"),
                                 QStringLiteral("考生文件夹中没有") + program + QStringLiteral("，答案似乎另存为") +
                                     f.name};
            }
        }
        return std::pair{QStringLiteral("file missing"), QStringLiteral("考生文件夹中没有") + program};
    };
    for (std::size_t k = 0; k < g.empty.size(); ++k) {
        const std::shared_ptr<grading::TcScoreClss> r = g.questions.value(static_cast<qsizetype>(k)).record;
        const QuestionHandOut &q = h.questions[k];
        if (!r || q.program.isEmpty()) {
            continue;
        }
        if (g.state == FolderState::Missing) {
            g.empty[k] = std::pair{QStringLiteral("folder absent"), QStringLiteral("考生文件夹不存在")};
            continue;
        }
        if (k + 1 == g.empty.size()) {
            if (q.resultFile.isEmpty() || fileNamed(files, q.resultFile)) {
                continue;
            }
            g.empty[k] = missingProgram(q.program);
            if (!g.empty[k]) {
                g.empty[k] = std::pair{QStringLiteral("result file not written"),
                                       QStringLiteral("有") + q.program + QStringLiteral("，但没有结果文件") +
                                           q.resultFile + QStringLiteral("（程序没有运行，或没有写出结果）")};
            }
            continue;
        }
        const QStringList answers = r->OriError();
        bool anyEmpty = false;
        for (int i = 0; i < q.points; ++i) {
            anyEmpty = anyEmpty || answers.value(i).trimmed().isEmpty();
        }
        if (!anyEmpty) {
            continue;
        }
        g.empty[k] = missingProgram(q.program);
        if (g.empty[k] || q.marker.isEmpty()) {
            continue;
        }
        const std::optional<QString> text = smallText(fileNamed(files, q.program)->path);
        if (!text) {
            continue;
        }
        const int markers = static_cast<int>(text->split(QLatin1Char('\n')).filter(q.marker).size());
        if (markers < q.markedPoints) {
            g.empty[k] = std::pair{
                QStringLiteral("marker lines removed"),
                q.program + QStringLiteral("中含“") + q.marker +
                    QStringLiteral("”的标记行被删除了%1行，其后的答案无从找起").arg(q.markedPoints - markers)};
        }
    }
}

Graded grade(const Folder &folder, const QString &emptyFolder, const OpenSet &set,
             grading::TcGrade::SetFileCache &setFiles)
{
    Graded g;
    g.folder = folder.shown;
    g.name = folder.name;
    QString examinee = QDir::cleanPath(QFileInfo(folder.host).absoluteFilePath());
    const auto gradeIn = [&](const QString &examineeFolder) {
        grading::TcGrade::GradingContext context;
        context.examineeFolder = examineeFolder;
        context.unpackFolder = set.unpackFolder;
        context.setFiles = &setFiles;
        const grading::GradedPaper paper = grading::GradeSets(set.sets, context);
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
    for (const grading::TcGrade::UnreadFile &u : std::as_const(context.unread)) {
        g.unread.append({shownFile(u.path, examinee), u.problem});
        g.messages += QStringLiteral("zelt-cli grade: ") + folder.shown + QStringLiteral(": cannot read ") +
                      g.unread.last().file + QStringLiteral(": ") + platform::describe(u.problem) + QLatin1Char('\n');
    }
    if (g.state == FolderState::Ok && !g.unread.isEmpty()) {
        g.state = FolderState::Unreadable;
    }
    for (std::size_t i = 0; i < startup::questions().size(); ++i) {
        const startup::QuestionInfo &q = startup::questions()[i];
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
    lookAtFiles(g, examinee, set.handOut);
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
        lines.append(QStringLiteral("无法读取") + u.file + QStringLiteral("：") + startup::readProblemText(u.problem));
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

// The error information as the results window's page shows it; for the design question without the lines of its
// result file (which could not be read) every missed group, where the page shows the first.
QString errorText(const grading::TcScoreClss &r)
{
    const QStringList keys = r.PrgDa();
    const bool design = r.PrgNumber() == zelt::startup::questions().back().Number();
    if (!design || std::any_of(keys.begin(), keys.end(), [](const QString &k) { return !k.isEmpty(); })) {
        return withLineFeeds(review::ErrorInformation(r));
    }
    QString s;
    const QStringList errors = r.ErrorStr();
    for (qsizetype i = 0; i < errors.size(); ++i) {
        if (!r.earned(i) && !errors[i].isEmpty()) {
            s += withLineFeeds(errors[i]) + QLatin1Char('\n');
        }
    }
    return s;
}

// The note on a folder whose hand-out files are another set's.
QString wrongSetText(const Graded &g, int set)
{
    QString t = QStringLiteral("这些文件不是第%1套的：").arg(set) + g.foreignFiles.join(QStringLiteral("、"));
    if (g.likelySet) {
        t += QStringLiteral("（看来是第%1套的）").arg(*g.likelySet);
    }
    return t + QStringLiteral("，成绩不可信");
}

QString wrongSetReason(const Graded &g, int set)
{
    QString t =
        QStringLiteral("files that are not those of set %1: ").arg(set) + g.foreignFiles.join(QStringLiteral(", "));
    if (g.likelySet) {
        t += QStringLiteral(" (they seem to be set %1's)").arg(*g.likelySet);
    }
    return t;
}

// Per question its marks and the error information exactly as the results window's page shows it.
QString asText(const Graded &g, int set)
{
    QString s = QStringLiteral("考生文件夹：") + g.folder + QStringLiteral("（第%1套）\n").arg(set);
    for (const QString &line : problemLines(g)) {
        s += QStringLiteral("！") + line + QLatin1Char('\n');
    }
    if (!g.foreignFiles.isEmpty()) {
        s += QStringLiteral("！") + wrongSetText(g, set) + QLatin1Char('\n');
    }
    for (qsizetype i = 0; i < g.questions.size(); ++i) {
        const Question &q = g.questions[i];
        const QString head = QStringLiteral("第") + q.number + QStringLiteral("题 ") + q.name;
        if (!q.record) {
            s += head + QStringLiteral(" 未能评分\n");
            continue;
        }
        const grading::TcScoreClss &r = *q.record;
        s += head + QStringLiteral(" 得分 %1/%2\n").arg(r.PrsScore()).arg(r.PrsFullScore());
        // An absent folder is said once, above.
        const auto &empty = g.empty[static_cast<std::size_t>(i)];
        if (empty && g.state != FolderState::Missing) {
            s += QStringLiteral("空答案的原因：") + empty->second + QLatin1Char('\n');
        }
        s += errorText(r);
    }
    s += QStringLiteral("总分 %1/100\n").arg(g.total ? QString::number(*g.total) : QStringLiteral("–"));
    return s;
}

QJsonObject asJson(const Graded &g, int set)
{
    QJsonArray questions;
    for (qsizetype i = 0; i < g.questions.size(); ++i) {
        const Question &q = g.questions[i];
        if (!q.record) {
            continue;
        }
        const grading::TcScoreClss &r = *q.record;
        // The design question is graded by its result file: it has no answer lines and no key lines of its own
        // (the record keeps those of the question graded before it).
        const bool lines = q.number != zelt::startup::questions().back().Number();
        QJsonArray points;
        for (const qint16 p : r.PointScores()) {
            points.append(p);
        }
        QJsonObject question{
            {QStringLiteral("points"), points},
            {QStringLiteral("number"), r.PrgNumber()},
            {QStringLiteral("full"), r.PrsFullScore()},
            {QStringLiteral("score"), r.PrsScore()},
            {QStringLiteral("errors"), QJsonArray::fromStringList(r.ErrorStr())},
            {QStringLiteral("answers"), QJsonArray::fromStringList(lines ? r.OriError() : QStringList())},
            {QStringLiteral("keys"), QJsonArray::fromStringList(lines ? r.PrgDa() : QStringList())},
        };
        if (const auto &empty = g.empty[static_cast<std::size_t>(i)]) {
            question.insert(QStringLiteral("empty"), QJsonObject{{QStringLiteral("reason"), empty->first},
                                                                 {QStringLiteral("text"), empty->second}});
        }
        questions.append(question);
    }
    QJsonObject o{
        {QStringLiteral("folder"), g.folder},
        {QStringLiteral("name"), g.name},
        {QStringLiteral("set"), set},
        {QStringLiteral("total"), g.total ? QJsonValue(*g.total) : QJsonValue()},
        {QStringLiteral("questions"), questions},
        {QStringLiteral("status"), statusOf(g)},
    };
    if (g.state != FolderState::Ok) {
        o.insert(QStringLiteral("reason"), reasonOf(g));
    }
    if (!g.foreignFiles.isEmpty()) {
        if (g.state == FolderState::Ok) {
            o.insert(QStringLiteral("status"), QStringLiteral("wrong set"));
            o.insert(QStringLiteral("reason"), wrongSetReason(g, set));
        }
        o.insert(QStringLiteral("wrongSet"),
                 QJsonObject{{QStringLiteral("files"), QJsonArray::fromStringList(g.foreignFiles)},
                             {QStringLiteral("likelySet"), g.likelySet ? QJsonValue(*g.likelySet) : QJsonValue()},
                             {QStringLiteral("text"), wrongSetText(g, set)}});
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

/// The columns of the CSV output.
struct CsvLayout {
    bool english = false;        ///< English headers and statuses (else Chinese)
    std::array<int, 3> points{}; ///< scoring points per question
    bool rerun = false;          ///< with the rerun's columns
};

QString csvHeaderLine(const CsvLayout &l)
{
    QStringList cells =
        l.english ? QStringList{QStringLiteral("candidate"), QStringLiteral("folder"), QStringLiteral("set"),
                                QStringLiteral("q1"),        QStringLiteral("q2"),     QStringLiteral("q3"),
                                QStringLiteral("total")}
                  : QStringList{QStringLiteral("考生"),  QStringLiteral("考生文件夹"), QStringLiteral("套号"),
                                QStringLiteral("第1题"), QStringLiteral("第2题"),      QStringLiteral("第3题"),
                                QStringLiteral("总分")};
    for (std::size_t k = 0; k < l.points.size(); ++k) {
        for (int p = 1; p <= l.points[k]; ++p) {
            const bool design = k + 1 == l.points.size();
            cells.append(l.english ? QStringLiteral("q%1_p%2").arg(k + 1).arg(p)
                                   : QStringLiteral("第%1题第%2%3")
                                         .arg(k + 1)
                                         .arg(p)
                                         .arg(design ? QStringLiteral("组") : QStringLiteral("处")));
        }
    }
    if (l.rerun) {
        const std::map<QString, QString> chinese{{QStringLiteral("q3_rerun"), QStringLiteral("第3题重新运行")},
                                                 {QStringLiteral("q3_flags"), QStringLiteral("结果文件复核")},
                                                 {QStringLiteral("q1_behaviour"), QStringLiteral("第1题运行检查")},
                                                 {QStringLiteral("q2_behaviour"), QStringLiteral("第2题运行检查")},
                                                 {QStringLiteral("rerun_isolation"), QStringLiteral("运行隔离")}};
        for (const QString &name : rerun::csvHeader()) {
            const auto it = chinese.find(name);
            cells.append(l.english || it == chinese.end() ? name : it->second);
        }
        cells.append(l.english ? QStringLiteral("q3_rerun_reason") : QStringLiteral("第3题重新运行未能运行的原因"));
    }
    cells.append(l.english ? QStringLiteral("status") : QStringLiteral("状态"));
    cells.append(l.english ? QStringLiteral("notes") : QStringLiteral("说明"));
    for (QString &cell : cells) {
        cell = startup::csvField(cell);
    }
    return cells.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString asCsvRow(const Graded &g, int set, const CsvLayout &l, const rerun::Extra *extra)
{
    QStringList cells{g.name, g.folder, QString::number(set)};
    for (const Question &q : g.questions) {
        cells.append(q.record ? QString::number(q.record->PrsScore()) : QString());
    }
    cells.append(g.total ? QString::number(*g.total) : QString());
    for (std::size_t k = 0; k < l.points.size(); ++k) {
        const auto &r = g.questions.value(static_cast<qsizetype>(k)).record;
        const QList<qint16> points = r ? r->PointScores() : QList<qint16>();
        for (int p = 0; p < l.points[k]; ++p) {
            cells.append(r && p < points.size() ? QString::number(points[p]) : QString());
        }
    }
    if (l.rerun && extra) {
        cells += rerun::csvCells(*extra);
        cells.append(extra->design ? extra->design->reason() : QString());
    }
    QString status;
    if (l.english) {
        status = g.state == FolderState::Unreadable ? statusOf(g) + QStringLiteral(": ") + reasonOf(g) : statusOf(g);
        if (!g.foreignFiles.isEmpty()) {
            status = (g.state == FolderState::Ok ? QString() : status + QStringLiteral("; ")) +
                     QStringLiteral("wrong set: ") + wrongSetReason(g, set);
        }
    } else {
        QStringList parts = problemLines(g);
        if (!g.foreignFiles.isEmpty()) {
            parts.append(wrongSetText(g, set));
        }
        status = parts.isEmpty() ? QStringLiteral("正常") : parts.join(QStringLiteral("；"));
    }
    cells.append(status);
    QStringList notes;
    for (std::size_t k = 0; k < g.empty.size(); ++k) {
        if (g.empty[k] && g.state != FolderState::Missing) {
            notes.append(l.english ? QStringLiteral("q%1: ").arg(k + 1) + g.empty[k]->first
                                   : QStringLiteral("第%1题：").arg(k + 1) + g.empty[k]->second);
        }
    }
    cells.append(notes.join(l.english ? QStringLiteral("; ") : QStringLiteral("；")));
    for (QString &cell : cells) {
        cell = startup::csvField(cell);
    }
    return cells.join(QLatin1Char(',')) + QLatin1Char('\n');
}

// A candidate as the class report shows it.
report::Candidate reportEntry(const Graded &g, const rerun::Extra &extra, const HandOut &h, int set)
{
    report::Candidate c;
    c.name = g.name;
    c.absent = g.state == FolderState::Missing;
    if (!g.foreignFiles.isEmpty()) {
        c.wrongSet = wrongSetText(g, set);
    }
    c.folder = g.folder;
    if (g.total) {
        c.total = *g.total;
    }
    c.problems = problemLines(g);
    for (qsizetype i = 0; i < g.questions.size(); ++i) {
        const Question &q = g.questions[i];
        report::Question r{q.number, q.name, q.full, std::nullopt, {}, {}, {}, {}, true};
        const std::size_t k = static_cast<std::size_t>(i);
        if (q.record) {
            r.score = q.record->PrsScore();
            r.errors = q.record->ErrorStr();
            const QList<qint16> earned = q.record->PointScores();
            const QStringList written = q.record->OriError();
            const QStringList correct = q.record->PrgDa();
            const QuestionHandOut &about = h.questions[std::min(k, h.questions.size() - 1)];
            r.linesShown =
                std::any_of(correct.begin(), correct.end(), [](const QString &line) { return !line.isEmpty(); });
            for (qsizetype p = 0; p < earned.size(); ++p) {
                r.points.append({earned[p], about.pointMarks.value(p, earned[p]), about.pointErrors.value(p),
                                 written.value(p).trimmed(),
                                 correct.value(p).isEmpty() ? about.pointExpected.value(p) : correct.value(p).trimmed(),
                                 !q.record->earned(p)});
            }
        }
        if (k < g.empty.size() && g.empty[k]) {
            r.emptyReason = g.empty[k]->second;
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

// The folders named on the command line. A folder named in bytes that are not UTF-8 (GBK from a Windows archive) is
// opened through a link of its own in work. Something other than a folder among them (a file) is no candidate: it
// is skipped, and skipped says so.
QList<Folder> candidateFolders(const QStringList &named, const QString &work, bool &skipped)
{
    QList<Folder> folders;
    for (qsizetype i = 0; i < named.size(); ++i) {
        Folder f{QDir::cleanPath(named[i]), {}, named[i], argumentBytes(named[i])};
        struct stat st {
        };
        if (::stat(f.bytes.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            err(QStringLiteral("zelt-cli grade: ") + f.shown + QStringLiteral(": not a folder, skipped\n"));
            skipped = true;
            continue;
        }
        f.name = f.shown.mid(f.shown.lastIndexOf(QLatin1Char('/')) + 1);
        if (f.name.isEmpty() || f.name == QLatin1String(".") || f.name == QLatin1String("..")) {
            f.name = QFileInfo(QDir::cleanPath(QFileInfo(f.shown).absoluteFilePath())).fileName();
        }
        if (QFile::encodeName(f.host) != f.bytes) {
            QByteArray target = f.bytes;
            if (!target.startsWith('/')) {
                target = QFile::encodeName(QDir::currentPath()) + '/' + target;
            }
            f.host = work + QStringLiteral("/names/%1").arg(i);
            QDir().mkpath(work + QStringLiteral("/names"));
            if (::symlink(target.constData(), QFile::encodeName(f.host).constData()) != 0) {
                f.host = named[i];
            }
        }
        folders.append(f);
    }
    return folders;
}

// The hand-outs of the other sets of the bank, opened the first time a folder's files are found not to be this
// set's, to name the set they seem to belong to.
class OtherSets
{
  public:
    OtherSets(int set, const QString &bankFolder, const QString &work) : m_set(set), m_bank(bankFolder), m_work(work) {}

    std::optional<int> likelySet(const Graded &g)
    {
        if (!m_sets) {
            m_sets.emplace();
            for (int n = 1; n <= paper::bank::setCount; ++n) {
                if (n == m_set) {
                    continue;
                }
                const paper::SetOpenedAt at = paper::openSetAt(n, m_bank, m_work + QStringLiteral("/other%1").arg(n));
                if (at.opened.ok()) {
                    m_sets->emplace(n, handOutOf(at.sets));
                }
            }
        }
        std::optional<int> best;
        double bestShare = 0.8; // of the files' lines at the least
        for (const auto &[n, h] : *m_sets) {
            double sum = 0;
            int count = 0;
            for (const HandOutFile &hf : h.files) {
                const auto it = g.foreignLines.find(hf.name.toLower());
                if (hf.lines.size() >= judgedLines && it != g.foreignLines.end()) {
                    sum += shareFound(hf.lines, *it);
                    ++count;
                }
            }
            if (count > 0 && sum / count >= bestShare) {
                best = n;
                bestShare = sum / count;
            }
        }
        return best;
    }

  private:
    int m_set;
    QString m_bank;
    QString m_work;
    std::optional<std::map<int, HandOut>> m_sets;
};

// With --rerun: the batch that compiles and runs the programs on a pool of threads while the exam grading goes on.
struct RerunStart {
    std::unique_ptr<rerun::Batch> batch; ///< unset without --rerun or when it was refused
    bool refused = false;                ///< --rerun was given, but no program may run: they would run unisolated
    bool unisolated = false;             ///< the programs would run (or run) without bubblewrap's isolation
    std::optional<int> exit;             ///< the set cannot be rerun: the command ends with this status
};

RerunStart startRerun(const Options &o, startup::ExamState &state)
{
    RerunStart r;
    r.unisolated = o.rerun && platform::sandbox::available() != platform::sandbox::Isolation::Namespaces;
    if (r.unisolated && !o.unisolated) {
        err(QStringLiteral("zelt-cli grade: --rerun runs no program: ") + platform::sandbox::isolationProblem() +
            QStringLiteral(".\nThe candidates' programs would run unisolated, able to read and change your files; the "
                           "folders are graded without running them. --unsafe-run-unisolated runs them anyway.\n"));
        r.refused = true;
    } else if (r.unisolated) {
        err(QStringLiteral("zelt-cli grade: WARNING: the candidates' programs run UNISOLATED (") +
            platform::sandbox::isolationProblem() + QStringLiteral(")\n"));
    }
    if (o.rerun && !r.refused) {
        r.batch = std::make_unique<rerun::Batch>(o.jobs, o.unisolated);
        if (const std::optional<QString> complaint = r.batch->prepare(state)) {
            err(QStringLiteral("zelt-cli grade: cannot rerun set %1: ").arg(o.set) + *complaint + QLatin1Char('\n'));
            r.exit = SetUnavailable;
        }
    }
    return r;
}

// The command's output in the chosen format: to standard output as it comes, or collected for --out; JSON and
// HTML are one document, written by finish().
class Output
{
  public:
    Output(const Options &o, const OpenSet &set, bool rerun) : m_o(o), m_set(set), m_rerun(rerun)
    {
        m_csv.english = o.englishCsv;
        m_csv.rerun = rerun;
        for (std::size_t k = 0; k < m_csv.points.size(); ++k) {
            m_csv.points[k] = set.handOut.questions[k].points;
        }
        if (o.format == Format::Csv) {
            // The byte-order mark tells spreadsheets that the file is UTF-8.
            sink(QString(QChar(0xFEFF)) + csvHeaderLine(m_csv));
        }
    }

    /// Text and CSV rows without reruns are written as each candidate is graded, so that a large class is not held
    /// in memory; otherwise the output waits for the reruns, or is one document.
    bool streamed() const { return !m_rerun && (m_o.format == Format::Text || m_o.format == Format::Csv); }

    /// A candidate's part of the output; i counts from 0.
    void write(qsizetype i, const Graded &g, const rerun::Extra &extra)
    {
        switch (m_o.format) {
        case Format::Text:
            sink((i > 0 ? QStringLiteral("\n") : QString()) + asText(g, m_o.set) + rerun::text(extra));
            break;
        case Format::Json: {
            QJsonObject candidate = asJson(g, m_o.set);
            if (m_rerun) {
                rerun::addToJson(candidate, extra);
            }
            m_json.append(candidate);
            break;
        }
        case Format::Csv:
            sink(asCsvRow(g, m_o.set, m_csv, &extra));
            break;
        case Format::Html:
            m_reported.append(reportEntry(g, extra, m_set.handOut, m_o.set));
            break;
        }
    }

    /// Writes the document formats and the --out file; false (said on standard error) when the file could not be
    /// written.
    bool finish(bool unisolated)
    {
        if (m_o.format == Format::Json) {
            sink(QString::fromUtf8(QJsonDocument(m_json).toJson(QJsonDocument::Indented)));
        } else if (m_o.format == Format::Html) {
            sink(report::html(m_reported, m_o.set, m_rerun, m_rerun && unisolated));
        }
        if (!m_o.outFile.isEmpty()) {
            if (const std::optional<QString> failure = writeOutputFile(m_o.outFile, m_collected.toUtf8())) {
                err(QStringLiteral("zelt-cli grade: cannot write ") + m_o.outFile + QStringLiteral(": ") + *failure +
                    QLatin1Char('\n'));
                return false;
            }
        }
        return true;
    }

  private:
    void sink(const QString &text)
    {
        if (m_o.outFile.isEmpty()) {
            out(text);
        } else {
            m_collected += text;
        }
    }

    const Options &m_o;
    const OpenSet &m_set;
    bool m_rerun;
    CsvLayout m_csv;
    QString m_collected;
    QJsonArray m_json;
    QList<report::Candidate> m_reported;
};

// Grades every folder in order and hands each result to take(i, graded). Streamed rows of a large class are graded
// by jobs threads at once, each taking an equal run of the folders with a cache of its own; the runs are handed on
// in order, so the output is the same as from one thread.
void gradeInOrder(qsizetype count, int jobs, bool streamed, grading::TcGrade::SetFileCache &setFiles,
                  const std::function<Graded(qsizetype, grading::TcGrade::SetFileCache &)> &gradeFolder,
                  const std::function<void(qsizetype, Graded)> &take)
{
    const int parts = streamed ? static_cast<int>(qMax<qsizetype>(1, qMin<qsizetype>(jobs, count / minimumPart))) : 1;
    std::vector<std::future<QList<Graded>>> others;
    for (int k = 1; k < parts; ++k) {
        const qsizetype from = count * k / parts;
        const qsizetype to = count * (k + 1) / parts;
        others.push_back(std::async(std::launch::async, [&gradeFolder, from, to] {
            grading::TcGrade::SetFileCache cache;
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
}

// The exam's answer lines of a graded candidate's two line questions, for the behaviour checks of the rerun.
std::array<std::optional<grading::runner::LineAnswers>, 2> lineAnswers(const Graded &g)
{
    std::array<std::optional<grading::runner::LineAnswers>, 2> lines;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto &r = g.questions.value(static_cast<qsizetype>(k)).record;
        if (r) {
            lines[k] = grading::runner::lineAnswers(*r);
        }
    }
    return lines;
}

int run(const QStringList &args)
{
    Options o;
    if (const std::optional<int> done = parse(args, o)) {
        return *done;
    }
    const QString bankFolder = o.bank.isEmpty()
                                   ? platform::paths::appDir() + QLatin1Char('/') + platform::layout::resourceName()
                                   : QFileInfo(o.bank).absoluteFilePath();

    QTemporaryDir work;
    if (!work.isValid()) {
        err(QStringLiteral("zelt-cli grade: cannot create a temporary folder\n"));
        return Failed;
    }
    const QString emptyFolder = work.path() + QStringLiteral("/empty");
    QDir().mkpath(emptyFolder);
    bool skipped = false;
    const QList<Folder> folders = candidateFolders(o.folders, work.path(), skipped);
    startup::ExamState state;
    const paper::SetOpened opened =
        paper::openSetForTool(state, o.set, bankFolder, work.path() + QStringLiteral("/set"));
    if (!opened.ok()) {
        err(QStringLiteral("zelt-cli grade: cannot open set %1 in %2: ").arg(o.set).arg(bankFolder) +
            opened.description() + QLatin1Char('\n'));
        return SetUnavailable;
    }

    const OpenSet set{{state.BlankSet, state.ModiSet, state.ProgSet},
                      state.ResTempFolder,
                      handOutOf({state.BlankSet, state.ModiSet, state.ProgSet})};
    OtherSets otherSets(o.set, bankFolder, work.path());
    // The set's scoring-point and answer files do not change during the batch: each is read once.
    grading::TcGrade::SetFileCache setFiles;
    const RerunStart reruns = startRerun(o, state);
    if (reruns.exit) {
        return *reruns.exit;
    }
    rerun::Batch *const batch = reruns.batch.get();
    Output output(o, set, batch != nullptr);

    bool complete = true;
    bool allRead = !skipped;
    bool ownSet = true;
    rerun::Progress progress(folders.size());
    QList<Graded> graded;
    // Grades folder i; touches nothing but the given cache of the set's files, so that threads can share the work.
    const auto gradeFolder = [&](qsizetype i, grading::TcGrade::SetFileCache &cache) {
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
        if (!g.foreignFiles.isEmpty()) {
            ownSet = false;
            g.likelySet = otherSets.likelySet(g);
            err(QStringLiteral("zelt-cli grade: ") + g.folder + QStringLiteral(": ") + wrongSetReason(g, o.set) +
                QLatin1Char('\n'));
        }
        complete = complete && g.complete;
        if (batch) {
            batch->submit(i, folders[i].host, lineAnswers(g));
        }
        if (output.streamed()) {
            output.write(i, g, rerun::Extra{});
            progress.done(i + 1);
        } else {
            graded.append(std::move(g));
        }
    };
    gradeInOrder(folders.size(), o.jobs, output.streamed(), setFiles, gradeFolder, take);
    for (qsizetype i = 0; i < graded.size(); ++i) {
        const rerun::Extra extra = batch ? batch->take(i) : rerun::Extra{};
        const QString unreadable = rerun::unreadableProgram(extra);
        if (!unreadable.isEmpty()) {
            allRead = false;
            err(QStringLiteral("zelt-cli grade: ") + graded[i].folder + QStringLiteral(": cannot read ") + unreadable +
                QLatin1Char('\n'));
        }
        output.write(i, graded[i], extra);
        progress.done(i + 1);
    }
    progress.finish();
    if (!output.finish(reruns.unisolated)) {
        return Failed;
    }
    if (!complete || reruns.refused) {
        return Failed;
    }
    if (!ownSet) {
        return WrongSet;
    }
    return allRead ? Ok : Unreadable;
}

const Registration gradeCommand(QStringLiteral("grade"), usageText, run);

} // namespace

} // namespace zelt::cli
