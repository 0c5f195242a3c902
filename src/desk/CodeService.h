#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// What the code editor needs from the layers that know the questions and the compiler, behind one interface that
// the exam session hands the editor window: the marked places of a question file, and compiling and running a
// program without holding up the window.
namespace zelt::desk::editor
{

/// One message of the compiler about a place in the program.
struct Diagnostic {
    enum class Kind { Error, Warning, Note };
    /// Why a warning matters here.
    enum class Concern {
        None,
        NotC89,   ///< C89 does not have it (a "//" comment, a declaration after a statement): Turbo C refuses it
        Implicit, ///< a function called without a declaration or prototype in sight
    };
    int line = 0;   ///< from 1; 0 when the message names no line (the linker)
    int column = 0; ///< from 1; 0 when it names none
    Kind kind = Kind::Error;
    Concern concern = Concern::None;
    QString text; ///< the compiler's words, without file name, place and kind
    QString hint; ///< what the message means and what to do, in Chinese; empty when there is no explanation

    bool operator==(const Diagnostic &) const = default;
};

/// A place in a question file that the candidate has to work on.
struct Mark {
    enum class Kind {
        AnswerLine,  ///< the line graded as an answer (the first non-empty line after a marker line)
        Placeholder, ///< a blank still to be filled ("___1___")
    };
    Kind kind = Kind::AnswerLine;
    int line = 0;   ///< from 1
    int column = 0; ///< from 1 (placeholders; 1 for an answer line)
    int length = 0; ///< in characters (the placeholder; the whole line for an answer line)
    int number = 0; ///< the answer place (from 1), or the placeholder's own number

    bool operator==(const Mark &) const = default;
};

/// One compile-and-run of a program file in the examinee folder.
struct RunRequest {
    QString fileName;      ///< the program file in the examinee folder ("PROG1.C")
    QString standardInput; ///< typed for the program; given as GBK, then end of file
};

/// What a compile-and-run came to.
struct RunOutcome {
    enum class Stage {
        NoFile,   ///< the program file could not be read
        NotRun,   ///< the compiler or the sandbox could not be started
        Failed,   ///< the compiler refused the program
        Ran,      ///< compiled and ran to its own end (exit status in exitCode)
        TimedOut, ///< compiled, and ended at the time limit
        Crashed,  ///< compiled, and ended otherwise (crash, a limit, stopped)
        Stopped,  ///< the user stopped it
    };
    Stage stage = Stage::NotRun;
    bool compiledBeforeStop = false; ///< Stopped: the compiler had finished
    QString fileName;
    QList<Diagnostic> diagnostics;
    QString compilerOutput; ///< everything the compiler said
    int exitCode = -1;      ///< Ran
    QString standardOutput; ///< decoded as GBK
    QString standardError;
    QStringList writtenFiles; ///< files the program wrote that now lie in the examinee folder
    QString summary; ///< one short line for people: "编译成功，运行结束（返回值 0）", "运行超时", ...
    /// What went wrong in the run, explained in Chinese (a crash, division by zero, an endless loop, reading an
    /// empty input); empty when nothing did.
    QString hint;
    bool readPastInput = false; ///< the program read standard input up to its end (empty input: at its first read)
    QStringList notes;          ///< what else people should know ("已写入 OUT.DAT", unisolated run, ...)

    bool compiled() const
    {
        return stage == Stage::Ran || stage == Stage::TimedOut || stage == Stage::Crashed ||
               (stage == Stage::Stopped && compiledBeforeStop);
    }
};

/// Services of the editor, provided by the exam session. Runs one compile-and-run at a time; its results come
/// back on the thread that owns the object.
class CodeService : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;
    ~CodeService() override = default;

    /// The marked places of fileName (a question file) in its present text, lines separated by '\n'.
    virtual QList<Mark> marks(const QString &fileName, const QString &text) const = 0;

    /// Starts compiling and running; false (and nothing started) while another run is going on.
    virtual bool start(const RunRequest &request) = 0;

    /// Ends the run going on (the compiler or the program); finished() follows with Stage::Stopped.
    virtual void stop() = 0;

    /// True from start() until finished().
    virtual bool busy() const = 0;

  Q_SIGNALS:
    /// The run started by start() has ended.
    void finished(const zelt::desk::editor::RunOutcome &outcome);
};

} // namespace zelt::desk::editor

Q_DECLARE_METATYPE(zelt::desk::editor::RunOutcome)
