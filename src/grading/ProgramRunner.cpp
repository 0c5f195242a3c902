#include "grading/ProgramRunner.h"

#include "grading/ProgramFiles.h"
#include "platform/FolderTree.h"
#include "platform/RegularFile.h"
#include "startup/FileServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>
#include <optional>

namespace zelt::grading::runner
{

using namespace detail;

QString compilerProgram()
{
    return QStringLiteral("gcc");
}

bool compilerAvailable()
{
    return !QStandardPaths::findExecutable(compilerProgram()).isEmpty();
}

namespace
{

const QString programName = QStringLiteral(".program");
const QString includeFolder = QStringLiteral(".include");

// Turbo C's console header, so that exam programs that wait for a key or clear the screen build and run here:
// a key read gives the end of standard input, the screen functions do nothing.
const QByteArray conioHeader = QByteArrayLiteral("#ifndef ZELT_CONIO_H\n"
                                                 "#define ZELT_CONIO_H\n"
                                                 "#include <stdio.h>\n"
                                                 "static int getch(void) { return getchar(); }\n"
                                                 "static int getche(void) { return getchar(); }\n"
                                                 "static int kbhit(void) { return 0; }\n"
                                                 "static void clrscr(void) { }\n"
                                                 "static void gotoxy(int x, int y) { (void)x; (void)y; }\n"
                                                 "#endif\n");

// Linked into every program in place of the C library's file functions that create, change or remove files
// (through the linker's --wrap): a call that would reach outside the program's folder is refused with EACCES
// and noted in the file .refused there, so that the result can say what was refused. The sandbox keeps such
// writes out anyway; this makes them visible, and refuses them even where the sandbox could not confine writing.
const QByteArray guardSource = QByteArrayLiteral(
    "#include <errno.h>\n#include <fcntl.h>\n#include <stdarg.h>\n#include <stdio.h>\n#include <string.h>\n"
    "#include <sys/stat.h>\n#include <sys/types.h>\n#include <unistd.h>\n"
    "FILE *__real_fopen(const char *, const char *);\n"
    "FILE *__real_freopen(const char *, const char *, FILE *);\n"
    "int __real_open(const char *, int, ...);\n"
    "int __real_creat(const char *, mode_t);\n"
    "int __real_remove(const char *);\n"
    "int __real_rename(const char *, const char *);\n"
    "int __real_unlink(const char *);\n"
    "int __real_mkdir(const char *, mode_t);\n"
    "int __real_rmdir(const char *);\n"
    "int __real_chdir(const char *);\n"
    "static char zelt_home[4096];\n"
    "static void zelt_start(void) __attribute__((constructor));\n"
    "static void zelt_start(void) { if (getcwd(zelt_home, sizeof zelt_home) == NULL) zelt_home[0] = 0; }\n"
    "static int zelt_inside(const char *path)\n"
    "{\n"
    "    const char *p = path, *e;\n"
    "    int depth = 0;\n"
    "    size_t n = strlen(zelt_home);\n"
    "    if (path == NULL) return 1;\n"
    "    if (path[0] == '/') {\n"
    "        if (n == 0 || strncmp(path, zelt_home, n) != 0 || (path[n] != '/' && path[n] != 0)) return 0;\n"
    "        p = path + n;\n"
    "    }\n"
    "    while (*p) {\n"
    "        while (*p == '/') p++;\n"
    "        if (*p == 0) break;\n"
    "        for (e = p; *e && *e != '/'; e++) ;\n"
    "        if (e - p == 2 && p[0] == '.' && p[1] == '.') { if (--depth < 0) return 0; }\n"
    "        else if (!(e - p == 1 && p[0] == '.')) depth++;\n"
    "        p = e;\n"
    "    }\n"
    "    return 1;\n"
    "}\n"
    "static void zelt_refuse(const char *path)\n"
    "{\n"
    "    char note[4200];\n"
    "    int fd;\n"
    "    strcpy(note, zelt_home);\n"
    "    strcat(note, \"/.refused\");\n"
    "    fd = __real_open(note, O_WRONLY | O_CREAT | O_APPEND, 0600);\n"
    "    if (fd >= 0) {\n"
    "        if (write(fd, path, strlen(path)) < 0 || write(fd, \"\\n\", 1) < 0) { }\n"
    "        close(fd);\n"
    "    }\n"
    "    errno = EACCES;\n"
    "}\n"
    "#define ZELT_CHECK(path, fail) if (!zelt_inside(path)) { zelt_refuse(path); return fail; }\n"
    "FILE *__wrap_fopen(const char *path, const char *mode)\n"
    "{ if (mode != NULL && strpbrk(mode, \"wa+\") != NULL) { ZELT_CHECK(path, NULL) } return __real_fopen(path, mode); "
    "}\n"
    "extern FILE *zelt_console_input __attribute__((weak));\n"
    "FILE *__wrap_freopen(const char *path, const char *mode, FILE *f)\n"
    "{ if (mode != NULL && strpbrk(mode, \"wa+\") != NULL) { ZELT_CHECK(path, NULL) }\n"
    "  if (&zelt_console_input != NULL && f != NULL && f == zelt_console_input) {\n"
    "      FILE *g = path != NULL ? __real_fopen(path, mode) : NULL;\n"
    "      if (g != NULL) { fclose(f); zelt_console_input = NULL; stdin = g; }\n"
    "      return g; }\n"
    "  return __real_freopen(path, mode, f); }\n"
    "int __wrap_open(const char *path, int flags, ...)\n"
    "{\n"
    "    va_list ap;\n"
    "    int mode;\n"
    "    va_start(ap, flags);\n"
    "    mode = (flags & O_CREAT) ? va_arg(ap, int) : 0;\n"
    "    va_end(ap);\n"
    "    if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) { ZELT_CHECK(path, -1) }\n"
    "    return __real_open(path, flags, mode);\n"
    "}\n"
    "int __wrap_creat(const char *path, mode_t mode) { ZELT_CHECK(path, -1) return __real_creat(path, mode); }\n"
    "int __wrap_remove(const char *path) { ZELT_CHECK(path, -1) return __real_remove(path); }\n"
    "int __wrap_unlink(const char *path) { ZELT_CHECK(path, -1) return __real_unlink(path); }\n"
    "int __wrap_rmdir(const char *path) { ZELT_CHECK(path, -1) return __real_rmdir(path); }\n"
    "int __wrap_mkdir(const char *path, mode_t mode) { ZELT_CHECK(path, -1) return __real_mkdir(path, mode); }\n"
    "int __wrap_chdir(const char *path) { ZELT_CHECK(path, -1) return __real_chdir(path); }\n"
    "int __wrap_rename(const char *from, const char *to)\n"
    "{ ZELT_CHECK(from, -1) ZELT_CHECK(to, -1) return __real_rename(from, to); }\n");
const QString guardName = QStringLiteral(".guard.c");
const QString guardObjectName = QStringLiteral(".guard.o");
const QString refusedNotes = QStringLiteral(".refused");
const QString wrapped = QStringLiteral("-Wl,--wrap=fopen,--wrap=freopen,--wrap=open,--wrap=creat,--wrap=remove,"
                                       "--wrap=unlink,--wrap=rmdir,--wrap=mkdir,--wrap=chdir,--wrap=rename");

// Linked into programs run as at a console (Settings::console). Standard output is unbuffered, as on a console
// of Turbo C: what a program printed stays visible when it then crashes or is cut off at the time limit (a pipe
// would otherwise hold it in the program's buffer and lose it). Standard input is read through a stream of its
// own that leaves the file .input-ended in the program's folder at the first read that meets the end of input,
// so that the result can say that the program wanted more input than it was given. The C library cannot reopen
// such a stream: the guard's freopen() opens the file anew and makes it standard input.
const QByteArray consoleSource = QByteArrayLiteral(
    "#define _GNU_SOURCE\n#include <errno.h>\n#include <fcntl.h>\n#include <stdio.h>\n#include <string.h>\n"
    "#include <sys/types.h>\n#include <unistd.h>\n"
    "FILE *zelt_console_input;\n"
    "static char zelt_input_note[4200];\n"
    "static int zelt_input_noted;\n"
    "static ssize_t zelt_read_input(void *cookie, char *buffer, size_t size)\n"
    "{\n"
    "    ssize_t n;\n"
    "    (void)cookie;\n"
    "    do {\n"
    "        n = read(0, buffer, size);\n"
    "    } while (n < 0 && errno == EINTR);\n"
    "    if (n == 0 && !zelt_input_noted && zelt_input_note[0] != 0) {\n"
    "        int fd = open(zelt_input_note, O_WRONLY | O_CREAT | O_TRUNC, 0600);\n"
    "        zelt_input_noted = 1;\n"
    "        if (fd >= 0) close(fd);\n"
    "    }\n"
    "    return n;\n"
    "}\n"
    "static void zelt_console(void) __attribute__((constructor));\n"
    "static void zelt_console(void)\n"
    "{\n"
    "    cookie_io_functions_t io;\n"
    "    FILE *input;\n"
    "    memset(&io, 0, sizeof io);\n"
    "    io.read = zelt_read_input;\n"
    "    if (getcwd(zelt_input_note, sizeof zelt_input_note - 16) == NULL) zelt_input_note[0] = 0;\n"
    "    else strcat(zelt_input_note, \"/.input-ended\");\n"
    "    setvbuf(stdout, NULL, _IONBF, 0);\n"
    "    input = fopencookie(NULL, \"r\", io);\n"
    "    if (input != NULL) stdin = zelt_console_input = input;\n"
    "}\n");
const QString consoleName = QStringLiteral(".console.c");
const QString consoleObjectName = QStringLiteral(".console.o");
const QString inputEndedNote = QStringLiteral(".input-ended");

// A fresh run folder under the temporary folder, removed at any depth when the last copy goes.
std::shared_ptr<QTemporaryDir> newRunFolder()
{
    auto *dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zelt-run-XXXXXX"));
    dir->setAutoRemove(false);
    return std::shared_ptr<QTemporaryDir>(dir, [](QTemporaryDir *d) {
        if (d->isValid()) {
            const QString left = platform::removeTree(d->path());
            if (!left.isEmpty()) {
                qWarning("zelt: a program's run folder could not be removed: %s", qUtf8Printable(left));
            }
        }
        delete d;
    });
}

// An object compiled once per process from one of the sources above, so that each program costs one
// compilation; empty when that did not work (each program then compiles the source along).
struct Precompiled {
    const QByteArray &source;
    const QString &sourceName;
    const QString &objectName;
    std::once_flag once;
    QByteArray object;
};

QByteArray compiledOnce(Precompiled &p, const Settings &limits)
{
    std::call_once(p.once, [&p, &limits] {
        const std::shared_ptr<QTemporaryDir> folder = newRunFolder();
        const QTemporaryDir &dir = *folder;
        if (!dir.isValid() || !writeFile(dir.filePath(p.sourceName), p.source)) {
            return;
        }
        platform::sandbox::Request r;
        r.program = compilerProgram();
        r.arguments = {QStringLiteral("-x"),  QStringLiteral("c"),  QStringLiteral("-std=gnu89"),
                       QStringLiteral("-O0"), QStringLiteral("-c"), QStringLiteral("-o"),
                       p.objectName,          p.sourceName};
        r.folder = dir.path();
        r.environment = {QStringLiteral("LC_ALL=C"), QStringLiteral("TMPDIR=") + dir.path()};
        r.limits = limits.compile;
        r.unisolatedAllowed = limits.unisolatedAllowed;
        const platform::sandbox::Result result = platform::sandbox::run(r);
        if (result.exited() && result.exitCode == 0) {
            p.object = readFile(dir.filePath(p.objectName), dir.path());
        }
    });
    return p.object;
}

QByteArray guardObject(const Settings &limits)
{
    static Precompiled guard{guardSource, guardName, guardObjectName, {}, {}};
    return compiledOnce(guard, limits);
}

QByteArray consoleObject(const Settings &limits)
{
    static Precompiled console{consoleSource, consoleName, consoleObjectName, {}, {}};
    return compiledOnce(console, limits);
}

// Every file below folder by relative name, with its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(base.relativeFilePath(path), readFile(path, folder));
    }
    return files;
}

} // namespace

