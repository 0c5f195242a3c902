#pragma once

#include "desk/CodeService.h"
#include "grading/ProgramRunner.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

// Compiling and running a candidate's program from the editor, the way Turbo C's "Run" would: compiled as C89 and
// run in the sandbox with the examinee folder's files beside it. The run happens in a fresh folder holding copies of
// those files; what the program writes there (OUT.DAT) is then put into the examinee folder, where a program run
// from Turbo C in that folder would have written it. The program itself never gets to write into the examinee
// folder, so it cannot remove or spoil the candidate's other files, and a link placed there cannot lead its
// writes anywhere else.
namespace zelt::grading::editor
{

/// The compiler's settings for the editor: C89 with every departure reported, implicit declarations reported,
/// line numbers for the linker's messages; the program runs as at a console (unbuffered output, reads of an
/// ended input noticed).
runner::Settings editorSettings();

/// The messages of gcc (one per line) about sourceName, in order: errors, warnings and notes with their place;
/// a linker error without place (also a missing main()) has line 0. Headings ("In function ...") are left out.
QList<desk::editor::Diagnostic> parseCompilerMessages(const QString &messages, const QString &sourceName);

/// Compiles and runs request.fileName of examineeFolder (host path) and copies the files the program wrote into
/// examineeFolder. Each compiler message gets its Chinese explanation, a run that ended badly too, and a program
/// that read an empty input is noted. Blocks until done; thread-safe.
desk::editor::RunOutcome runInFolder(const QString &examineeFolder, const desk::editor::RunRequest &request,
                                     const runner::Settings &settings);

/// The editor's services for one examinee folder: marks by the markers of the question files, and one
/// compile-and-run at a time on a thread of its own.
class EditorRun : public desk::editor::CodeService
{
    Q_OBJECT

  public:
    /// markers: question file name (letter case ignored) -> its marker text ("found").
    EditorRun(const QString &examineeFolder, const QHash<QString, QString> &markers,
              const runner::Settings &settings = editorSettings(), QObject *parent = nullptr);
    /// Stops a run that is going on and waits for its end.
    ~EditorRun() override;
    EditorRun(const EditorRun &) = delete;
    EditorRun &operator=(const EditorRun &) = delete;

    QList<desk::editor::Mark> marks(const QString &fileName, const QString &text) const override;
    bool start(const desk::editor::RunRequest &request) override;
    void stop() override;
    bool busy() const override { return m_thread != nullptr; }

  private:
    /// Ends the run of thread (once) with outcome: the service is free again.
    void handOver(QThread *thread, const desk::editor::RunOutcome &outcome);

    QString m_folder;
    QHash<QString, QString> m_markers;
    runner::Settings m_settings;
    QThread *m_thread = nullptr; ///< the run going on
    QList<QThread *> m_ending;   ///< runs handed over whose thread still removes its folder
    std::shared_ptr<std::atomic<bool>> m_stop;
};

} // namespace zelt::grading::editor
