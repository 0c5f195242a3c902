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

QString esc(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.trimmed().toHtmlEscaped();
}

QString num(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

const QString accent = QStringLiteral("#2563eb");

// Totals in ten bins: 0-9, 10-19, ..., 90-100.
QString distributionSvg(const QList<Candidate> &candidates)
{
    std::array<int, 10> bins{};
    for (const Candidate &c : candidates) {
        if (c.total) {
            bins[static_cast<std::size_t>(std::clamp(*c.total / 10, 0, 9))]++;
        }
    }
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    constexpr int width = 560, height = 240, left = 40, bottom = 30, top = 20;
    const int barWidth = (width - left - 10) / 10;
    QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                               "viewBox=\"0 0 %1 %2\" role=\"img\" aria-label=\"总分分布\">")
                    .arg(width)
                    .arg(height);
    const int plot = height - bottom - top;
    for (int k = 0; k <= 4; ++k) {
        const int y = top + plot - plot * k / 4;
        s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#e5e7eb\"/>")
                 .arg(left)
                 .arg(y)
                 .arg(width - 10);
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"end\" fill=\"#6b7280\">%3</text>")
                 .arg(left - 6)
                 .arg(y + 4)
                 .arg(num(most * k / 4.0, most % 4 == 0 || most >= 8 ? 0 : 1));
    }
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const int h = plot * bins[b] / most;
        const int x = left + static_cast<int>(b) * barWidth + 4;
        s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"3\" fill=\"%5\"/>")
                 .arg(x)
                 .arg(top + plot - h)
                 .arg(barWidth - 8)
                 .arg(h)
                 .arg(accent);
        if (bins[b] > 0) {
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"12\" text-anchor=\"middle\">%3</text>")
                     .arg(x + (barWidth - 8) / 2)
                     .arg(top + plot - h - 4)
                     .arg(bins[b]);
        }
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
        const double share = m.full > 0 ? std::clamp(m.mean / m.full, 0.0, 1.0) : 0.0;
        s += QStringLiteral("<text x=\"0\" y=\"%1\" font-size=\"13\" fill=\"#111827\">%2</text>")
                 .arg(y + 17)
                 .arg(m.label.toHtmlEscaped());
        s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"22\" rx=\"4\" fill=\"#e5e7eb\"/>")
                 .arg(left)
                 .arg(y)
                 .arg(bar);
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

