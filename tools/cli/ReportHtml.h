#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The class report of zelt-cli grade --format html: one self-contained page (inline SVG, a little script for
// sorting and printing, nothing loaded from anywhere): the class's figures, the most missed scoring points with the
// most common wrong lines, the table of candidates, and a report per candidate that prints on a page of its own.
namespace zelt::cli::report
{

/// One scoring point of a question as a candidate met it.
struct Point {
    int earned = 0;      ///< marks earned
    int full = 0;        ///< marks of the point
    QString error;       ///< the point's error text (of the scoring-point file)
    QString written;     ///< the candidate's line at the point (design: the line of the result file in its place)
    QString correct;     ///< the correct line (design: the expected text)
    bool missed = false; ///< the point was not earned (TcScoreClss::earned())
};

struct Question {
    QString number;                   ///< "1", "2", "3"
    QString name;                     ///< "程序填空", ...
    int full = 0;                     ///< full marks
    std::optional<int> score;         ///< unset when the question could not be graded
    QStringList errors;               ///< per scoring point: empty when earned, else its error text
    std::optional<QString> behaviour; ///< the behaviour check's result, when one ran
    QList<Point> points;              ///< one per scoring point (none when the question could not be graded)
    QString emptyReason;              ///< why its answer is empty, where something tells; else empty
    bool linesShown = true;           ///< its points have answer lines (the design question: when its file was read)
};

struct Candidate {
    QString name;        ///< the folder's own name
    bool absent = false; ///< the folder does not exist: listed apart, left out of every figure
    QString wrongSet;    ///< the folder holds another set's hand-out files: the note on it; else empty
    QString folder;
    QList<Question> questions;
    std::optional<int> total;      ///< unset when the marks do not add up within 16 bits
    std::optional<int> rerunScore; ///< the design program's score on the rerun
    QString rerunNote;             ///< why the rerun scored 0 without grading
    QString flags;                 ///< what is odd about the handed-in result file
    QStringList problems;          ///< why the folder was not graded as the candidate left it (missing, unreadable)
};

/// The page for the candidates graded against set; rerun: show the rerun's columns; unisolated: the programs ran
/// without isolation, which the page says at its top.
QString html(const QList<Candidate> &candidates, int set, bool rerun, bool unisolated = false);

} // namespace zelt::cli::report
