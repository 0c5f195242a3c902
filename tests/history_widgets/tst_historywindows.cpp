/*
 * Tests FrmHistory and FrmNotebook built directly from record lists, without a session. For
 * FrmHistory it checks the table and its numeric sorting, and the choice of exams or practice,
 * which the charts and the export follow. It also checks the totals chart with its pass line and
 * non-overlapping labels, the averages and best-per-set charts, CSV export through a replaceable
 * save-path chooser, and an attempt's pages through a replaceable points reader. For FrmNotebook
 * it checks tree order, hiding mastered points, and the explain and practise buttons with their
 * handlers and signals. Helpers build records relative to t0, find chart series by object name and
 * flatten the table or tree into strings. cleanup checks that the number of message boxes shown
 * matches expectedBoxes, which a test raises before the action that shows one.
 */
#include "TestEnv.h"

#include "Windows.h"

#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "history/widgets/FrmAttempt.h"
#include "history/widgets/FrmHistory.h"
#include "history/widgets/FrmNotebook.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Look.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using namespace zelt;
using history::ExamRecord;
using history::Mode;
using history::NotebookEntry;

namespace
{

// The common base time: exam puts each record a whole number of hours after it.
const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0));

// Builds a record handed in `hours` after t0, with total = blank + modi + prog. secondsUsed
// differs per hour. For example, exam(1, 2, 30, 30, 40) is set 2 an hour after t0 with a total of
// 100.
ExamRecord exam(int hours, int set, qint16 blank, qint16 modi, qint16 prog, Mode mode = Mode::Exam)
{
    ExamRecord e;
    e.handedIn = t0.addSecs(3600 * hours);
    e.ticket = QStringLiteral("240199990001");
    e.name = QStringLiteral("ZELT学员");
    e.set = set;
    e.blank = blank;
    e.modi = modi;
    e.prog = prog;
    e.total = static_cast<qint16>(blank + modi + prog);
    e.secondsUsed = 1800 + hours;
    e.mode = mode;
    return e;
}

// Every entry shares missedAt, timesMissed 2 and the same two lines. The error text counts from
// point + 1, so point 2 reads 第3处错误.
NotebookEntry entry(int set, int question, int point, bool mastered)
{
    NotebookEntry e;
    e.set = set;
    e.question = question;
    e.point = point;
    e.error = QStringLiteral("第%1处错误").arg(point + 1);
    e.answer = QStringLiteral("while (n >= 0)");
    e.key = QStringLiteral("while (n > 0)");
    e.missedAt = t0;
    e.timesMissed = 2;
    e.mastered = mastered;
    return e;
}

// Returns the first series of the chart with this object name, cast to T; it returns null if none
// matches or the cast fails.
template <typename T> T *seriesNamed(QChartView *view, const char *name)
{
    for (QAbstractSeries *s : view->chart()->series()) {
        if (s->objectName() == QLatin1String(name)) {
            return qobject_cast<T *>(s);
        }
    }
    return nullptr;
}

// The texts of one column of a view's model, top to bottom.
QStringList columnTexts(QTableView *view, int column)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        texts << view->model()->index(r, column).data().toString();
    }
    return texts;
}

// Clicks the middle of the given header section, in the header viewport's coordinates.
void clickHeader(QTableView *view, int section)
{
    QHeaderView *h = view->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
}

// The texts of the visible rows of the tree, indented by depth.
QStringList visibleRows(QTreeWidget *tree)
{
    QStringList rows;
    // walk is a std::function so that the lambda can call itself. A hidden item is skipped
    // together with its whole subtree. A non-empty column 5 is appended after a space, e.g. "
    // 得分点 1 已掌握" at depth 2.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        if (item->isHidden()) {
            return;
        }
        rows << QString(depth * 2, QLatin1Char(' ')) + item->text(0) +
                    (item->text(5).isEmpty() ? QString() : QLatin1Char(' ') + item->text(5));
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), depth + 1);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i), 0);
    }
    return rows;
}

