#pragma once

#include "desk/HandInWarning.h"
#include "grading/ProgramRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelt::paper
{
class ClsSet;
} // namespace zelt::paper

// A last look at the candidate's files before the hand-in, for what would cost marks without the candidate
// knowing: blanks left, marker lines gone or added, unsaved changes, a missing or stale result file, a program
// that does not compile.
namespace zelt::grading::editor
{

/// The files the check looks at.
struct HandInFiles {
    struct LineQuestion {
        QString fileName;    ///< in the examinee folder ("BLANK1.C")
        QString marker;      ///< the marker of its answer places ("found")
        QString handOut;     ///< host path of the file as it was handed out; empty when unknown
        bool fillIn = false; ///< a fill-in question: placeholders must not be left
    };
    QString examineeFolder;            ///< host path
    QList<LineQuestion> lineQuestions; ///< the fill-in and correction questions
    QString designFile;                ///< the design question's program ("PROG1.C")
    QString resultFile;                ///< the file it writes ("OUT.DAT")
};

/// The files of a paper: blank and modi as line questions (blank a fill-in one), prog as the design question,
/// their hand-out copies in the unpack folder. A set that cannot be read is left out.
HandInFiles handInFiles(const paper::ClsSet *blank, const paper::ClsSet *modi, const paper::ClsSet *prog,
                        const QString &examineeFolder);

/// The warnings in the order of the questions, each with the file and line it is about where known; empty when
/// there is nothing to warn about. unsavedFiles: files with changes the editor has not saved. Compiles each program
/// (not run) with settings.
QList<desk::editor::HandInWarning> handInProblems(const HandInFiles &files, const QStringList &unsavedFiles,
                                                  const runner::Settings &settings = runner::Settings());

/// The texts of handInProblems().
QStringList handInWarnings(const HandInFiles &files, const QStringList &unsavedFiles,
                           const runner::Settings &settings = runner::Settings());

} // namespace zelt::grading::editor
