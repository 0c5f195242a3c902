#include "grading/EditorRun.h"

#include "grading/CompilerHints.h"
#include "grading/QuestionFiles.h"
#include "grading/QuestionMarks.h"
#include "platform/CodeFile.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace zelt::grading::editor
{

namespace
{

// At most this many files of the examinee folder go along into the run's folder.
constexpr int maxInputFiles = 32;

// The regular files of the examinee folder that a program run there could read, without the program's own source.
// Links are left out: a link could bring a file from elsewhere on this machine into the sandbox.
QStringList folderInputs(const QString &folder, const QString &sourceName)
{
    QStringList inputs;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.fileName().compare(sourceName, Qt::CaseInsensitive) == 0 ||
            entry.size() > platform::maxReadBytes) {
            continue;
        }
        inputs.append(entry.absoluteFilePath());
        if (inputs.size() == maxInputFiles) {
            break;
        }
    }
    return inputs;
}

QString errorCountText(const QList<desk::editor::Diagnostic> &diagnostics)
{
    const auto errors = std::count_if(diagnostics.begin(), diagnostics.end(), [](const desk::editor::Diagnostic &d) {
        return d.kind == desk::editor::Diagnostic::Kind::Error;
    });
    return errors > 0 ? QStringLiteral("编译失败：%1个错误").arg(errors) : QStringLiteral("编译失败");
}

desk::editor::Diagnostic::Concern concernOf(const QString &text)
{
    if (runner::isC89Diagnostic(text)) {
        return desk::editor::Diagnostic::Concern::NotC89;
    }
    if (text.contains(QLatin1String("implicit declaration of function"))) {
        return desk::editor::Diagnostic::Concern::Implicit;
    }
    return desk::editor::Diagnostic::Concern::None;
}

// Puts the files the program wrote at the top of its folder into the examinee folder (over a file of the same
// name in any letter case, as on Windows); the program's source is never replaced. A file written again with the
// bytes it had counts too, as its time tells: the copy of the source is put there before compiling, so a later
// file was written by the run. Returns the notes.
QStringList copyBack(const runner::ProgramRun &run, const QString &examineeFolder, QStringList &written)
{
    QMap<QString, QByteArray> files;
    for (auto it = run.written.cbegin(); it != run.written.cend(); ++it) {
        if (!it.key().contains(QLatin1Char('/'))) {
            files.insert(it.key(), it.value());
        }
    }
    if (run.folder && run.folder->isValid()) {
        const QDir folder(run.folder->path());
        const QDateTime compiled = QFileInfo(folder.filePath(run.sourceName)).lastModified();
        const QFileInfoList entries = folder.entryInfoList(QDir::Files);
        for (const QFileInfo &entry : entries) {
            if (!files.contains(entry.fileName()) && !entry.isSymLink() && entry.lastModified() > compiled) {
                try {
                    files.insert(entry.fileName(),
                                 platform::readRegularFile(entry.filePath(), platform::maxReadBytes, folder.path()));
                } catch (const platform::ReadFailure &) {
                }
            }
        }
    }
    QStringList notes;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &name = it.key();
        if (name.startsWith(QLatin1Char('.')) || name.compare(run.sourceName, Qt::CaseInsensitive) == 0 ||
            !platform::paths::isContainedRelative(name)) {
            continue;
        }
        const QString existing = runner::fileIn(examineeFolder, name);
        const QString target = existing.isEmpty() ? QDir(examineeFolder).filePath(name) : existing;
        const QString failure = platform::replaceFile(target, it.value());
        const QString shown = QFileInfo(target).fileName();
        if (failure.isEmpty()) {
            written.append(shown);
            notes.append(QStringLiteral("已写入 ") + shown);
        } else {
            notes.append(QStringLiteral("无法写入 ") + shown + QStringLiteral("：") + failure);
        }
    }
    return notes;
}

// The number of characters in the first bytes of a GBK line; a count that ends inside a two-byte character
// counts that character as not yet begun.
int charactersIn(const QByteArray &line, qsizetype bytes)
{
    int characters = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype next = at + (static_cast<unsigned char>(line.at(at)) >= 0x81 ? 2 : 1);
        if (next > bytes) {
            break;
        }
        at = next;
        ++characters;
    }
    return characters;
}