QTreeWidgetItem *findRow(QTreeWidget *tree, const QString &text)
{
    // Searches every depth for an exact text match and takes the first hit, or null.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class HistoryWindowsTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    qsizetype expectedBoxes = 0;

  private Q_SLOTS:
    void initTestCase() { platform::ui::applyLook(*qApp); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        expectedBoxes = 0;
    }
    void cleanup()
    {
        // The windows here are locals that die with each test, so cleanup only checks the box
        // count.
        QCOMPARE(env->dialogs().shown.size(), expectedBoxes);
        env.reset();
    }

    // ---- 成绩记录

    void tableShowsRecordsAndSortsNumbersAsNumbers()
    {
        // Totals 9, 100, 60, 15: as text they would sort 100, 15, 60, 9.
        history::ui::FrmHistory w(
            {exam(0, 1, 3, 3, 3), exam(1, 2, 30, 30, 40), exam(2, 3, 20, 20, 20), exam(3, 4, 5, 5, 5, Mode::Practice)});
        // The totals are 9, 100, 60 and 15, so a text sort would put them in a different order
        // than a numeric one.
        w.show();
        QTableView *table = w.tblExams;
        QVERIFY(table->isVisible());
        QStringList titles;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            titles << table->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, (QStringList{"日期时间", "准考证号", "姓名", "套题", "程序填空", "程序修改", "程序设计",
                                      "总分", "最新总分", "交卷次数", "用时", "方式"}));
        // The newest first.
        QCOMPARE(columnTexts(table, 0),
                 (QStringList{"2026-03-01 12:00", "2026-03-01 11:00", "2026-03-01 10:00", "2026-03-01 09:00"}));
        // Column 11 holds the mode; the newest record, at hour 3, is the practice attempt.
        QCOMPARE(columnTexts(table, 11), (QStringList{"练习", "考试", "考试", "考试"}));
        QCOMPARE(columnTexts(table, 2), QStringList(4, QStringLiteral("ZELT学员")));

        // The first click may sort either way, so both orders are accepted; the second click must
        // give the reverse order.
        clickHeader(table, 7);
        const QStringList ascending{"9", "15", "60", "100"};
        const QStringList descending{"100", "60", "15", "9"};
        const QStringList first = columnTexts(table, 7);
        QVERIFY2(first == ascending || first == descending, qPrintable(first.join(',')));
        clickHeader(table, 7);
        QCOMPARE(columnTexts(table, 7), first == ascending ? descending : ascending);
        // The rows move whole: the 100 is set 2.
        const int row100 = static_cast<int>(columnTexts(table, 7).indexOf(QStringLiteral("100")));
        QCOMPARE(table->model()->index(row100, 3).data().toString(), QStringLiteral("2"));
        QVERIFY(w.cmdExport->isEnabled());
    }

    void totalsChartHoldsTheTotalsAndThePassLine()
    {
        // Only exams count, in time order: hour 0 totals 30, hour 3 totals 65 and hour 5 totals
        // 100. The practice attempt at hour 2 is left out, and the x values are milliseconds since
        // the epoch.
        const QList<ExamRecord> exams{exam(5, 1, 30, 30, 40), exam(0, 2, 10, 10, 10),
                                      exam(2, 3, 30, 0, 0, Mode::Practice), exam(3, 3, 20, 20, 25)};
        history::ui::FrmHistory w(exams);
        auto *totals = seriesNamed<QLineSeries>(w.chartTotals, "totals");
        auto *pass = seriesNamed<QLineSeries>(w.chartTotals, "passLine");
        QVERIFY(totals && pass);
        // Exams only, in time order.
        QList<QPointF> expected{{static_cast<qreal>(t0.toMSecsSinceEpoch()), 30},
                                {static_cast<qreal>(t0.addSecs(3 * 3600).toMSecsSinceEpoch()), 65},
                                {static_cast<qreal>(t0.addSecs(5 * 3600).toMSecsSinceEpoch()), 100}};
        QCOMPARE(totals->points(), expected);
        // The pass line has two points at 60, reaching at least from the first exam to the last.
        const QList<QPointF> line = pass->points();
        QCOMPARE(line.size(), 2);
        for (const QPointF &p : line) {
            QCOMPARE(p.y(), 60.0);
        }
        QVERIFY(line.first().x() <= expected.first().x());
        QVERIFY(line.last().x() >= expected.last().x());
    }

    void averagesChartInPercent()
    {
        // In percent of the section's full marks, blank is (15 + 15) of 60, modi (30 + 0) of 60
        // and prog (10 + 30) of 80, so each bar is 50.
        history::ui::FrmHistory w({exam(0, 1, 15, 30, 10), exam(1, 1, 15, 0, 30)});
        auto *bars = seriesNamed<QBarSeries>(w.chartAverages, "averageBars");
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 1);
        QBarSet *set = bars->barSets().first();
        QCOMPARE(set->count(), 3);
        QCOMPARE(set->at(0), 50.0);
        QCOMPARE(set->at(1), 50.0);
        QCOMPARE(set->at(2), 50.0);
    }

    void bestPerSetMarksLowAndUntriedSets()
    {
        // Set 2's best is 30 + 30 + 10 = 70, a pass; set 4 reaches only 30, a fail. Set 5 has only
        // a practice attempt, so it counts as untried. The axis runs over 10 sets.
        history::ui::FrmHistory w({exam(0, 2, 30, 30, 10), exam(1, 2, 10, 10, 10), exam(2, 4, 10, 10, 10),
                                   exam(3, 5, 30, 30, 0, Mode::Practice)});
        auto *bars = seriesNamed<QStackedBarSeries>(w.chartBest, "bestBars");
        QVERIFY(bars);
        QBarSet *passed = nullptr, *failed = nullptr, *untried = nullptr;
        for (QBarSet *s : bars->barSets()) {
            (s->objectName() == "passed" ? passed : s->objectName() == "failed" ? failed : untried) = s;
        }
        QVERIFY(passed && failed && untried);
        QCOMPARE(passed->label(), QStringLiteral("及格"));
        QCOMPARE(failed->label(), QStringLiteral("不及格"));
        QCOMPARE(untried->label(), QStringLiteral("未做"));
        QVERIFY(failed->color() != passed->color() && untried->color() != passed->color());
        auto *axis = qobject_cast<QBarCategoryAxis *>(w.chartBest->chart()->axes(Qt::Horizontal).first());
        QVERIFY(axis);
        QCOMPARE(axis->count(), 10);
        for (int i = 0; i < 10; ++i) {
            const int set = i + 1;
            const bool tried = set == 2 || set == 4; // a practice attempt is no exam of set 5
            QCOMPARE(axis->categories().at(i).contains(QStringLiteral("未做")), !tried);
            QCOMPARE(untried->at(i) > 0, !tried);
            QCOMPARE(passed->at(i), set == 2 ? 70.0 : 0.0);
            QCOMPARE(failed->at(i), set == 4 ? 30.0 : 0.0);
        }
    }

    void emptyHistorySaysSo()
    {
        // With no records, the empty label replaces the tabs and export is disabled.
        history::ui::FrmHistory w({});
        w.show();
        QVERIFY(w.labEmpty->isVisible());
        QVERIFY(w.labEmpty->text().startsWith(QStringLiteral("还没有成绩记录")));
        QVERIFY(!w.tabViews->isVisible());
        QVERIFY(!w.cmdExport->isEnabled());
        // The charts exist all the same, with nothing on them.
        QVERIFY(seriesNamed<QLineSeries>(w.chartTotals, "totals")->points().isEmpty());
    }

    void exportWritesTheCsv_data()
    {
        // An empty path makes the chooser return an empty string, which the window treats as
        // cancelled.
        QTest::addColumn<QString>("chosen"); // relative to the test's folder; empty: cancelled
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("failureBox");
        QTest::newRow("saved") << QStringLiteral("out/成绩.csv") << true << false;
        QTest::newRow("cancelled") << QString() << false << false;
        // The folder "missing" is never created, so writing fails and a failure box is shown.
        QTest::newRow("folder missing") << QStringLiteral("missing/成绩.csv") << false << true;
    }
    void exportWritesTheCsv()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, written);
        QFETCH(bool, failureBox);
        // Only "out" is created, so the "saved" row can be written.
        QDir(env->root()).mkpath(QStringLiteral("out"));
        const QList<ExamRecord> exams{exam(0, 1, 3, 3, 3), exam(1, 2, 30, 30, 40)};
        history::ui::FrmHistory w(exams);
        QString suggested;
        const QString path = chosen.isEmpty() ? QString() : env->root() + QLatin1Char('/') + chosen;
        // The chooser stands in for the file dialog; it records the suggested name and returns the
        // fixed path.
        w.setSavePathChooser([&](QWidget *, const QString &name) {
            suggested = name;
            return path;
        });
        // Both a successful export and a failed one show one box, while cancelling shows none.
        if (failureBox || written) {
            env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
            expectedBoxes = 1;
        }
        QTest::mouseClick(w.cmdExport, Qt::LeftButton);
        QVERIFY(suggested.endsWith(QStringLiteral(".csv")));
        // For the cancelled row, the path is empty and QFile::exists is false.
        QCOMPARE(QFile::exists(path), written);
        if (written) {
            QCOMPARE(TestEnv::readFile(path), history::historyCsv(exams));
            // The export says where the file went.
            QCOMPARE(env->dialogs().shown.first().text, QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path));
            QCOMPARE(env->dialogs().shown.first().caption, QStringLiteral("导出CSV"));
        }
        if (failureBox) {
            QVERIFY(env->dialogs().shown.first().text.startsWith(QStringLiteral("成绩记录未能导出：")));
        }
    }

    // The file dialog of the export speaks Chinese and starts in the documents folder with the suggested name.
    void exportDialogIsChineseAndStartsInDocuments()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder must exist for the dialog to start in it.
        QVERIFY(QDir().mkpath(documents));
        QWidget parent;
        std::unique_ptr<QFileDialog> dialog(
            history::ui::csvSaveDialog(&parent, QStringLiteral("成绩记录-20260301.csv")));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("导出CSV"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("CSV 文件 (*.csv)")});
        // Canonical paths are compared, so symlinks or different spellings of the same folder
        // still match.
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(documents).canonicalFilePath());
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("csv"));
        // The tests run in the C locale: the desktop's dialog would not be Chinese, so Qt's own stands in.
        QCOMPARE(QLocale::system().language() == QLocale::Chinese,
                 !dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->labelText(QFileDialog::FileName), QStringLiteral("文件名："));
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("保存"));
        QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("取消"));
        dialog->show();
        // Once shown, the dialog already has the suggested name selected in the documents folder.
        QCOMPARE(dialog->selectedFiles().value(0), QDir(documents).filePath(QStringLiteral("成绩记录-20260301.csv")));
    }

    // The choice above the table shows all, the exams or the practice attempts; the charts and the export follow.
    void choiceShowsExamsOrPractice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("modes"); // the mode column, newest first
        QTest::addColumn<int>("totals");        // points of the totals chart
        QTest::addColumn<double>("blankAverage");
        // The practice attempt has no total and is never a point of the totals chart. Blank
        // averages: all gives (0 + 15 + 30) of 90 = 50; exams give 15 of 60 = 25; practice gives
        // 30 of 30 = 100.
        QTest::newRow("全部") << QStringLiteral("全部") << QStringList{"练习", "考试", "考试"} << 2 << 50.0;
        QTest::newRow("考试") << QStringLiteral("考试") << QStringList{"考试", "考试"} << 2 << 25.0;
        QTest::newRow("练习") << QStringLiteral("练习") << QStringList{"练习"} << 0 << 100.0;
    }
    void choiceShowsExamsOrPractice()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, modes);
        QFETCH(int, totals);
        QFETCH(double, blankAverage);
        ExamRecord practice = exam(2, 3, 30, 0, 0, Mode::Practice);
        // The total is an optional, and this record leaves it empty.
        practice.total.reset();
        const QList<ExamRecord> exams{exam(0, 1, 0, 30, 40), exam(1, 2, 15, 30, 40), practice};
        history::ui::FrmHistory w(exams);
        w.show();
        QCOMPARE(w.cboShown->currentText(), QStringLiteral("全部"));
        QCOMPARE(w.cboShown->count(), 3);
        w.cboShown->setCurrentIndex(w.cboShown->findText(choice));
        QCOMPARE(columnTexts(w.tblExams, 11), modes);
        QCOMPARE(seriesNamed<QLineSeries>(w.chartTotals, "totals")->points().size(), totals);
        QCOMPARE(seriesNamed<QBarSeries>(w.chartAverages, "averageBars")->barSets().first()->at(0), blankAverage);
        // The export writes the rows shown.
        QList<ExamRecord> shown;
        for (const ExamRecord &e : exams) {
            // Repeats the window's filter to build the records the CSV must hold.
            if (choice == QStringLiteral("全部") || (e.mode == Mode::Exam) == (choice == QStringLiteral("考试"))) {
                shown << e;
            }
        }
        const QString path = env->root() + QStringLiteral("/shown.csv");
        w.setSavePathChooser([&](QWidget *, const QString &) { return path; });
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        expectedBoxes = 1;
        QTest::mouseClick(w.cmdExport, Qt::LeftButton);
        QCOMPARE(TestEnv::readFile(path), history::historyCsv(shown));
    }

    // A double-click on a row opens that attempt's pages: its marks and every scoring point with the candidate's
    // line and the correct line, from the user's history.
    void doubleClickOpensTheAttemptsPages()
    {
        // The store opens at the default path inside the test's data folder.
        history::HistoryStore store;
        QVERIFY2(store.open(), qPrintable(store.error()));
        ExamRecord first = exam(0, 2, 10, 30, 40);
        first.paperDrawn = t0.addSecs(-3600);
        // The expected rows below read these fields in order as question, point, marks, earned,
        // error, candidate's line and correct line.
        history::PointRecord missed{
            1, 0, 0, false, QStringLiteral("第1处填空错误"), QStringLiteral("s = s + i；"), QStringLiteral("s=s+i;")};
        history::PointRecord earned{
            1, 1, 10, true, QString(), QStringLiteral("return s;"), QStringLiteral("return s;")};
        first.points = {missed, earned};
        QVERIFY(store.record(first) > 0);
        // Sharing paperDrawn makes the two hand-ins one exam row with 交卷次数 2. 总分 keeps the first
        // total, 10 + 30 + 40 = 80, and 最新总分 the latest, 20 + 30 + 40 = 90. Set 4 is the second
        // row.
        ExamRecord again = exam(1, 2, 20, 30, 40); // handed in again after 返回: one exam, its latest points
        again.paperDrawn = first.paperDrawn;
        again.points = {missed, earned, {2, 0, 30, true, QString(), QStringLiteral("x=0;"), QStringLiteral("x=0;")}};
        QVERIFY(store.record(again) > 0);
        QVERIFY(store.record(exam(3, 4, 30, 30, 40)) > 0);

        history::ui::FrmHistory w(store.exams());
        w.show();
        QCOMPARE(w.tblExams->model()->rowCount(), 2);
        const int row = static_cast<int>(columnTexts(w.tblExams, 3).indexOf(QStringLiteral("2")));
        QCOMPARE(w.tblExams->model()->index(row, 9).data().toString(), QStringLiteral("2"));  // 交卷次数
        QCOMPARE(w.tblExams->model()->index(row, 8).data().toString(), QStringLiteral("90")); // 最新总分
        QCOMPARE(w.tblExams->model()->index(row, 7).data().toString(), QStringLiteral("80")); // 总分: the first
        const QRect cell = w.tblExams->visualRect(w.tblExams->model()->index(row, 1));
        // A click selects the row before the double-click opens it.
        QTest::mouseClick(w.tblExams->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.tblExams->viewport(), Qt::LeftButton, {}, cell.center());
        auto *pages = testsupport::shownWindow<history::ui::FrmAttempt>();
        QVERIFY(pages);
        QVERIFY(pages->windowTitle().contains(QStringLiteral("第2套")));
        QVERIFY2(pages->labSummary->text().contains(QStringLiteral("共交卷2次")),
                 qPrintable(pages->labSummary->text()));
        QStringList rows;
        for (int q = 0; q < pages->trePoints->topLevelItemCount(); ++q) {
            QTreeWidgetItem *question = pages->trePoints->topLevelItem(q);
            rows << question->text(0) + QLatin1Char(' ') + question->text(1);
            for (int i = 0; i < question->childCount(); ++i) {
                const QTreeWidgetItem *p = question->child(i);
                rows << QStringLiteral("  %1 %2 %3 [%4] [%5] [%6]")
                            .arg(p->text(0), p->text(1), p->text(2), p->text(3), p->text(4), p->text(5));
            }
        }
        // Each question shows its section and full marks, even question 3 with no points recorded.
        // A point row numbers the point from point + 1 and shows marks, earned or missed, error,
        // answer and key.
        QCOMPARE(rows, (QStringList{
                           "第1题 程序填空 20 分",
                           "  得分点 1 0 失分 [第1处填空错误] [s = s + i；] [s=s+i;]",
                           "  得分点 2 10 得分 [] [return s;] [return s;]",
                           "第2题 程序修改 30 分",
                           "  得分点 1 30 得分 [] [x=0;] [x=0;]",
                           "第3题 程序设计 40 分",
                       }));
        // Read-only; the first missed point is selected with its lines below.
        QVERIFY(pages->txtAnswer->isReadOnly() && pages->txtKey->isReadOnly());
        // The first missed point is selected, so its two lines fill the panes.
        QCOMPARE(pages->txtAnswer->toPlainText(), QStringLiteral("s = s + i；"));
        QCOMPARE(pages->txtKey->toPlainText(), QStringLiteral("s=s+i;"));
        pages->close();
    }

    void pagesThatCannotBeReadSaySo()
    {
        history::ui::FrmHistory w({exam(0, 2, 10, 30, 40)});
        // The reader fails with an error text, which the box shows after its own prefix; no pages
        // window opens.
        w.setPointsReader([](qint64, QString &error) {
            error = QStringLiteral("数据库无法打开");
            return QList<history::PointRecord>();
        });
        w.show();
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        expectedBoxes = 1;
        const QRect cell = w.tblExams->visualRect(w.tblExams->model()->index(0, 1));
        QTest::mouseClick(w.tblExams->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.tblExams->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(env->dialogs().shown.size(), 1);
        QCOMPARE(env->dialogs().shown.first().text, QStringLiteral("得分详情无法读取：数据库无法打开"));
        QVERIFY(testsupport::shownWindows<history::ui::FrmAttempt>().isEmpty());
    }

    // The totals chart writes the totals whose labels fit: close exams do not cover each other's numbers, the
    // newest is always written, and a taller chart writes more.
    void totalLabelsNeverOverlap()
    {
        // Twelve exams a minute apart, totalling 30 up to 85, crowd the labels; a last exam two
        // days on totals 100.
        QList<ExamRecord> exams;
        for (int i = 0; i < 12; ++i) {
            ExamRecord e = exam(0, 1, 10, 20, static_cast<qint16>(i * 5));
            e.handedIn = t0.addSecs(60 * i); // a minute apart
            exams << e;
        }
        exams << exam(48, 2, 30, 30, 40); // two days later
        history::ui::FrmHistory w(exams);
        w.resize(700, 500);
        w.show();
        // Tab 1 holds the charts. The labels are placed once the window is exposed, hence the wait
        // and QTRY.
        w.tabViews->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *labels = seriesNamed<QScatterSeries>(w.chartTotals, "totalLabels");
        QVERIFY(labels);
        QTRY_VERIFY(!labels->points().isEmpty());
        const QList<QPointF> shown = labels->points();
        QVERIFY2(shown.size() < exams.size(), qPrintable(QString::number(shown.size())));
        QCOMPARE(shown.last().y(), 100.0);
        const QFontMetricsF metrics(labels->pointLabelsFont());
        // Two labels overlap when their positions are closer than half their summed widths across
        // and closer than one line height down; every pair must avoid one of these.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                const QPointF a = w.chartTotals->chart()->mapToPosition(shown[i], labels);
                const QPointF b = w.chartTotals->chart()->mapToPosition(shown[j], labels);
                const qreal width = (metrics.horizontalAdvance(QString::number(shown[i].y())) +
                                     metrics.horizontalAdvance(QString::number(shown[j].y()))) /
                                    2;
                QVERIFY2(qAbs(a.x() - b.x()) > width || qAbs(a.y() - b.y()) > metrics.height(),
                         qPrintable(QStringLiteral("%1 and %2 overlap").arg(shown[i].y()).arg(shown[j].y())));
            }
        }
        const qsizetype narrow = shown.size();
        // A taller chart gives labels more room, so more of them must be written.
        w.resize(700, 1600);
        QTRY_VERIFY(labels->points().size() > narrow);
    }

    // ---- 错题本

    void notebookGroupsBySetAndQuestion()
    {
        // Sets and questions come in number order. In set 3 question 2, point 2, which is still to
        // learn, comes before mastered point 1.
        history::ui::FrmNotebook w({entry(3, 2, 1, false), entry(1, 3, 0, true), entry(3, 1, 2, false),
                                    entry(3, 2, 0, true), entry(1, 1, 0, false)});
        w.show();
        QCOMPARE(visibleRows(w.treEntries), (QStringList{
                                                "第1套",
                                                "  第1题 程序填空",
                                                "    得分点 1",
                                                "  第3题 程序设计",
                                                "    得分点 1 已掌握",
                                                "第3套",
                                                "  第1题 程序填空",
                                                "    得分点 3",
                                                "  第2题 程序修改",
                                                "    得分点 2",
                                                "    得分点 1 已掌握",
                                            }));
        // The first point still to learn is selected from the start.
        QCOMPARE(w.selectedQuestion(), (std::optional<std::pair<int, int>>({1, 1})));
        QCOMPARE(w.txtError->toPlainText(), QStringLiteral("第1处错误"));
        QTreeWidgetItem *point = findRow(w.treEntries, QStringLiteral("得分点 3"));
        QVERIFY(point);
        // Error text, the candidate's line and the correct line side by side; the lines in the code font.
        QCOMPARE(point->text(1), QStringLiteral("第3处错误"));
        QCOMPARE(point->text(2), QStringLiteral("while (n >= 0)"));
        QCOMPARE(point->text(3), QStringLiteral("while (n > 0)"));
        // Column 4 shows timesMissed, which is 2 for every entry.
        QCOMPARE(point->text(4), QStringLiteral("2"));
        QCOMPARE(point->font(2).family(), platform::ui::monospaceFontFamily());
        QCOMPARE(point->font(3).family(), platform::ui::monospaceFontFamily());
        w.treEntries->setCurrentItem(point);
        QCOMPARE(w.txtAnswer->toPlainText(), QStringLiteral("while (n >= 0)"));
        QCOMPARE(w.txtKey->toPlainText(), QStringLiteral("while (n > 0)"));
        QCOMPARE(w.txtError->toPlainText(), QStringLiteral("第3处错误"));
        // Three of the five entries are unmastered and two are mastered.
        QCOMPARE(w.labSummary->text(), QStringLiteral("未掌握的得分点：3　已掌握：2"));
    }

    // Points still to learn come first: in a question before its mastered points, a question or set with one
    // before those whose points are all mastered; each group in number order.
    void notebookListsPointsToLearnFirst()
    {
        // Set 2 question 3 has a point still to learn, so it comes before question 1. Sets 2 and 4
        // both have one and come in number order. Set 1 is all mastered and goes last.
        history::ui::FrmNotebook w({entry(1, 1, 0, true), entry(1, 2, 0, true), entry(2, 3, 1, true),
                                    entry(2, 1, 0, true), entry(2, 3, 0, false), entry(4, 2, 2, false),
                                    entry(4, 2, 0, true), entry(4, 2, 1, false)});
        w.show();
        QCOMPARE(visibleRows(w.treEntries), (QStringList{
                                                "第2套",
                                                "  第3题 程序设计",
                                                "    得分点 1",
                                                "    得分点 2 已掌握",
                                                "  第1题 程序填空",
                                                "    得分点 1 已掌握",
                                                "第4套",
                                                "  第2题 程序修改",
                                                "    得分点 2",
                                                "    得分点 3",
                                                "    得分点 1 已掌握",
                                                "第1套",
                                                "  第1题 程序填空",
                                                "    得分点 1 已掌握",
                                                "  第2题 程序修改",
                                                "    得分点 1 已掌握",
                                            }));
        // The first point still to learn is in set 2 question 3.
        QCOMPARE(w.selectedQuestion(), (std::optional<std::pair<int, int>>({2, 3})));
    }

    void notebookHidesMastered()
    {
        history::ui::FrmNotebook w({entry(1, 3, 0, true), entry(3, 2, 0, true), entry(3, 2, 1, false)});
        w.show();
        QCOMPARE(w.chkHideMastered->text(), QStringLiteral("隐藏已掌握"));
        QVERIFY(!w.chkHideMastered->isChecked());
        // A selected point that gets hidden no longer counts as selected.
        w.treEntries->setCurrentItem(findRow(w.treEntries, QStringLiteral("第3题 程序设计"))->child(0));
        QTest::mouseClick(w.chkHideMastered, Qt::LeftButton);
        // Set 1 had mastered points only: it goes too.
        QCOMPARE(visibleRows(w.treEntries), (QStringList{"第3套", "  第2题 程序修改", "    得分点 2"}));
        QVERIFY(!w.selectedQuestion());
        QTest::mouseClick(w.chkHideMastered, Qt::LeftButton);
        // Shown again: 第1套 with 第3题 and one point, and 第3套 with 第2题 and two points, make 7 rows.
        QCOMPARE(visibleRows(w.treEntries).size(), 7);
    }

    void notebookButtonsNameTheSelectedQuestion_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("set"); // 0: nothing to act on
        QTest::addColumn<int>("question");
        // A point row acts on its question, and a question row on itself; a set row or no
        // selection disables both buttons.
        QTest::newRow("point") << QStringLiteral("得分点 2") << 3 << 2;
        QTest::newRow("question") << QStringLiteral("第1题 程序填空") << 5 << 1;
        QTest::newRow("set") << QStringLiteral("第5套") << 0 << 0;
        QTest::newRow("nothing") << QString() << 0 << 0;
    }
    void notebookButtonsNameTheSelectedQuestion()
    {
        QFETCH(QString, row);
        QFETCH(int, set);
        QFETCH(int, question);
        QList<std::pair<int, int>> explained, practised;
        // Each action must reach both its handler and its signal exactly once.
        history::ui::FrmNotebook w(
            {entry(3, 2, 1, false), entry(5, 1, 0, false)},
            [&](int s, int q) {
                explained.append({s, q});
            },
            [&](int s, int q) {
                practised.append({s, q});
            });
        QSignalSpy explainSpy(&w, &history::ui::FrmNotebook::explanationRequested);
        QSignalSpy practiseSpy(&w, &history::ui::FrmNotebook::practiceRequested);
        w.show();
        QCOMPARE(w.cmdExplain->text(), QStringLiteral("查看评析"));
        QCOMPARE(w.cmdPractise->text(), QStringLiteral("再练此题"));
        w.treEntries->clearSelection();
        if (!row.isEmpty()) {
            w.treEntries->setCurrentItem(findRow(w.treEntries, row));
        }
        QCOMPARE(w.cmdExplain->isEnabled(), set != 0);
        QCOMPARE(w.cmdPractise->isEnabled(), set != 0);
        // The buttons are clicked even when disabled; for the set and nothing rows, no handler or
        // signal may fire.
        QTest::mouseClick(w.cmdExplain, Qt::LeftButton);
        QTest::mouseClick(w.cmdPractise, Qt::LeftButton);
        if (set == 0) {
            QCOMPARE(explainSpy.count() + practiseSpy.count(), 0);
            return;
        }
        QCOMPARE(explainSpy.count(), 1);
        QCOMPARE(explainSpy.first(), (QList<QVariant>{set, question}));
        QCOMPARE(practiseSpy.count(), 1);
        QCOMPARE(practiseSpy.first(), (QList<QVariant>{set, question}));
        QCOMPARE(explained, (QList<std::pair<int, int>>{{set, question}}));
        QCOMPARE(practised, (QList<std::pair<int, int>>{{set, question}}));
    }

    void notebookWithoutHandlersKeepsTheButtonsOff()
    {
        // No explain handler: explain stays disabled with a tooltip. Practise has a handler, so it
        // is enabled with no tooltip.
        history::ui::FrmNotebook w({entry(3, 2, 1, false)}, {}, [](int, int) {});
        w.show();
        w.treEntries->setCurrentItem(findRow(w.treEntries, QStringLiteral("得分点 2")));
        QVERIFY(!w.cmdExplain->isEnabled());
        QVERIFY(!w.cmdExplain->toolTip().isEmpty());
        QVERIFY(w.cmdPractise->isEnabled());
        QVERIFY(w.cmdPractise->toolTip().isEmpty());
    }

    void emptyNotebookSaysSo()
    {
        // An empty notebook shows only the empty label, and both buttons stay disabled.
        history::ui::FrmNotebook w({});
        w.show();
        QVERIFY(w.labEmpty->isVisible());
        QVERIFY(w.labEmpty->text().startsWith(QStringLiteral("错题本是空的")));
        QVERIFY(!w.treEntries->isVisible());
        QVERIFY(!w.cmdExplain->isEnabled() && !w.cmdPractise->isEnabled());
    }
};

QTEST_MAIN(HistoryWindowsTest)
#include "tst_historywindows.moc"
