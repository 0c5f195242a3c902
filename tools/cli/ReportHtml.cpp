/*
 * Builds one self-contained HTML class report from the candidates' records. html() splits the
 * absent candidates from those present, works out the totals' figures and each question's mean
 * over those present, then joins the page head with its inline style, the figure cards, two inline
 * SVG charts, the table of the most missed scoring points, the sortable table of candidates, the
 * list of absent ones and one printable section per present candidate. An inline script at the end
 * sorts tables by a clicked header and opens collapsed answers while printing. The helpers share
 * no state besides the constants for the accent colour, style, script and the note mark; text
 * taken from the records is escaped before it goes into the page.
 */
#include "ReportHtml.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

namespace zelt::cli::report
{

namespace
{

// Normalises line breaks, trims and HTML-escapes: "  a<b\r\n" becomes "a&lt;b".
QString esc(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.trimmed().toHtmlEscaped();
}

QString num(double value, int decimals = 1)
{
    // Fixed-point with the given number of decimals, e.g. 72.34 becomes "72.3".
    return QString::number(value, 'f', decimals);
}

const QString accent = QStringLiteral("#2563eb");

// Totals in ten bins: 0-9, 10-19, ..., 90-100.
QString distributionSvg(const QList<Candidate> &candidates)
{
    std::array<int, 10> bins{};
    for (const Candidate &c : candidates) {
        if (c.total) {
            // The tenth of a total, clamped to 0..9, picks its bin, so 87 goes to bin 8 and 100
            // joins 90 to 99 in bin 9; candidates without a total are left out.
            bins[static_cast<std::size_t>(std::clamp(*c.total / 10, 0, 9))]++;
        }
    }
    // At least 1, so an empty class draws flat bars instead of dividing by zero; bar heights scale
    // to the fullest bin.
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    constexpr int width = 560, height = 240, left = 40, bottom = 30, top = 20;
    // (560 - 40 - 10) / 10 = 51 pixels for each bin.
    const int barWidth = (width - left - 10) / 10;
    QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                               "viewBox=\"0 0 %1 %2\" role=\"img\" aria-label=\"总分分布\">")
                    .arg(width)
                    .arg(height);
    // 240 - 30 - 20 = 190 pixels of plot height between the top margin and the axis labels.
    const int plot = height - bottom - top;
    // Five grid lines at 0, 1/4, 2/4, 3/4 and all of the fullest bin's count.
    for (int k = 0; k <= 4; ++k) {
        const int y = top + plot - plot * k / 4;
        s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#e5e7eb\"/>")
                 .arg(left)
                 .arg(y)
                 .arg(width - 10);
        // Labels are whole numbers when the fullest count divides by 4 or is at least 8; else one
        // decimal, so a fullest count of 6 gives 0.0, 1.5, 3.0, 4.5 and 6.0.
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"end\" fill=\"#6b7280\">%3</text>")
                 .arg(left - 6)
                 .arg(y + 4)
                 .arg(num(most * k / 4.0, most % 4 == 0 || most >= 8 ? 0 : 1));
    }
    for (std::size_t b = 0; b < bins.size(); ++b) {
        // Integer height in proportion to the fullest bin: 3 of a fullest 6 gives 190 * 3 / 6 = 95
        // pixels.
        const int h = plot * bins[b] / most;
        // Offsetting by 4 and narrowing by 8 leaves a 4-pixel gap on each side of every bar.
        const int x = left + static_cast<int>(b) * barWidth + 4;
        s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"3\" fill=\"%5\"/>")
                 .arg(x)
                 .arg(top + plot - h)
                 .arg(barWidth - 8)
                 .arg(h)
                 .arg(accent);
        // Counts are written just above the bar, and only for bins that hold someone.
        if (bins[b] > 0) {
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"12\" text-anchor=\"middle\">%3</text>")
                     .arg(x + (barWidth - 8) / 2)
                     .arg(top + plot - h - 4)
                     .arg(bins[b]);
        }
        // Bin b covers b*10 to b*10+9, except the last, which also holds 100.
        const QString label = b == 9 ? QStringLiteral("90–100") : QStringLiteral("%1–%2").arg(b * 10).arg(b * 10 + 9);
        s +=
            QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"middle\" fill=\"#374151\">%3</text>")
                .arg(x + (barWidth - 8) / 2)
                .arg(height - 10)
                .arg(label);
    }
    return s + QStringLiteral("</svg>");
}

struct QuestionMean {
    QString label;
    double mean = 0;
    int full = 0;
};