// The compiler counts columns in bytes of the GBK source, the editor counts characters; each message gets its
// explanation, with the source line it names. A character of two bytes outside comments and strings (a
// full-width "；") is reported by the compiler once per byte: it is listed once.
void explainAtCharacterColumns(QList<desk::editor::Diagnostic> &diagnostics, const QString &source)
{
    QList<QByteArray> lines;
    try {
        lines = platform::readRegularFile(source, platform::maxReadBytes, QFileInfo(source).absolutePath()).split('\n');
    } catch (const platform::ReadFailure &) {
    }
    static const QRegularExpression strayByte(QStringLiteral("^stray '\\\\[0-9]{3}' in program"));
    QList<desk::editor::Diagnostic> listed;
    for (desk::editor::Diagnostic d : std::as_const(diagnostics)) {
        QString lineText;
        if (d.line >= 1 && d.line <= lines.size()) {
            const QByteArray &bytes = lines[d.line - 1];
            lineText = platform::gbk::decode(bytes.endsWith('\r') ? bytes.chopped(1) : bytes);
            if (d.column >= 1) {
                d.column = charactersIn(bytes, d.column - 1) + 1;
            }
        }
        if (!listed.isEmpty() && strayByte.match(d.text).hasMatch()) {
            const desk::editor::Diagnostic &previous = listed.last();
            if (previous.line == d.line && previous.column == d.column && strayByte.match(previous.text).hasMatch()) {
                continue;
            }
        }
        d.hint = compilerHint(d.text, lineText, d.column);
        listed.append(d);
    }
    diagnostics = listed;
}

// What a program that read its standard input up to the end should know: a short note and its explanation, both
// empty when there is nothing to say.
struct InputNote {
    QString note;
    QString hint;
};

InputNote inputNote(const runner::ProgramRun &run, const desk::editor::RunRequest &request)
{
    if (!run.inputEnded) {
        return {};
    }
    if (request.standardInput.trimmed().isEmpty()) {
        return {QStringLiteral("程序在等待输入，但输入框是空的"),
                QStringLiteral("scanf、getchar 等读到的是输入结束，变量没有得到输入的值，运行结果不可信：请先在输入框"
                               "中填好程序要读的数据，再编译运行")};
    }
    if (run.run && (run.run->ending == platform::sandbox::Ending::WallTime ||
                    run.run->ending == platform::sandbox::Ending::CpuTime)) {
        return {QStringLiteral("程序读完了输入框中的数据后仍在读取"),
                QStringLiteral("输入的数据可能不够，或循环没有在读到输入结束时停下")};
    }
    return {};
}

} // namespace

runner::Settings editorSettings()
{
    runner::Settings s;
    // Columns in bytes of the source as it lies on disk (GBK), turned into characters afterwards.
    s.compileOptions = {QStringLiteral("-g"), QStringLiteral("-fdiagnostics-column-unit=byte"),
                        QStringLiteral("-Wimplicit-function-declaration"), QStringLiteral("-Wimplicit-int")};
    // As at Turbo C's console: output shows up to a crash, reading an empty input is noticed.
    s.console = true;
    return s;
}

QList<desk::editor::Diagnostic> parseCompilerMessages(const QString &messages, const QString &sourceName)
{
    static const QRegularExpression placed(
        QStringLiteral("^(.*?):([0-9]+)(?::([0-9]+))?: (?:(fatal error|error|warning|note): )?(.*)$"));
    static const QRegularExpression unplaced(QStringLiteral("^(.*?):\\([^)]*\\): (.*)$"));
    static const QRegularExpression noMain(QStringLiteral("^\\([^)]*\\): (undefined reference to .main')$"));
    QList<desk::editor::Diagnostic> list;
    const QStringList lines = messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto ofSource = [&sourceName](const QString &path) {
        return path == sourceName || path.endsWith(QLatin1Char('/') + sourceName);
    };
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const QRegularExpressionMatch m = placed.match(line);
        if (m.hasMatch() && ofSource(m.captured(1))) {
            desk::editor::Diagnostic d;
            d.line = m.captured(2).toInt();
            d.column = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
            const QString kind = m.captured(4);
            d.kind = kind == QLatin1String("warning") ? desk::editor::Diagnostic::Kind::Warning
                     : kind == QLatin1String("note")  ? desk::editor::Diagnostic::Kind::Note
                                                      : desk::editor::Diagnostic::Kind::Error;
            d.text = m.captured(5);
            d.concern = concernOf(d.text);
            list.append(d);
            continue;
        }
        // The linker without debugging information names the section instead of a line; a program without
        // main() is reported at the C library's start code.
        const QRegularExpressionMatch u = unplaced.match(line);
        const QRegularExpressionMatch n = noMain.match(line);
        const bool ofThis = u.hasMatch() && ofSource(u.captured(1));
        if (ofThis || n.hasMatch()) {
            desk::editor::Diagnostic d;
            d.text = ofThis ? u.captured(2) : n.captured(1);
            list.append(d);
        }
    }
    return list;
}