const char *const style = R"(
:root { --accent: #2563eb; --muted: #6b7280; --line: #e5e7eb; }
* { box-sizing: border-box; }
body { margin: 0; padding: 32px 40px; font-family: "Noto Sans CJK SC", "Noto Sans SC", "Microsoft YaHei", sans-serif;
       color: #111827; background: #fff; font-size: 14px; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 17px; margin: 32px 0 12px; }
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
.flag { color: #b45309; }
.unisolated { margin: 12px 0; padding: 10px 14px; border: 2px solid #b91c1c; color: #b91c1c; font-weight: 600; }
.same { color: #047857; }
.low { color: #b91c1c; }
.note { color: var(--muted); font-size: 12px; }
tr.problem td { background: #fef2f2; }
.problem { color: #b91c1c; font-weight: 600; }
)";

// Sorts a table by the clicked header: numbers as numbers, texts by the Chinese collation.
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
)";

} // namespace

QString html(const QList<Candidate> &candidates, int set, bool rerun, bool unisolated)
{
    const qsizetype n = candidates.size();
    // The statistics of the totals are over the candidates that have one.
    QList<int> totals;
    for (const Candidate &c : candidates) {
        if (c.total) {
            totals.append(*c.total);
        }
    }
    std::sort(totals.begin(), totals.end());
    const qsizetype t = totals.size();
    const double mean = t > 0 ? std::accumulate(totals.begin(), totals.end(), 0.0) / static_cast<double>(t) : 0.0;
    const double median = t == 0 ? 0.0 : (t % 2 == 1 ? totals[t / 2] : (totals[t / 2 - 1] + totals[t / 2]) / 2.0);
    const qsizetype passed = std::count_if(totals.begin(), totals.end(), [](int t) { return t >= 60; });

    // Mean per question over the candidates for whom it could be graded.
    QList<QuestionMean> means;
    const QList<Question> shape = n > 0 ? candidates.first().questions : QList<Question>();
    for (qsizetype q = 0; q < shape.size(); ++q) {
        double sum = 0;
        int count = 0;
        for (const Candidate &c : candidates) {
            if (q < c.questions.size() && c.questions[q].score) {
                sum += *c.questions[q].score;
                ++count;
            }
        }
        means.append({QStringLiteral("第") + shape[q].number + QStringLiteral("题 ") + shape[q].name,
                      count > 0 ? sum / count : 0.0, shape[q].full});
    }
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

    // Scoring points missed, by question, point and error text.
    std::map<std::tuple<QString, qsizetype, QString>, int> missed;
    for (const Candidate &c : candidates) {
        for (const Question &q : c.questions) {
            for (qsizetype p = 0; p < q.errors.size(); ++p) {
                if (!q.errors[p].isEmpty()) {
                    ++missed[{q.number, p, q.errors[p]}];
                }
            }
        }
    }
    std::vector<std::pair<std::tuple<QString, qsizetype, QString>, int>> ranked(missed.begin(), missed.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (ranked.size() > 12) {
        ranked.resize(12);
    }

    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    h += QStringLiteral("<title>第%1套 班级成绩报告</title>\n<style>").arg(set) + QString::fromUtf8(style) +
         QStringLiteral("</style>\n</head>\n<body>\n");
    h += QStringLiteral("<h1>ZELT二级C公益版 · 第%1套 班级成绩报告</h1>\n").arg(set);
    h += QStringLiteral("<div class=\"sub\">%1 名考生 · 生成于 %2%3</div>\n")
             .arg(n)
             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
             .arg(!rerun       ? QString()
                  : unisolated ? QStringLiteral(" · 程序未经隔离重新编译运行")
                               : QStringLiteral(" · 程序已在沙箱中重新编译运行"));
    if (rerun && unisolated) {
        h += QStringLiteral("<div class=\"unisolated\">警告：考生的程序未经隔离运行（没有 bubblewrap 命名空间），"
                            "可以读取和改动评分者能读写的一切文件；重新运行的结果不可信。</div>\n");
    }

    h += QStringLiteral("<div class=\"cards\">");
    const auto card = [&](const QString &value, const QString &label) {
        h += QStringLiteral("<div class=\"card\"><b>") + value + QStringLiteral("</b><span>") + label +
             QStringLiteral("</span></div>");
    };
    card(QString::number(n), QStringLiteral("考生人数"));
    card(num(mean), QStringLiteral("平均分"));
    card(num(median), QStringLiteral("中位数"));
    card(t > 0 ? QString::number(totals.last()) : QStringLiteral("–"), QStringLiteral("最高分"));
    card(t > 0 ? QString::number(totals.first()) : QStringLiteral("–"), QStringLiteral("最低分"));
    card(n > 0 ? num(100.0 * static_cast<double>(passed) / static_cast<double>(n), 0) + QLatin1Char('%')
               : QStringLiteral("–"),
         QStringLiteral("60 分及以上"));
    const qsizetype unread =
        std::count_if(candidates.begin(), candidates.end(), [](const Candidate &c) { return !c.problems.isEmpty(); });
    if (unread > 0) {
        h += QStringLiteral(
                 "<div class=\"card\"><b class=\"problem\">%1</b><span>未能按原样读取的考生文件夹</span></div>")
                 .arg(unread);
    }
    if (rerun) {
        const qsizetype flagged =
            std::count_if(candidates.begin(), candidates.end(), [](const Candidate &c) { return !c.flags.isEmpty(); });
        card(QString::number(flagged), QStringLiteral("结果文件需复核"));
    }
    h += QStringLiteral("</div>\n");

    h += QStringLiteral("<div class=\"charts\"><div><h2>总分分布</h2>") + distributionSvg(candidates) +
         QStringLiteral("</div><div><h2>每题平均分</h2>") + meansSvg(means) + QStringLiteral("</div></div>\n");

    h += QStringLiteral("<h2>失分最多的评分点</h2>\n<table class=\"sortable\" id=\"missed\"><thead><tr>"
                        "<th>题目</th><th>评分点</th><th>错误信息</th><th>失分人数</th><th>占比</th>"
                        "</tr></thead><tbody>\n");
    for (const auto &[key, count] : ranked) {
        const auto &[number, point, text] = key;
        h += QStringLiteral("<tr><td>第%1题</td><td class=\"n\">%2</td><td>%3</td><td class=\"n\">%4</td>"
                            "<td class=\"n\" data-v=\"%5\">%6%</td></tr>\n")
                 .arg(number.toHtmlEscaped())
                 .arg(point + 1)
                 .arg(esc(text))
                 .arg(count)
                 .arg(count)
                 .arg(num(n > 0 ? 100.0 * count / static_cast<double>(n) : 0.0, 0));
    }
    if (ranked.empty()) {
        h += QStringLiteral("<tr><td colspan=\"5\" class=\"note\">没有失分的评分点</td></tr>\n");
    }
    h += QStringLiteral("</tbody></table>\n");

    h += QStringLiteral("<h2>考生成绩（点击表头排序）</h2>\n<table class=\"sortable\" id=\"candidates\"><thead><tr>"
                        "<th>考生文件夹</th>");
    for (const Question &q : shape) {
        h += QStringLiteral("<th>第%1题</th>").arg(q.number.toHtmlEscaped());
    }
    h += QStringLiteral("<th>总分</th>");
    if (rerun) {
        h += QStringLiteral("<th>第3题重新运行</th><th>运行检查与复核</th>");
    }
    h += QStringLiteral("</tr></thead><tbody>\n");
    for (const Candidate &c : candidates) {
        if (c.problems.isEmpty()) {
            h += QStringLiteral("<tr><td>") + esc(c.folder) + QStringLiteral("</td>");
        } else {
            h += QStringLiteral("<tr class=\"problem\"><td>") + esc(c.folder);
            for (const QString &problem : c.problems) {
                h += QStringLiteral("<br><span class=\"problem\">！") + esc(problem) + QStringLiteral("</span>");
            }
            h += QStringLiteral("</td>");
        }
        QStringList checks;
        for (const Question &q : c.questions) {
            if (q.score) {
                h += QStringLiteral("<td class=\"n%1\">%2</td>")
                         .arg(*q.score * 2 < q.full ? QStringLiteral(" low") : QString())
                         .arg(*q.score);
            } else {
                h += QStringLiteral("<td class=\"n\" data-v=\"-1\">–</td>");
            }
            if (q.behaviour) {
                checks.append(QStringLiteral("第") + q.number + QStringLiteral("题：") + *q.behaviour);
            }
        }
        h += c.total ? QStringLiteral("<td class=\"n\"><b>%1</b></td>").arg(*c.total)
                     : QStringLiteral("<td class=\"n\" data-v=\"-1\">–</td>");
        if (rerun) {
            h += c.rerunScore ? QStringLiteral("<td class=\"n\">%1</td>").arg(*c.rerunScore)
                              : QStringLiteral("<td class=\"n\" data-v=\"-1\">–</td>");
            QStringList notes;
            for (const QString &check : checks) {
                const bool same = check.endsWith(QStringLiteral("程序运行结果与参考答案一致"));
                notes.append(QStringLiteral("<span class=\"%1\">").arg(same ? QStringLiteral("same") : QString()) +
                             esc(check) + QStringLiteral("</span>"));
            }
            if (!c.rerunNote.isEmpty()) {
                notes.append(QStringLiteral("第3题未能运行：") + esc(c.rerunNote));
            }
            if (!c.flags.isEmpty()) {
                notes.append(QStringLiteral("<span class=\"flag\">") + esc(c.flags) + QStringLiteral("</span>"));
            }
            h += QStringLiteral("<td>") + notes.join(QStringLiteral("<br>")) + QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody></table>\n");
    h += QStringLiteral(
        "<p class=\"note\">考试成绩按考试的评分规则给出；重新运行与运行检查只是参考，不改变成绩。</p>\n");
    h += QStringLiteral("<script>") + QString::fromUtf8(script) + QStringLiteral("</script>\n</body>\n</html>\n");
    return h;
}

} // namespace zelt::cli::report