platform::sandbox::Limits Settings::compileLimits()
{
    platform::sandbox::Limits l;
    l.wallMs = 30000;
    l.cpuSeconds = 20;
    l.memoryBytes = 1024ll * 1024 * 1024;
    l.fileBytes = 64ll * 1024 * 1024;
    l.processes = 16;
    return l;
}

platform::sandbox::Limits Settings::runLimits()
{
    platform::sandbox::Limits l;
    l.wallMs = 5000;
    l.cpuSeconds = 2;
    l.memoryBytes = 256ll * 1024 * 1024;
    l.fileBytes = 8ll * 1024 * 1024;
    l.processes = 8;
    // The watcher must get to look while a program writes a file in a loop, also on a busy machine.
    l.niceness = 10;
    return l;
}

bool ProgramRun::unisolated() const
{
    const bool compileRan = compiled.process.ending != platform::sandbox::Ending::NotStarted;
    return (compileRan && compiled.process.isolation == platform::sandbox::Isolation::Limits) ||
           (run && run->isolation == platform::sandbox::Isolation::Limits);
}

QString ProgramRun::notes() const
{
    QStringList notes;
    if (unisolated()) {
        notes.append(QStringLiteral("警告：程序未经隔离运行（没有 bubblewrap 命名空间），可以读取和改动评分者的文件"));
    }
    if (!refusedWrites.isEmpty()) {
        notes.append(QStringLiteral("程序试图在自己的文件夹以外写文件（") + refusedWrites.join(QStringLiteral("、")) +
                     QStringLiteral("），已被拒绝"));
    }
    if (!compiled.c89Warnings.isEmpty()) {
        notes.append(QStringLiteral("警告：程序不符合 C89，Turbo C 不会接受：") + compiled.c89Warnings.first());
    }
    if (outputCut()) {
        notes.append(QStringLiteral("程序在屏幕上的输出超过 %1 字节，超出的 %2 字节未保存")
                         .arg(runLimits.outputBytes)
                         .arg(run->outputDropped));
    }
    return notes.join(QStringLiteral("；"));
}

