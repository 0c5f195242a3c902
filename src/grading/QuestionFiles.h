#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Where the files of one question of a set lie, as the runner needs them: the candidate's program file, the
// reference answer, the hand-out inputs, the scoring points.
namespace zelt::paper
{
class ClsSet;
} // namespace zelt::paper

namespace zelt::grading::runner
{

/// What the runner needs of one question of a set.
struct QuestionFiles {
    QString sourceName;         ///< the program file the candidate works on ("BLANK1.C")
    QString reference;          ///< host path of the reference answer's program
    QStringList inputs;         ///< host paths of the other hand-out files (IN.DAT and the like)
    QString scoringFile;        ///< host path of the scoring-point file
    QString unpackFolder;       ///< the folder the set was unpacked into (links of set files stay inside it)
    QString marker;             ///< the marker text of a line question (field 3 of its first scoring point)
    QList<bool> int16Points;    ///< per scoring point of a line question: marked as depending on 16-bit int
    QStringList referenceLines; ///< per scoring point: the reference answer's line at its answer place
};

/// Reads them from a question set unpacked into unpackFolder; nullopt when the set hands out no C source.
std::optional<QuestionFiles> questionFiles(const paper::ClsSet &set, const QString &unpackFolder = QString());

/// Host path of name in folder, with letter case ignored as on Windows; empty when there is no such file.
QString fileIn(const QString &folder, const QString &name);

/// The result file of a design question: field 0 of the first scoring point ("OUT.DAT").
QString resultFileName(const QString &scoringFile);

} // namespace zelt::grading::runner
