#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The class report of zelt-cli grade --format html: one self-contained page (inline SVG, a little script for
// sorting, nothing loaded from anywhere).
namespace zelt::cli::report
{

struct Question {
    QString number;                   ///< "1", "2", "3"
    QString name;                     ///< "程序填空", ...
    int full = 0;                     ///< full marks
    std::optional<int> score;         ///< unset when the question could not be graded
    QStringList errors;               ///< per scoring point: empty when earned, else its error text
    std::optional<QString> behaviour; ///< the behaviour check's result, when one ran
};

struct Candidate {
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
