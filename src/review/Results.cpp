/*
 * Turns graded score records into the texts of the results and explanation windows. ScoreGrid and
 * ExamTotal summarise the records. PageOf builds one question page, using ErrorInformation to
 * format each unearned point, either as candidate and correct lines or as an
 * expected-versus-written comparison. ResultsPages holds the current page and clamps paging to the
 * question count, while GradedConstrue collects explanation views in paper order.
 */
#include "review/Results.h"

#include "grading/HandIn.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "startup/FileServices.h"
#include "startup/Public.h"
#include "startup/Questions.h"

#include <exception>

namespace zelt::review
{

namespace
{

const QString crlf = QStringLiteral("\r\n");

// True when the record's page shows only its first error text and no answer lines.
bool showsFirstErrorOnly(const grading::TcScoreClss &record)
{
    // A number missing from the question table gives false, so that record is formatted like a
    // fill-in question.
    const startup::QuestionInfo *q = startup::questionByNumber(record.PrgNumber());
    return q && !q->gradedByLines;
}

// The text with its character at position marked 「」; past its end an empty 「」 marks what is missing.
QString markedAt(const QString &text, qsizetype position)
{
    // "abc" at position 1 gives "a「b」c"; at position 3 it gives "abc「」".
    if (position >= text.size()) {
        return text + QStringLiteral("「」");
    }
    return text.left(position) + QStringLiteral("「") + text.mid(position, 1) + QStringLiteral("」") +
           text.mid(position + 1);
}

// One missed group of the design question: the expected text beside the line the program wrote, the first
// differing character marked in both.
QString groupDifference(const QString &expected, const QString &written)
{
    QString text = QStringLiteral("应写出的结果：  ");
    // An empty written line is treated as a group absent from the result file, so nothing is
    // marked.
    if (written.isEmpty()) {
        return text + expected + crlf + QStringLiteral("程序写出的是：  （结果文件中没有这一组）") + crlf;
    }
    const qsizetype position = differenceAt(expected, written);
    text += markedAt(expected, position) + crlf;
    text += QStringLiteral("程序写出的是：  ") + markedAt(written, position) + crlf;
    // The position is 0-based, so it is shown plus one: a difference at index 11 reads as the 12th
    // character.
    text += QStringLiteral("（第%1个字符起不同）").arg(position + 1) + crlf;
    return text;
}

QString pageIndicator(int page)
{
    return QString::number(page) + QStringLiteral("/") + QString::number(startup::questions().size());
}

} // namespace

ScoreGridTexts ScoreGrid(const grading::GradedPaper &paper)
{
    ScoreGridTexts grid;
    grid[0] = {QString(), QStringLiteral("题号"), QStringLiteral("本题分值"), QStringLiteral("考生得分")};
    for (std::size_t i = 0; i < startup::questions().size(); ++i) {
        const startup::QuestionInfo &q = startup::questions()[i];
        auto &row = grid[i + 1];
        row[0] = q.TypeName() + QStringLiteral("的分");
        row[1] = q.Number();
        // A null record leaves the full-marks and marks cells empty.
        if (const std::shared_ptr<grading::TcScoreClss> &r = paper.records[i]) {
            row[2] = QString::number(r->PrsFullScore());
            row[3] = QString::number(r->PrsScore());
        }
    }
    return grid;
}

std::optional<qint16> ExamTotal(const QList<qint16> &marks)
{
    // The sum runs in 32 bits and is checked after every addition, so 30000 + 5000 fails even if a
    // later -10000 would bring it back into range.
    qint32 total = 0;
    for (const qint16 m : marks) {
        total += m;
        if (total < -32768 || total > 32767) {
            return std::nullopt;
        }
    }
    return static_cast<qint16>(total);
}

std::optional<qint16> ExamTotal(const grading::GradedPaper &paper)
{
    QList<qint16> marks;
    for (const std::shared_ptr<grading::TcScoreClss> &r : paper.records) {
        if (!r) {
            return std::nullopt;
        }
        marks.append(r->PrsScore());
    }
    return ExamTotal(marks);
}

qsizetype differenceAt(const QString &expected, const QString &written)
{
    qsizetype at = 0;
    // Stops at the first mismatch or at the end of the shorter string: "abcd" against "abxd" gives
    // 2, and "ab" against "abc" gives 2.
    while (at < expected.size() && at < written.size() && expected[at] == written[at]) {
        ++at;
    }
    return at;
}

QString ErrorInformation(const grading::TcScoreClss &record)
{
    const QStringList errorTexts = record.ErrorStr();
    const QStringList answers = record.OriError();
    const QStringList keys = record.PrgDa();
    const bool firstOnly = showsFirstErrorOnly(record);
    QString text;
    // A missed point without an error text of its own shows no error line, only what there is beside it.
    const auto errorLine = [](const QString &error) { return error.isEmpty() ? QString() : error + crlf; };
    for (qsizetype i = 0; i < errorTexts.size(); ++i) {
        // Points are indexed by the error-text list.
        if (record.earned(i)) {
            continue;
        }
        const QString &error = errorTexts[i];
        // A design-question group with an expected text gets its error line plus a marked
        // comparison.
        if (firstOnly && !keys.value(i).isEmpty()) {
            text += errorLine(error);
            text += groupDifference(keys.value(i), answers.value(i));
            continue;
        }
        // Other design-question points add only an error line while text is still empty. An empty
        // error adds nothing, so the next point's error is tried.
        if (firstOnly) {
            if (text.isEmpty()) {
                text += errorLine(error);
            }
            continue;
        }
        text += errorLine(error);
        text += QStringLiteral("您做的答案是：  ") + answers.value(i) + crlf;
        text += QStringLiteral("正确的答案是：  ") + keys.value(i) + crlf;
    }
    return text;
}

bool HasMissedPoints(const grading::TcScoreClss &record)
{
    // Returns at the first unearned point; an empty error list counts as nothing missed.
    for (qsizetype i = 0; i < record.ErrorStr().size(); ++i) {
        if (!record.earned(i)) {
            return true;
        }
    }
    return false;
}

QString LoadPlainText(const QString &path)
{
    try {
        return startup::ReadWholeFile(path);
    } catch (const std::exception &) {
        return QString();
    }
}

QuestionPage ResultsPages::Open()
{
    return show(1);
}

QuestionPage ResultsPages::Next()
{
    // Clamped to the question count, so Next on the last page shows the same page again.
    return show(qMin<int>(m_page + 1, static_cast<int>(startup::questions().size())));
}

QuestionPage ResultsPages::Previous()
{
    return show(qMax(m_page - 1, 1));
}

QuestionPage ResultsPages::show(int page)
{
    m_page = page;
    const std::shared_ptr<grading::TcScoreClss> shown = record();
    return PageOf(shown ? *shown : grading::TcScoreClss(), page);
}

std::shared_ptr<grading::TcScoreClss> ResultsPages::record() const
{
    // Next and Previous keep m_page within 1 to the question count; here it indexes the array from
    // 0.
    return m_records[static_cast<std::size_t>(m_page - 1)];
}

QuestionPage PageOf(const grading::TcScoreClss &r, int page)
{
    QuestionPage p;
    p.page = page;
    p.indicator = pageIndicator(page);
    p.fullMarks = QString::number(r.PrsFullScore());
    p.marks = QString::number(r.PrsScore());
    try {
        // PrgTm may throw for a record without a question set; the page then keeps an empty
        // question text.
        p.questionText = LoadPlainText(r.PrgTm());
    } catch (const std::exception &) {
        // A record without a question set has no question text.
    }
    p.errorText = ErrorInformation(r);
    p.missed = HasMissedPoints(r);
    p.previousEnabled = page > 1;
    p.nextEnabled = page < static_cast<int>(startup::questions().size());
    return p;
}

QString CaptionWithSet(const QString &caption, int set)
{
    return caption + QStringLiteral(" - 套题编号：") + QString::number(set);
}

ConstrueView ConstrueOf(const grading::TcScoreClss *record, int set)
{
    const grading::TcScoreClss empty;
    const grading::TcScoreClss &r = record ? *record : empty;
    // Reads the file named by the given path getter; a getter that throws gives an empty text.
    const auto text = [&r](QString (grading::TcScoreClss::*path)() const) {
        try {
            return LoadPlainText((r.*path)());
        } catch (const std::exception &) {
            return QString(); // a record without a question set
        }
    };
    return {set, r.PrgNumber(), text(&grading::TcScoreClss::PrgTm), text(&grading::TcScoreClss::PrgPx)};
}

ResultsView resultsView(const startup::ExamState &state, const grading::GradedPaper &paper)
{
    return {state.PaperNO, paper};
}

std::pair<QList<ConstrueView>, qsizetype> GradedConstrue(const ResultsView &view,
                                                         const std::shared_ptr<grading::TcScoreClss> &shown)
{
    QList<ConstrueView> views;
    qsizetype current = -1;
    for (const std::shared_ptr<grading::TcScoreClss> &record : view.paper.records) {
        if (!record) {
            continue;
        }
        // Records are matched by pointer identity, not by contents; current becomes the index
        // shown will have in views.
        if (record == shown) {
            current = views.size();
        }
        views << ConstrueOf(record.get(), view.set);
    }
    // This also covers a null shown, because null records are skipped above.
    if (current < 0) {
        return {{ConstrueOf(shown.get(), view.set)}, 0};
    }
    return {views, current};
}

std::optional<QString> ConstrueTypeLine(const QString &prgNumber)
{
    const startup::QuestionInfo *q = startup::questionByNumber(prgNumber);
    // A number outside the question table gives nothing rather than a blank type line.
    if (!q) {
        return std::nullopt;
    }
    return QStringLiteral("考试内容:  ") + q->TypeName();
}

} // namespace zelt::review