QString meansSvg(const QList<QuestionMean> &means)
{
    // Each question gets a 44-pixel row; labels take the left 150 pixels and the figures the right
    // 120.
    constexpr int width = 560, row = 44, left = 150, right = 120;
    const int height = row * static_cast<int>(means.size()) + 10;
    QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                               "viewBox=\"0 0 %1 %2\" role=\"img\" aria-label=\"每题平均分\">")
                    .arg(width)
                    .arg(height);
    const int bar = width - left - right;
    for (qsizetype i = 0; i < means.size(); ++i) {
        const QuestionMean &m = means[i];
        const int y = 10 + static_cast<int>(i) * row;
        // The share of full marks, clamped to 0..1, and zero for a question with no full marks.
        const double share = m.full > 0 ? std::clamp(m.mean / m.full, 0.0, 1.0) : 0.0;
        s += QStringLiteral("<text x=\"0\" y=\"%1\" font-size=\"13\" fill=\"#111827\">%2</text>")
                 .arg(y + 17)
                 .arg(m.label.toHtmlEscaped());
        s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"22\" rx=\"4\" fill=\"#e5e7eb\"/>")
                 .arg(left)
                 .arg(y)
                 .arg(bar);
        // The filled part over the grey track: the track is 560 - 150 - 120 = 290 pixels, so a
        // mean of 7.5 of 10 fills 217 pixels and reads "7.5 / 10（75%）".
        s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"22\" rx=\"4\" fill=\"%4\"/>")
                 .arg(left)
                 .arg(y)
                 .arg(static_cast<int>(bar * share))
                 .arg(accent);
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"13\" fill=\"#111827\">%3 / %4（%5%）</text>")
                 .arg(left + bar + 8)
                 .arg(y + 16)
                 .arg(num(m.mean))
                 .arg(m.full)
                 .arg(num(share * 100, 0));
    }
    return s + QStringLiteral("</svg>");
}

