/*
 * Finds the marks an editor shows in a question file: each answer line that
 * TcGrade::AnswerLineIndex locates after the marker, and each numbered placeholder blank. Both
 * kinds are merged and sorted by line, then column. All line and column numbers in the marks start
 * at 1. answerPlaces counts only the answer-line marks.
 */
#include "grading/QuestionMarks.h"

#include "grading/TcGrade.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelt::grading::editor
{

namespace
{

const QRegularExpression &placeholderPattern()
{
    // Built once and reused by every call.
    static const QRegularExpression pattern(QStringLiteral("_{3,}([0-9]+)_{3,}"));
    return pattern;
}

} // namespace

QList<desk::editor::Mark> questionMarks(const QString &text, const QString &marker)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<desk::editor::Mark> marks;
    if (!marker.isEmpty()) {
        // Answers are requested from 0 upward until AnswerLineIndex returns a negative index. Each
        // mark covers its whole line from column 1 and is numbered answer + 1.
        for (int answer = 0;; ++answer) {
            const qsizetype at = TcGrade::AnswerLineIndex(lines, marker, answer);
            if (at < 0) {
                break;
            }
            marks.append({desk::editor::Mark::Kind::AnswerLine, static_cast<int>(at + 1), 1,
                          static_cast<int>(lines[at].size()), answer + 1});
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(lines[i]);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // For "a = ___2___;" the mark has column 5, length 7 and number 2.
            marks.append({desk::editor::Mark::Kind::Placeholder, static_cast<int>(i + 1),
                          static_cast<int>(m.capturedStart() + 1), static_cast<int>(m.capturedLength()),
                          m.captured(1).toInt()});
        }
    }
    // The sort is stable, so an answer line and a placeholder starting at column 1 of the same
    // line keep the answer line first.
    std::stable_sort(marks.begin(), marks.end(), [](const desk::editor::Mark &a, const desk::editor::Mark &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return marks;
}

int answerPlaces(const QString &text, const QString &marker)
{
    const QList<desk::editor::Mark> marks = questionMarks(text, marker);
    return static_cast<int>(std::count_if(marks.begin(), marks.end(), [](const desk::editor::Mark &m) {
        return m.kind == desk::editor::Mark::Kind::AnswerLine;
    }));
}

} // namespace zelt::grading::editor