namespace
{

// runInFolder(), with the run's folder handed to keep (so that removing it need not hold up the outcome).
desk::editor::RunOutcome runKeepingFolder(const QString &examineeFolder, const desk::editor::RunRequest &request,
                                          const runner::Settings &settings, std::shared_ptr<QTemporaryDir> &keep)
{
    desk::editor::RunOutcome o;
    o.fileName = request.fileName;
    const QString source = platform::paths::isContainedRelative(request.fileName)
                               ? runner::fileIn(examineeFolder, request.fileName)
                               : QString();
    if (source.isEmpty()) {
        o.stage = desk::editor::RunOutcome::Stage::NoFile;
        o.summary = QStringLiteral("找不到程序文件 ") + request.fileName;
        return o;
    }
    runner::Settings s = settings;
    s.standardInput = platform::gbk::encode(request.standardInput);
    const runner::ProgramRun r =
        runner::compileAndRun(source, folderInputs(examineeFolder, QFileInfo(source).fileName()), s);
    keep = r.folder;
    if (!r.found || r.sourceProblem) {
        o.stage = desk::editor::RunOutcome::Stage::NoFile;
        o.summary = r.reason();
        return o;
    }
    o.compilerOutput = platform::gbk::decode(r.compiled.process.standardError);
    o.diagnostics = parseCompilerMessages(o.compilerOutput, r.sourceName);
    explainAtCharacterColumns(o.diagnostics, source);
    if (!r.compiled.ok) {
        const platform::sandbox::Ending ending = r.compiled.process.ending;
        if (ending == platform::sandbox::Ending::Stopped) {
            o.stage = desk::editor::RunOutcome::Stage::Stopped;
            o.summary = QStringLiteral("已停止");
        } else if (ending == platform::sandbox::Ending::Exited) {
            o.stage = desk::editor::RunOutcome::Stage::Failed;
            o.summary = errorCountText(o.diagnostics);
        } else {
            o.stage = desk::editor::RunOutcome::Stage::NotRun;
            o.summary = r.reason();
        }
        return o;
    }
    if (!r.run) {
        o.stage = desk::editor::RunOutcome::Stage::NotRun;
        o.summary = QStringLiteral("编译成功");
        return o;
    }
    const platform::sandbox::Result &run = *r.run;
    o.standardOutput = platform::gbk::decode(run.standardOutput);
    o.standardError = platform::gbk::decode(run.standardError);
    o.readPastInput = r.inputEnded;
    const InputNote input = inputNote(r, request);
    if (!input.note.isEmpty()) {
        o.notes.append(input.note);
    }
    QStringList hints{runHint(run.ending, run.signal), input.hint};
    hints.removeAll(QString());
    o.hint = hints.join(QStringLiteral("；"));
    switch (run.ending) {
    case platform::sandbox::Ending::Exited:
        o.stage = desk::editor::RunOutcome::Stage::Ran;
        o.exitCode = run.exitCode;
        o.summary = QStringLiteral("编译成功，运行结束（返回值 %1）").arg(run.exitCode);
        break;
    case platform::sandbox::Ending::WallTime:
    case platform::sandbox::Ending::CpuTime:
        o.stage = desk::editor::RunOutcome::Stage::TimedOut;
        o.summary = QStringLiteral("运行超时");
        break;
    case platform::sandbox::Ending::Stopped:
        o.stage = desk::editor::RunOutcome::Stage::Stopped;
        o.compiledBeforeStop = true;
        o.summary = QStringLiteral("已停止");
        break;
    case platform::sandbox::Ending::NotStarted:
        o.stage = desk::editor::RunOutcome::Stage::NotRun;
        o.summary = run.reason(r.runLimits);
        break;
    default:
        o.stage = desk::editor::RunOutcome::Stage::Crashed;
        o.summary = run.reason(r.runLimits);
        break;
    }
    // A program that ended by itself (also by a crash after closing its files) wrote what a run in the examinee
    // folder would have left there; what a program cut off at a limit or stopped wrote is half done.
    if (run.ending == platform::sandbox::Ending::Exited || run.ending == platform::sandbox::Ending::Signalled) {
        o.notes += copyBack(r, examineeFolder, o.writtenFiles);
    } else if (!r.written.isEmpty()) {
        o.notes.append(QStringLiteral("程序未正常结束，它写的文件没有放入考生文件夹"));
    }
    const QString notes = r.notes();
    if (!notes.isEmpty()) {
        o.notes.append(notes);
    }
    return o;
}

} // namespace