// When printing, every student section starts on a new page, collapsed answers are shown and
// .noprint parts are hidden.
const char *const style = R"(
:root { --accent: #2563eb; --muted: #6b7280; --line: #e5e7eb; }
* { box-sizing: border-box; }
body { margin: 0; padding: 32px 40px; font-family: "Noto Sans CJK SC", "Noto Sans SC", "Microsoft YaHei", sans-serif;
       color: #111827; background: #fff; font-size: 14px; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 17px; margin: 32px 0 12px; }
h3 { font-size: 16px; margin: 0 0 8px; }
.sub { color: var(--muted); margin-bottom: 20px; }
.cards { display: flex; gap: 16px; flex-wrap: wrap; }
.card { border: 1px solid var(--line); border-radius: 8px; padding: 12px 18px; min-width: 120px; }
.card b { display: block; font-size: 22px; color: var(--accent); }
.card span { color: var(--muted); font-size: 12px; }
.charts { display: flex; gap: 40px; flex-wrap: wrap; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid var(--line); padding: 6px 10px; text-align: left; vertical-align: top; }
th { background: #f9fafb; font-weight: 600; white-space: nowrap; }
table.sortable th { cursor: pointer; user-select: none; }
table.sortable th::after { content: " ↕"; color: #9ca3af; font-size: 11px; }
table.sortable th.asc::after { content: " ↑"; color: var(--accent); }
table.sortable th.desc::after { content: " ↓"; color: var(--accent); }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
code { font-family: "Noto Sans Mono CJK SC", "DejaVu Sans Mono", monospace; font-size: 13px; white-space: pre-wrap;
       word-break: break-all; }
code.wrong { color: #b91c1c; }
code.right { color: #047857; }
.count { color: var(--muted); font-size: 12px; white-space: nowrap; }
ul.lines { margin: 0; padding-left: 18px; }
.flag { color: #b45309; }
.unisolated { margin: 12px 0; padding: 10px 14px; border: 2px solid #b91c1c; color: #b91c1c; font-weight: 600; }
.same { color: #047857; }
.low { color: #b91c1c; }
.note { color: var(--muted); font-size: 12px; }
.empty { color: #92400e; }
tr.problem td { background: #fef2f2; }
.problem { color: #b91c1c; font-weight: 600; }
.student { border: 1px solid var(--line); border-radius: 8px; padding: 16px 20px; margin: 0 0 16px; }
.student .sub { margin-bottom: 8px; }
.student table.scores { max-width: 720px; }
th.n { text-align: right; }
#candidates td:first-child, #absent td { white-space: nowrap; }
.charts svg { max-width: 100%; height: auto; }
.wide { overflow-x: auto; }
@media (max-width: 700px) { body { padding: 16px; } }
.student table.points td:nth-child(3) { white-space: nowrap; }
.student tr.missed td { background: #fff7ed; }
details > summary { cursor: pointer; color: var(--accent); margin: 8px 0; }
@media print {
  body { padding: 0; font-size: 11pt; }
  table.sortable th::after { content: none; }
  details > summary { display: none; }
  details::details-content { content-visibility: visible; }
  .student { border: none; padding: 0; margin: 0; break-before: page; }
  tr, .card { break-inside: avoid; }
  .noprint { display: none; }
}
)";

// Sorts a table by the clicked header: numbers as numbers, texts by the Chinese collation. Opens every collapsed
// part for printing and closes it again afterwards.
const char *const script = R"(
document.querySelectorAll('table.sortable').forEach(function (table) {
  table.querySelectorAll('th').forEach(function (th, col) {
    th.addEventListener('click', function () {
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      var asc = !th.classList.contains('asc');
      table.querySelectorAll('th').forEach(function (h) { h.classList.remove('asc', 'desc'); });
      th.classList.add(asc ? 'asc' : 'desc');
      rows.sort(function (a, b) {
        var x = a.cells[col].getAttribute('data-v') || a.cells[col].textContent;
        var y = b.cells[col].getAttribute('data-v') || b.cells[col].textContent;
        var nx = parseFloat(x), ny = parseFloat(y);
        var r = (!isNaN(nx) && !isNaN(ny)) ? nx - ny : x.localeCompare(y, 'zh-CN');
        return asc ? r : -r;
      });
      rows.forEach(function (r) { body.appendChild(r); });
    });
  });
});
var closedForPrint = [];
window.addEventListener('beforeprint', function () {
  closedForPrint = Array.prototype.filter.call(document.querySelectorAll('details'), function (d) { return !d.open; });
  closedForPrint.forEach(function (d) { d.open = true; });
});
window.addEventListener('afterprint', function () {
  closedForPrint.forEach(function (d) { d.open = false; });
  closedForPrint = [];
});
)";

// A line of a program or result file as the page shows it; an empty one as such.
QString codeLine(const QString &line, const QString &kind)
{
    // A blank or whitespace-only line shows as a note saying it is empty, not as an empty code
    // span; kind is the CSS class, "wrong" or "right".
    if (line.trimmed().isEmpty()) {
        return QStringLiteral("<span class=\"note\">（空）</span>");
    }
    return QStringLiteral("<code class=\"%1\">").arg(kind) + line.toHtmlEscaped() + QStringLiteral("</code>");
}

// Marks an entry of the lines written that is a note (why there is no line), not a line.
const QChar noteMark = QChar(1);

// The first error text of a question: for the design question whose result file was not read, why.
QString firstError(const Question &q)
{
    // Empty texts are skipped; when every error is empty, the first point's error is used, and a
    // question without points gives an empty text.
    for (const QString &e : q.errors) {
        if (!e.isEmpty()) {
            return e;
        }
    }
    return q.points.isEmpty() ? QString() : q.points.first().error;
}

// A scoring point of the class: who missed it and what they wrote.
struct PointOfClass {
    QString number;      ///< the question's
    qsizetype point = 0; ///< from 0
    QString error;       ///< the point's error text
    // How many times this point was missed across the class; the key of the ranking.
    int missed = 0;
    std::map<QString, int> correct; ///< the correct lines as the candidates' records give them
    std::map<QString, int> written; ///< the lines written by those who missed it; "" for none
};

// The most frequent entries of counts, most frequent first (ties in text order), at most n.
std::vector<std::pair<QString, int>> mostFrequent(const std::map<QString, int> &counts, std::size_t n)
{
    // The map iterates in text order and stable_sort keeps that order among equal counts: {"a": 2,
    // "b": 3, "c": 2} with n = 2 gives b, then a.
    std::vector<std::pair<QString, int>> ranked(counts.begin(), counts.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (ranked.size() > n) {
        ranked.resize(n);
    }
    return ranked;
}

// The notes on a candidate: why the folder was not graded as left, another set's files, why answers are empty.
QStringList notesOf(const Candidate &c)
{
    // Folder problems and another set's files are listed for every candidate, absent or not.
    QStringList notes;
    for (const QString &problem : c.problems) {
        notes.append(QStringLiteral("<span class=\"problem\">！") + esc(problem) + QStringLiteral("</span>"));
    }
    if (!c.wrongSet.isEmpty()) {
        notes.append(QStringLiteral("<span class=\"problem\">！") + esc(c.wrongSet) + QStringLiteral("</span>"));
    }
    // Reasons for empty answers are only given for candidates who were present.
    if (!c.absent) {
        for (const Question &q : c.questions) {
            if (!q.emptyReason.isEmpty()) {
                notes.append(QStringLiteral("<span class=\"empty\">第") + esc(q.number) + QStringLiteral("题空答案：") +
                             esc(q.emptyReason) + QStringLiteral("</span>"));
            }
        }
    }
    return notes;
}

// The rerun's findings on a candidate, one entry each.
QStringList rerunNotes(const Candidate &c)
{
    QStringList notes;
    for (const Question &q : c.questions) {
        if (q.behaviour) {
            const QString check = QStringLiteral("第") + q.number + QStringLiteral("题：") + *q.behaviour;
            // A check whose text ends with the fixed phrase of agreement with the reference gets
            // the "same" class; any other gets an empty class.
            const bool same = check.endsWith(QStringLiteral("程序运行结果与参考答案一致"));
            notes.append(QStringLiteral("<span class=\"%1\">").arg(same ? QStringLiteral("same") : QString()) +
                         esc(check) + QStringLiteral("</span>"));
        }
    }
    if (!c.rerunNote.isEmpty()) {
        // The reason the design program could not run, as the candidate's record gives it.
        notes.append(QStringLiteral("第3题未能运行：") + esc(c.rerunNote));
    }
    if (!c.flags.isEmpty()) {
        notes.append(QStringLiteral("<span class=\"flag\">") + esc(c.flags) + QStringLiteral("</span>"));
    }
    return notes;
}

// The page of one candidate: marks, notes and every scoring point's line beside the correct one.
QString studentSection(const Candidate &c, int set, bool rerun)
{
    // The total is shown bold out of 100, or a dash when the candidate has none.
    QString h = QStringLiteral("<section class=\"student\">\n<h3>") + esc(c.name) +
                QStringLiteral("</h3>\n<div class=\"sub\">第%1套 · 总分 ").arg(set) +
                (c.total ? QStringLiteral("<b>%1</b>").arg(*c.total) : QStringLiteral("–")) +
                QStringLiteral(" / 100</div>\n");
    const QStringList notes = notesOf(c);
    if (!notes.isEmpty()) {
        h += QStringLiteral("<p>") + notes.join(QStringLiteral("<br>")) + QStringLiteral("</p>\n");
    }
    h += QStringLiteral("<table class=\"scores\"><thead><tr><th>题目</th><th class=\"n\">得分</th><th "
                        "class=\"n\">满分</th><th>失分的评分点</th>"
                        "</tr></thead><tbody>\n");
    int missedPoints = 0;
    for (const Question &q : c.questions) {
        QStringList missed;
        for (qsizetype p = 0; p < q.points.size(); ++p) {
            if (q.points[p].missed) {
                // Scoring points are numbered from 1 on the page.
                missed.append(QString::number(p + 1));
            }
        }
        missedPoints += static_cast<int>(missed.size());
        h += QStringLiteral("<tr class=\"question\"><td>第") + esc(q.number) + QStringLiteral("题 ") + esc(q.name) +
             QStringLiteral("</td><td class=\"n\">") + (q.score ? QString::number(*q.score) : QStringLiteral("–")) +
             QStringLiteral("</td><td class=\"n\">%1</td><td>").arg(q.full) +
             (missed.isEmpty() ? QStringLiteral("—")
                               : QStringLiteral("第") + missed.join(QStringLiteral("、")) +
                                     (&q == &c.questions.last() ? QStringLiteral("组") : QStringLiteral("处"))) +
             QStringLiteral("</td></tr>\n");
    }
    h += QStringLiteral("</tbody></table>\n");
    // The summary of the collapsed table shows how many points the candidate missed in all.
    h += QStringLiteral("<details class=\"lines\"><summary>各评分点的答案（%1处失分）</summary>\n"
                        "<div class=\"wide\"><table class=\"points\"><thead><tr><th>题目</th><th "
                        "class=\"n\">评分点</th><th class=\"n\">得分</th>"
                        "<th>考生写的</th><th>正确的</th></tr></thead><tbody>\n")
             .arg(missedPoints);
    for (const Question &q : c.questions) {
        for (qsizetype p = 0; p < q.points.size(); ++p) {
            const Point &pt = q.points[p];
            const bool missed = pt.missed;
            QString written;
            QString correct;
            if (q.linesShown) {
                // A point earned with nothing written shows the correct line as the candidate's; a
                // missed point shows what was written, or the empty note.
                written = codeLine(pt.written.isEmpty() && !missed ? pt.correct : pt.written,
                                   missed ? QStringLiteral("wrong") : QStringLiteral("right"));
                correct = codeLine(pt.correct, QStringLiteral("right"));
            } else {
                // The design question whose result file could not be read: its error text says why.
                written = missed ? esc(q.errors.value(p).isEmpty() ? firstError(q) : q.errors[p]) : QString();
                correct = codeLine(pt.correct, QStringLiteral("right"));
            }
            // Missed points get the "missed" row class, which the style shades.
            h += QStringLiteral("<tr class=\"point%1\"><td>第").arg(missed ? QStringLiteral(" missed") : QString()) +
                 esc(q.number) +
                 QStringLiteral("题</td><td class=\"n\">%1</td><td class=\"n\">%2/%3</td><td>")
                     .arg(p + 1)
                     .arg(pt.earned)
                     .arg(pt.full) +
                 written + QStringLiteral("</td><td>") + correct + QStringLiteral("</td></tr>\n");
        }
    }
    h += QStringLiteral("</tbody></table></div>\n</details>\n");
    // With a rerun, the section ends with the design question's rerun score and every rerun note.
    if (rerun) {
        const QStringList notesOfRerun = rerunNotes(c);
        h += QStringLiteral("<p class=\"note\">第3题重新运行：") +
             (c.rerunScore ? QString::number(*c.rerunScore) : QStringLiteral("–")) +
             (notesOfRerun.isEmpty() ? QString() : QStringLiteral("<br>") + notesOfRerun.join(QStringLiteral("<br>"))) +
             QStringLiteral("</p>\n");
    }
    return h + QStringLiteral("</section>\n");
}

// The figures of the class's totals, over the candidates that have one.
struct Figures {
    // Counts everyone present, so it can exceed the number of totals.
    qsizetype candidates = 0; ///< present, with a total or not
    // Sorted, so its first and last are the lowest and highest total.
    QList<int> totals;        ///< sorted
    double mean = 0;
    double median = 0;
    // Counted among the totals only.
    qsizetype passed = 0; ///< 60 and above
};

Figures figuresOf(const QList<Candidate> &candidates)
{
    Figures f;
    f.candidates = candidates.size();
    for (const Candidate &c : candidates) {
        if (c.total) {
            f.totals.append(*c.total);
        }
    }
    // Sorting first lets the median and the cards' highest and lowest read off the ends.
    std::sort(f.totals.begin(), f.totals.end());
    const QList<int> &totals = f.totals;
    const qsizetype t = totals.size();
    f.mean = t > 0 ? std::accumulate(totals.begin(), totals.end(), 0.0) / static_cast<double>(t) : 0.0;
    // Odd counts take the middle total; even counts the mean of the two middle ones: 50, 60, 70,
    // 80 gives (60 + 70) / 2 = 65.
    f.median = t == 0 ? 0.0 : (t % 2 == 1 ? totals[t / 2] : (totals[t / 2 - 1] + totals[t / 2]) / 2.0);
    f.passed = std::count_if(totals.begin(), totals.end(), [](int total) { return total >= 60; });
    return f;
}

// Mean per question over the candidates for whom it could be graded (and of the rerun, when there was one).
QList<QuestionMean> questionMeans(const QList<Question> &shape, const QList<Candidate> &candidates, bool rerun)
{
    QList<QuestionMean> means;
    for (qsizetype q = 0; q < shape.size(); ++q) {
        double sum = 0;
        int count = 0;
        for (const Candidate &c : candidates) {
            // Questions go by position in shape; a candidate with fewer questions, or with this
            // one ungraded, is left out of both sum and count.
            if (q < c.questions.size() && c.questions[q].score) {
                sum += *c.questions[q].score;
                ++count;
            }
        }
        means.append({QStringLiteral("第") + shape[q].number + QStringLiteral("题 ") + shape[q].name,
                      count > 0 ? sum / count : 0.0, shape[q].full});
    }
    // The rerun gets its own bar after the questions, on question 3's full marks, over the
    // candidates with a rerun score.
    if (rerun && shape.size() >= 3) {
        double sum = 0;
        int count = 0;
        for (const Candidate &c : candidates) {
            if (c.rerunScore) {
                sum += *c.rerunScore;
                ++count;
            }
        }
        means.append({QStringLiteral("第3题 重新运行"), count > 0 ? sum / count : 0.0, shape[2].full});
    }
    return means;
}

// The scoring points missed most often (at most 12), each with the lines written in its place.
std::vector<PointOfClass> mostMissedPoints(const QList<Candidate> &candidates)
{
    // Keyed by question number and point index, so the same point of different candidates adds up;
    // the map's order also fixes the order among equal counts.
    std::map<std::pair<QString, qsizetype>, PointOfClass> points;
    for (const Candidate &c : candidates) {
        for (const Question &q : c.questions) {
            for (qsizetype p = 0; p < q.points.size(); ++p) {
                const Point &pt = q.points[p];
                if (!pt.missed) {
                    continue;
                }
                // The error text is the last missing candidate's for that point.
                PointOfClass &k = points[{q.number, p}];
                k.number = q.number;
                k.point = p;
                k.error = pt.error;
                ++k.missed;
                if (q.linesShown) {
                    ++k.correct[pt.correct];
                    // Trimmed, so lines differing only in outer blanks count as one; an empty key
                    // stands for nothing written.
                    ++k.written[pt.written.trimmed()];
                } else {
                    ++k.correct[pt.correct];
                    // Without lines, the reason is counted instead, prefixed with noteMark so that
                    // missedTable shows it as a note and not as code.
                    ++k.written[noteMark + (q.errors.value(p).isEmpty() ? firstError(q) : q.errors[p])];
                }
            }
        }
    }
    std::vector<PointOfClass> ranked;
    for (auto &[key, point] : points) {
        ranked.push_back(std::move(point));
    }
    // Most missed first, ties in question and point order, cut to 12.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.missed > b.missed; });
    if (ranked.size() > 12) {
        ranked.resize(12);
    }
    return ranked;
}

// The page's head and the report's title, with a warning when the programs ran unisolated.
QString pageHead(int set, qsizetype present, qsizetype absent, bool rerun, bool unisolated)
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    h += QStringLiteral("<title>第%1套 班级成绩报告</title>\n<style>").arg(set) + QString::fromUtf8(style) +
         QStringLiteral("</style>\n</head>\n<body>\n<div class=\"overview\">\n");
    h += QStringLiteral("<h1>ZELT二级C公益版 · 第%1套 班级成绩报告</h1>\n").arg(set);
    // One line: how many were present, how many absent if any, the local time of generation and,
    // with a rerun, whether the programs ran in a sandbox.
    h += QStringLiteral("<div class=\"sub\">%1 名考生%2 · 生成于 %3%4</div>\n")
             .arg(present)
             .arg(absent == 0 ? QString() : QStringLiteral("（另有 %1 名缺考，不计入统计）").arg(absent))
             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
             .arg(!rerun       ? QString()
                  : unisolated ? QStringLiteral(" · 程序未经隔离重新编译运行")
                               : QStringLiteral(" · 程序已在沙箱中重新编译运行"));
    // The red warning block appears only when a rerun ran the programs unisolated.
    if (rerun && unisolated) {
        h += QStringLiteral("<div class=\"unisolated\">警告：考生的程序未经隔离运行（没有 bubblewrap 命名空间），"
                            "可以读取和改动评分者能读写的一切文件；重新运行的结果不可信。</div>\n");
    }
    return h;
}

// The cards of the class's figures and of the folders that need a look.
QString cards(const Figures &f, const QList<Candidate> &candidates, qsizetype absent, int set, bool rerun)
{
    QString h = QStringLiteral("<div class=\"cards\">");
    // Each card is appended to h as it is made, so the cards keep the order of the calls.
    const auto card = [&](const QString &value, const QString &label) {
        h += QStringLiteral("<div class=\"card\"><b>") + value + QStringLiteral("</b><span>") + label +
             QStringLiteral("</span></div>");
    };
    const qsizetype n = f.candidates;
    const bool any = !f.totals.isEmpty();
    card(QString::number(n), QStringLiteral("考生人数"));
    card(num(f.mean), QStringLiteral("平均分"));
    card(num(f.median), QStringLiteral("中位数"));
    // The last and first of the sorted totals are the highest and lowest.
    card(any ? QString::number(f.totals.last()) : QStringLiteral("–"), QStringLiteral("最高分"));
    card(any ? QString::number(f.totals.first()) : QStringLiteral("–"), QStringLiteral("最低分"));
    // The share is over everyone present, those without a total included: 15 passes among 20
    // present gives "75%".
    card(n > 0 ? num(100.0 * static_cast<double>(f.passed) / static_cast<double>(n), 0) + QLatin1Char('%')
               : QStringLiteral("–"),
         QStringLiteral("60 分及以上"));
    // The problem cards appear only when their count is above zero.
    const auto problemCard = [&](qsizetype count, const QString &label) {
        if (count > 0) {
            h += QStringLiteral("<div class=\"card\"><b class=\"problem\">%1</b><span>").arg(count) + label +
                 QStringLiteral("</span></div>");
        }
    };
    problemCard(absent, QStringLiteral("缺考（考生文件夹不存在）"));
    problemCard(
        std::count_if(candidates.begin(), candidates.end(), [](const Candidate &c) { return !c.problems.isEmpty(); }),
        QStringLiteral("未能按原样读取的考生文件夹"));
    problemCard(
        std::count_if(candidates.begin(), candidates.end(), [](const Candidate &c) { return !c.wrongSet.isEmpty(); }),
        QStringLiteral("文件不属于第%1套").arg(set));
    // With a rerun, the card of result files to check is shown even at zero.
    if (rerun) {
        const qsizetype flagged =
            std::count_if(candidates.begin(), candidates.end(), [](const Candidate &c) { return !c.flags.isEmpty(); });
        card(QString::number(flagged), QStringLiteral("结果文件需复核"));
    }
    return h + QStringLiteral("</div>\n");
}

// The table of the most missed points: the correct line and the most common wrong ones.
QString missedTable(const std::vector<PointOfClass> &ranked, qsizetype n)
{
    QString h = QStringLiteral(
        "<h2>失分最多的评分点</h2>\n<div class=\"wide\"><table class=\"sortable\" id=\"missed\"><thead><tr>"
        "<th>题目</th><th>评分点</th><th>错误信息</th><th>失分人数</th><th>占比</th>"
        "<th>正确的答案</th><th>最常见的错误写法（人数）</th></tr></thead><tbody>\n");
    for (const PointOfClass &p : ranked) {
        QString correct;
        // At most one entry comes back, so correct is the most frequent correct line, or empty
        // when there is none.
        for (const auto &[line, count] : mostFrequent(p.correct, 1)) {
            correct = codeLine(line, QStringLiteral("right"));
        }
        QString wrong = QStringLiteral("<ul class=\"lines\">");
        // The three most common entries: an empty one means nothing was written, one starting with
        // noteMark is a reason, shown with the mark cut off.
        for (const auto &[line, count] : mostFrequent(p.written, 3)) {
            wrong += QStringLiteral("<li>") +
                     (line.isEmpty() ? QStringLiteral("<span class=\"note\">（没有这一行）</span>")
                      : line.startsWith(noteMark)
                          ? QStringLiteral("<span class=\"note\">（") + esc(line.mid(1)) + QStringLiteral("）</span>")
                          : codeLine(line, QStringLiteral("wrong"))) +
                     QStringLiteral(" <span class=\"count\">× %1</span></li>").arg(count);
        }
        wrong += QStringLiteral("</ul>");
        // data-v gives the share column the raw count to sort by; the share is over the present
        // candidates, so 6 misses of 24 shows 25%.
        h += QStringLiteral("<tr><td>第%1题</td><td class=\"n\">%2</td><td>%3</td><td class=\"n\">%4</td>"
                            "<td class=\"n\" data-v=\"%5\">%6%</td><td>")
                 .arg(p.number.toHtmlEscaped())
                 .arg(p.point + 1)
                 .arg(esc(p.error))
                 .arg(p.missed)
                 .arg(p.missed)
                 .arg(num(n > 0 ? 100.0 * p.missed / static_cast<double>(n) : 0.0, 0)) +
             correct + QStringLiteral("</td><td>") + wrong + QStringLiteral("</td></tr>\n");
    }
    // Without any missed point, a single row across all seven columns says so.
    if (ranked.empty()) {
        h += QStringLiteral("<tr><td colspan=\"7\" class=\"note\">没有失分的评分点</td></tr>\n");
    }
    return h + QStringLiteral("</tbody></table>\n");
}

// The sortable table of the candidates present, a row each.
QString candidateTable(const QList<Candidate> &candidates, const QList<Question> &shape, bool rerun)
{
    QString h =
        QStringLiteral("</div>\n<h2>考生成绩（点击表头排序）</h2>\n<div class=\"wide\"><table class=\"sortable\" "
                       "id=\"candidates\"><thead><tr>"
                       "<th>考生</th>");
    for (const Question &q : shape) {
        h += QStringLiteral("<th>第%1题</th>").arg(q.number.toHtmlEscaped());
    }
    h += QStringLiteral("<th>总分</th>");
    if (rerun) {
        h += QStringLiteral("<th>第3题重新运行</th><th>运行检查与复核</th>");
    }
    h += QStringLiteral("<th>说明</th></tr></thead><tbody>\n");
    for (const Candidate &c : candidates) {
        // Rows of folders that could not be read as left, or that hold another set's files, are
        // shaded; the folder shows as the name's tooltip.
        const bool marked = !c.problems.isEmpty() || !c.wrongSet.isEmpty();
        h += (marked ? QStringLiteral("<tr class=\"problem\"><td title=\"") : QStringLiteral("<tr><td title=\"")) +
             esc(c.folder) + QStringLiteral("\">") + esc(c.name) + QStringLiteral("</td>");
        for (const Question &q : c.questions) {
            if (q.score) {
                // Scores below half the full marks get the "low" class: 4 of 10 does (8 < 10), 5
                // of 10 does not.
                h += QStringLiteral("<td class=\"n%1\">%2</td>")
                         .arg(*q.score * 2 < q.full ? QStringLiteral(" low") : QString())
                         .arg(*q.score);
            } else {
                // data-v of -1 makes an ungraded cell sort numerically below every score,
                // including 0.
                h += QStringLiteral("<td class=\"n\" data-v=\"-1\">–</td>");
            }
        }
        h += c.total ? QStringLiteral("<td class=\"n\"><b>%1</b></td>").arg(*c.total)
                     : QStringLiteral("<td class=\"n\" data-v=\"-1\">–</td>");
        if (rerun) {
            h += c.rerunScore ? QStringLiteral("<td class=\"n\">%1</td>").arg(*c.rerunScore)
                              : QStringLiteral("<td class=\"n\" data-v=\"-1\">–</td>");
            h += QStringLiteral("<td>") + rerunNotes(c).join(QStringLiteral("<br>")) + QStringLiteral("</td>");
        }
        h += QStringLiteral("<td>") + notesOf(c).join(QStringLiteral("<br>")) + QStringLiteral("</td></tr>\n");
    }
    return h + QStringLiteral("</tbody></table></div>\n");
}

// The absent candidates, apart; nothing when there are none.
QString absentTable(const QList<Candidate> &absent)
{
    // With no one absent, the heading and table are left out entirely.
    if (absent.isEmpty()) {
        return {};
    }
    QString h = QStringLiteral("<h2>缺考（%1 名，不计入统计）</h2>\n<table id=\"absent\"><tbody>\n").arg(absent.size());
    for (const Candidate &c : absent) {
        h += QStringLiteral("<tr class=\"problem\"><td title=\"") + esc(c.folder) + QStringLiteral("\">") + esc(c.name);
        for (const QString &problem : c.problems) {
            h += QStringLiteral("<br><span class=\"problem\">！") + esc(problem) + QStringLiteral("</span>");
        }
        h += QStringLiteral("</td></tr>\n");
    }
    return h + QStringLiteral("</tbody></table>\n");
}

} // namespace

QString html(const QList<Candidate> &all, int set, bool rerun, bool unisolated)
{
    // Absent candidates are listed apart; every figure is over those present.
    QList<Candidate> candidates;
    QList<Candidate> absent;
    for (const Candidate &c : all) {
        (c.absent ? absent : candidates).append(c);
    }
    const Figures figures = figuresOf(candidates);
    // The questions' numbers, names and full marks come from the first candidate of all, absent
    // ones included; an empty list gives no question columns or bars.
    const QList<Question> shape = !all.isEmpty() ? all.first().questions : QList<Question>();

    QString h = pageHead(set, candidates.size(), absent.size(), rerun, unisolated);
    h += cards(figures, candidates, absent.size(), set, rerun);
    h += QStringLiteral("<div class=\"charts\"><div><h2>总分分布</h2>") + distributionSvg(candidates) +
         QStringLiteral("</div><div><h2>每题平均分</h2>") + meansSvg(questionMeans(shape, candidates, rerun)) +
         QStringLiteral("</div></div>\n");
    // Shares of the missed points are over those present.
    h += missedTable(mostMissedPoints(candidates), candidates.size());
    h += candidateTable(candidates, shape, rerun);
    h += absentTable(absent);
    h += QStringLiteral(
        "<p class=\"note\">考试成绩按考试的评分规则给出；重新运行与运行检查只是参考，不改变成绩。</p>\n</div>\n");

    h +=
        QStringLiteral("<h2 class=\"noprint\">考生个人报告</h2>\n<p class=\"note noprint\">每位考生一份，可打印后发还："
                       "打印时每位考生各占一页，折叠的答案全部展开。</p>\n");
    // Only those present get a personal section.
    for (const Candidate &c : candidates) {
        h += studentSection(c, set, rerun);
    }
    // The script comes last, after the tables it looks up already exist in the page.
    h += QStringLiteral("<script>") + QString::fromUtf8(script) + QStringLiteral("</script>\n</body>\n</html>\n");
    return h;
}

} // namespace zelt::cli::report