QString ProgramRun::reason() const
{
    if (!found) {
        return QStringLiteral("找不到程序文件 ") + sourceName;
    }
    if (sourceProblem) {
        return QStringLiteral("无法读取程序文件 ") + sourceName + QStringLiteral("：") +
               startup::readProblemText(*sourceProblem);
    }
    if (!compiled.ok) {
        if (compiled.process.ending != platform::sandbox::Ending::Exited) {
            return QStringLiteral("编译未完成：") + compiled.process.reason(Settings::compileLimits());
        }
        return QStringLiteral("编译失败");
    }
    if (!run) {
        return QStringLiteral("程序未运行");
    }
    return run->reason(runLimits);
}

ProgramRun compileAndRun(const QString &sourceFile, const QStringList &inputFiles, const Settings &settings)
{
    ProgramRun r;
    r.sourceName = baseName(sourceFile);
    r.runLimits = settings.run;
    // A source that is there but cannot be read (no permission, too large, not a regular file, a link leading out
    // of the candidate's folder) is reported as such; only a missing one counts as missing.
    std::optional<QByteArray> source;
    if (!sourceFile.isEmpty()) {
        try {
            source =
                platform::readRegularFile(sourceFile, platform::maxReadBytes, QFileInfo(sourceFile).absolutePath());
        } catch (const platform::ReadFailure &f) {
            if (f.problem() != platform::ReadProblem::Missing) {
                r.sourceProblem = f.problem();
            }
        }
    }
    r.found = source.has_value() || r.sourceProblem.has_value();
    if (!source) {
        return r;
    }
    r.folder = newRunFolder();
    if (!r.folder->isValid()) {
        r.compiled.process.failure = QStringLiteral("无法创建临时文件夹");
        return r;
    }
    const QString folder = r.folder->path();
    for (const QString &input : inputFiles) {
        QFile::copy(input, folder + QLatin1Char('/') + baseName(input));
    }
    const QByteArray guard = guardObject(settings);
    const QByteArray console = settings.console ? consoleObject(settings) : QByteArray();
    QDir().mkpath(folder + QLatin1Char('/') + includeFolder);
    if (!writeFile(folder + QLatin1Char('/') + r.sourceName, *source) ||
        !writeFile(folder + QLatin1Char('/') + (guard.isEmpty() ? guardName : guardObjectName),
                   guard.isEmpty() ? guardSource : guard) ||
        (settings.console &&
         !writeFile(folder + QLatin1Char('/') + (console.isEmpty() ? consoleName : consoleObjectName),
                    console.isEmpty() ? consoleSource : console)) ||
        !writeFile(folder + QLatin1Char('/') + includeFolder + QStringLiteral("/conio.h"), conioHeader)) {
        r.compiled.process.failure = QStringLiteral("无法写入临时文件夹");
        return r;
    }

    // gnu89 rather than c89: strict C89 mode refuses "//" comments outright, while Turbo C users should see
    // such code run and be told that it is not C89; -pedantic reports every such departure as a warning.
    platform::sandbox::Request compile;
    compile.program = compilerProgram();
    compile.arguments = {QStringLiteral("-x"),
                         QStringLiteral("c"),
                         QStringLiteral("-std=gnu89"),
                         QStringLiteral("-pedantic"),
                         QStringLiteral("-O0"),
                         QStringLiteral("-pipe"),
                         QStringLiteral("-fdiagnostics-color=never"),
                         QStringLiteral("-fno-diagnostics-show-caret"),
                         QStringLiteral("-idirafter"),
                         includeFolder};
    compile.arguments << settings.compileOptions << QStringLiteral("-o") << programName << r.sourceName;
    if (settings.console && console.isEmpty()) {
        compile.arguments << consoleName;
    }
    if (guard.isEmpty()) {
        compile.arguments << guardName;
    }
    compile.arguments << QStringLiteral("-x") << QStringLiteral("none");
    if (!guard.isEmpty()) {
        compile.arguments << guardObjectName;
    }
    if (settings.console && !console.isEmpty()) {
        compile.arguments << consoleObjectName;
    }
    compile.arguments << wrapped << QStringLiteral("-lm");
    compile.folder = folder;
    compile.environment = {QStringLiteral("LC_ALL=C"), QStringLiteral("TMPDIR=") + folder};
    compile.limits = settings.compile;
    compile.unisolatedAllowed = settings.unisolatedAllowed;
    compile.stop = settings.stop;
    r.compiled.process = platform::sandbox::run(compile);
    r.compiled.messages = QString::fromUtf8(r.compiled.process.standardError);
    const QStringList lines = r.compiled.messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(r.sourceName + QLatin1Char(':')) && isC89Diagnostic(line)) {
            r.compiled.c89Warnings.append(line);
        }
    }
    r.compiled.ok = r.compiled.process.exited() && r.compiled.process.exitCode == 0 &&
                    QFileInfo(folder + QLatin1Char('/') + programName).isFile();
    if (!r.compiled.ok || settings.compileOnly) {
        return r;
    }

    const QMap<QString, QByteArray> before = contents(folder);
    platform::sandbox::Request run;
    run.program = folder + QLatin1Char('/') + programName;
    run.folder = folder;
    run.environment = {QStringLiteral("LC_ALL=C")};
    run.limits = settings.run;
    run.unisolatedAllowed = settings.unisolatedAllowed;
    run.standardInput = settings.standardInput;
    run.stop = settings.stop;
    r.run = platform::sandbox::run(run);
    QMap<QString, QByteArray> after = contents(folder);
    const QByteArray refused = after.take(refusedNotes);
    QFile::remove(folder + QLatin1Char('/') + refusedNotes);
    if (settings.console) {
        r.inputEnded = after.remove(inputEndedNote) > 0;
        QFile::remove(folder + QLatin1Char('/') + inputEndedNote);
    }
    for (const QByteArray &path : refused.split('\n')) {
        if (!path.isEmpty()) {
            r.refusedWrites.append(QString::fromLocal8Bit(path));
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || old.value() != it.value()) {
            r.written.insert(it.key(), it.value());
        }
    }
    QFile::remove(folder + QLatin1Char('/') + programName);
    return r;
}

