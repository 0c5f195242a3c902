// Opening the exam history as the candidate does (open the database, read every attempt and the notebook, build and
// draw the 成绩记录 window with its table and charts) with 1,000 recorded exams against 10, in one run, in a fresh
// temporary folder. Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.
//
// usage: zelt-bench-history [RUNS]
// Records both histories through HistoryStore::record(), opens each once to load the driver, then opens them in
// turn RUNS times (default 15) and prints the median wall time in milliseconds of the whole and of each phase, and
// the ratio of the wholes; exits 1 when opening the large history takes twice as long as the small one or more.
#include "history/HistoryStore.h"
#include "history/widgets/FrmHistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zelt::history;

namespace
{

// Attempt i as a candidate leaves it: a whole paper of set i % 10 + 1 with its eleven scoring points, some missed;
// every seventh a practice of one question.
ExamRecord attempt(int i, const QDateTime &start)
{
    ExamRecord e;
    e.handedIn = start.addSecs(3600LL * i);
    e.ticket = QStringLiteral("2401000123");
    e.name = QStringLiteral("张三");
    e.set = i % 10 + 1;
    e.secondsUsed = 1800 + i % 1800;
    e.mode = i % 7 == 6 ? Mode::Practice : Mode::Exam;
    const int pointsPerQuestion[3] = {3, 3, 5};
    std::array<qint16, 3> marks{};
    for (int q = 1; q <= 3; ++q) {
        if (e.mode == Mode::Practice && q != i % 3 + 1) {
            continue;
        }
        for (int p = 0; p < pointsPerQuestion[q - 1]; ++p) {
            PointRecord r;
            r.question = q;
            r.point = p;
            r.earned = (i * 31 + q * 7 + p * 13) % 5 != 0;
            r.marks = r.earned ? qint16(q == 3 ? 8 : 10) : qint16(0);
            r.error = r.earned ? QString() : QStringLiteral("第%1处错误").arg(p + 1);
            r.answer = QStringLiteral("    s = s + a[i] * %1;").arg(i % 9);
            r.key = QStringLiteral("    s = s + a[i];");
            marks[static_cast<std::size_t>(q - 1)] += r.marks;
            e.points << r;
        }
        (q == 1 ? e.blank : q == 2 ? e.modi : e.prog) = marks[static_cast<std::size_t>(q - 1)];
    }
    if (e.mode == Mode::Exam) {
        e.total = static_cast<qint16>(marks[0] + marks[1] + marks[2]);
    }
    return e;
}

bool fill(const QString &path, int count)
{
    HistoryStore store(path);
    if (!store.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
        return false;
    }
    const QDateTime start = QDateTime::currentDateTime().addYears(-1);
    for (int i = 0; i < count; ++i) {
        if (store.record(attempt(i, start)) == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(store.error()));
            return false;
        }
    }
    return true;
}

// The phases of one opening, in milliseconds.
struct Opening {
    double open = 0, exams = 0, notebook = 0, window = 0;
    double total() const { return open + exams + notebook + window; }
};

// One opening of the history; the sizes it saw go to sink so that nothing is left out.
Opening openOnce(const QString &path, qsizetype &sink)
{
    Opening o;
    QElapsedTimer timer;
    const auto lap = [&timer] { return static_cast<double>(timer.nsecsElapsed()) / 1e6; };
    timer.start();
    HistoryStore store(path);
    if (!store.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
        std::exit(1);
    }
    o.open = lap();
    timer.start();
    const QList<ExamRecord> exams = store.exams();
    o.exams = lap();
    timer.start();
    const QList<NotebookEntry> notebook = store.notebook();
    o.notebook = lap();
    timer.start();
    {
        zelt::history::ui::FrmHistory window(exams);
        window.show();
        sink += window.grab().width(); // lays out and draws the table and every chart
    }
    o.window = lap();
    sink += exams.size() + notebook.size();
    return o;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The medians of each phase and of the whole.
QString summary(const std::vector<Opening> &runs)
{
    const auto of = [&runs](double (*phase)(const Opening &)) {
        std::vector<double> v;
        for (const Opening &o : runs) {
            v.push_back(phase(o));
        }
        return QString::number(median(v), 'f', 3);
    };
    return of([](const Opening &o) { return o.total(); }) + QStringLiteral(" ms (open ") +
           of([](const Opening &o) { return o.open; }) + QStringLiteral(", exams ") +
           of([](const Opening &o) { return o.exams; }) + QStringLiteral(", notebook ") +
           of([](const Opening &o) { return o.notebook; }) + QStringLiteral(", window ") +
           of([](const Opening &o) { return o.window; }) + QStringLiteral(")");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    QTemporaryDir work;
    const QString small = work.path() + QStringLiteral("/10/history.sqlite");
    const QString large = work.path() + QStringLiteral("/1000/history.sqlite");
    QTextStream out(stdout);
    QElapsedTimer filling;
    filling.start();
    if (!fill(small, 10) || !fill(large, 1000)) {
        return 1;
    }
    out << "recorded 1010 exams in " << filling.elapsed() << " ms\n";
    qsizetype sink = 0;
    openOnce(small, sink); // loads the driver
    openOnce(large, sink);
    std::vector<Opening> small10, large1000;
    for (int i = 0; i < runs; ++i) {
        small10.push_back(openOnce(small, sink));
        large1000.push_back(openOnce(large, sink));
    }
    std::vector<double> t10, t1000;
    for (int i = 0; i < runs; ++i) {
        t10.push_back(small10[static_cast<std::size_t>(i)].total());
        t1000.push_back(large1000[static_cast<std::size_t>(i)].total());
    }
    const double a = median(t10);
    const double b = median(t1000);
    out << "open with   10 exams: " << summary(small10) << ", median of " << runs << "\n";
    out << "open with 1000 exams: " << summary(large1000) << "\n";
    out << "ratio: " << QString::number(b / a, 'f', 2) << " (must stay below 2)\n";
    out.flush();
    return sink > 0 && b < 2 * a ? 0 : 1;
}