desk::editor::RunOutcome runInFolder(const QString &examineeFolder, const desk::editor::RunRequest &request,
                                     const runner::Settings &settings)
{
    std::shared_ptr<QTemporaryDir> folder;
    return runKeepingFolder(examineeFolder, request, settings, folder);
}

EditorRun::EditorRun(const QString &examineeFolder, const QHash<QString, QString> &markers,
                     const runner::Settings &settings, QObject *parent)
    : desk::editor::CodeService(parent), m_folder(examineeFolder), m_settings(settings)
{
    for (auto it = markers.cbegin(); it != markers.cend(); ++it) {
        m_markers.insert(it.key().toUpper(), it.value());
    }
}

EditorRun::~EditorRun()
{
    if (m_thread) {
        m_stop->store(true);
        m_thread->disconnect(this);
        m_thread->wait();
        delete m_thread;
    }
    for (QThread *ending : std::as_const(m_ending)) {
        ending->disconnect(this);
        ending->wait();
        delete ending;
    }
}

QList<desk::editor::Mark> EditorRun::marks(const QString &fileName, const QString &text) const
{
    return questionMarks(text, m_markers.value(fileName.toUpper()));
}

bool EditorRun::start(const desk::editor::RunRequest &request)
{
    if (m_thread) {
        return false;
    }
    m_stop = std::make_shared<std::atomic<bool>>(false);
    runner::Settings settings = m_settings;
    settings.stop = m_stop;
    // The outcome is handed over as soon as it is there; the thread then removes the run's folder and ends
    // (another run may start meanwhile).
    auto outcome = std::make_shared<desk::editor::RunOutcome>();
    m_thread = QThread::create([this, outcome, folder = m_folder, request, settings] {
        std::shared_ptr<QTemporaryDir> runFolder;
        *outcome = runKeepingFolder(folder, request, settings, runFolder);
        QThread *worker = QThread::currentThread();
        QMetaObject::invokeMethod(
            this, [this, worker, outcome] { handOver(worker, *outcome); }, Qt::QueuedConnection);
    });
    QThread *thread = m_thread;
    connect(m_thread, &QThread::finished, this, [this, thread, outcome] {
        const bool handedOver = thread != m_thread;
        m_ending.removeOne(thread);
        // finished() comes from the thread just before it ends: wait for that, then delete it here and now, so no
        // thread outlives this object (a deleteLater() may never be delivered when the event loop ends first).
        thread->wait();
        delete thread;
        if (!handedOver) {
            // Not handed over yet (the run did not get that far): now.
            m_thread = nullptr;
            Q_EMIT finished(*outcome);
        }
    });
    m_thread->start();
    return true;
}

void EditorRun::handOver(QThread *thread, const desk::editor::RunOutcome &outcome)
{
    if (thread != m_thread) {
        return;
    }
    m_thread = nullptr;
    // Still removing its folder: kept until finished() above deletes it, or the destructor waits for it.
    m_ending.append(thread);
    Q_EMIT finished(outcome);
}

void EditorRun::stop()
{
    if (m_stop) {
        m_stop->store(true);
    }
}

} // namespace zelt::grading::editor