// What -pedantic says about ISO C90.
bool isC89Diagnostic(const QString &line)
{
    return line.contains(QLatin1String("ISO C")) || line.contains(QLatin1String("C++ style comments"));
}

bool sameBehaviour(const ProgramRun &a, const ProgramRun &b)
{
    return a.ranToEnd() && b.ranToEnd() && a.run->standardOutput == b.run->standardOutput &&
           a.run->outputDropped == b.run->outputDropped && a.written == b.written;
}

bool sameRun(const ProgramRun &a, const ProgramRun &b)
{
    if (!a.run || !b.run) {
        return !a.run && !b.run && a.compiled.ok == b.compiled.ok;
    }
    return a.run->ending == b.run->ending && a.run->exitCode == b.run->exitCode && a.run->signal == b.run->signal &&
           a.run->standardOutput == b.run->standardOutput && a.run->outputDropped == b.run->outputDropped &&
           a.written == b.written;
}

QString RunsDisagree::text() const
{
    return disagree() ? QStringLiteral("程序多次运行结果不一致：") + runs.join(QStringLiteral("；")) : QString();
}

RunsDisagree repeatRuns(const ProgramRun &first, const std::function<ProgramRun()> &again,
                        const std::function<QString(const ProgramRun &)> &describe)
{
    RunsDisagree result;
    // Only runs that ended by themselves or were ended for what they did are repeated; one stopped at the time
    // limit (or not run at all) is not.
    if (!first.run) {
        return result;
    }
    switch (first.run->ending) {
    case platform::sandbox::Ending::Exited:
    case platform::sandbox::Ending::Signalled:
    case platform::sandbox::Ending::FileSize:
    case platform::sandbox::Ending::Output:
    case platform::sandbox::Ending::Processes:
        break;
    case platform::sandbox::Ending::WallTime:
    case platform::sandbox::Ending::CpuTime:
    case platform::sandbox::Ending::NotStarted:
    case platform::sandbox::Ending::Stopped:
        return result;
    }
    QList<ProgramRun> runs{first};
    for (int i = 0; i < furtherRuns; ++i) {
        runs.append(again());
    }
    result.count = int(runs.size());
    const bool agree =
        std::all_of(runs.cbegin() + 1, runs.cend(), [&](const ProgramRun &r) { return sameRun(runs.first(), r); });
    if (agree) {
        return result;
    }
    QStringList texts;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QString number = QStringLiteral("第%1次：").arg(i + 1);
        qsizetype same = -1;
        for (qsizetype j = 0; j < i && same < 0; ++j) {
            same = sameRun(runs[j], runs[i]) ? j : -1;
        }
        if (same >= 0) {
            result.runs.append(number + QStringLiteral("同第%1次").arg(same + 1));
            texts.append(texts[same]);
            continue;
        }
        const QString text = describe(runs[i]);
        const qsizetype alike = texts.indexOf(text);
        result.runs.append(number + text +
                           (alike >= 0 ? QStringLiteral("（与第%1次的结果也不同）").arg(alike + 1) : QString()));
        texts.append(text);
    }
    return result;
}

} // namespace zelt::grading::runner
