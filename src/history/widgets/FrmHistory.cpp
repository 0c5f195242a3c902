/*
 * Shows the history of attempts as a sortable, filterable table and three charts: totals over
 * time, average percent per question type, and best marks per set. A stacked widget puts a note in
 * their place when there are no records. m_exams holds every record and feeds the table model;
 * m_shown is the subset chosen in cboShown and feeds the charts and the CSV export, while the
 * proxy filters the table by the text of the mode column. Activating a row maps it back to
 * m_exams, reads its points through m_readPoints and opens an FrmAttempt. The totals chart chooses
 * its labels again whenever its plot area changes.
 */
#include "history/widgets/FrmHistory.h"

#include "history/HistoryCharts.h"
#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "history/HistoryTable.h"
#include "history/widgets/EmptyNote.h"
#include "history/widgets/FrmAttempt.h"
#include "history/widgets/HistoryTableModel.h"
#include "paper/BankSettings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Placement.h"
#include "startup/Questions.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSortFilterProxyModel>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace zelt::history::ui
{

namespace
{

// The most exams the totals chart marks with a dot.
constexpr qsizetype maxMarkedPoints = 120;
// The least room between two labels of the totals chart, in pixels.
constexpr qreal labelGap = 3;

// failColor marks the pass line and the failing bests. untriedColor is used for the stubs of sets
// never tried.
const QColor failColor(0xb3, 0x26, 0x1e);
const QColor untriedColor(0xb0, 0xb8, 0xc0);

// The view takes ownership of the new chart. The title uses the interface font family at 11
// points, bold.
QChartView *chartView(QWidget *parent, const char *name, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    titleFont.setFamily(platform::ui::interfaceFontFamily());
    titleFont.setPointSize(11);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    // The legend at the side: on a small screen the height is what the plot lacks.
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    // Keeps each chart readable when the grid shares a small window among three charts.
    view->setMinimumSize(280, 160);
    return view;
}

// A marks axis from 0 to the full marks.
QValueAxis *marksAxis(const QString &title, int top, int ticks = 6)
{
    // The tick count includes both ends: ticks 6 on a top of 100 gives 0, 20, 40, 60, 80, 100.
    auto *axis = new QValueAxis;
    axis->setRange(0, top);
    axis->setTickCount(ticks);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

// The dialog is deleted when this returns. A cancelled dialog gives "", which cmdExport_Click()
// treats as no export.
QString defaultSavePath(QWidget *parent, const QString &suggestedName)
{
    std::unique_ptr<QFileDialog> dialog(csvSaveDialog(parent, suggestedName));
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

// Opens the user's history store on each call. error is set when the store cannot be opened, or
// when no points came back and the store reports an error. An empty list with no error means no
// points were recorded.
QList<history::PointRecord> pointsFromTheUserHistory(qint64 examId, QString &error)
{
    history::HistoryStore store;
    if (!store.open()) {
        error = store.error();
        return {};
    }
    QList<history::PointRecord> points = store.points(examId);
    if (points.isEmpty() && !store.error().isEmpty()) {
        error = store.error();
    }
    return points;
}

// Takes every series and axis off a chart, so that it can be filled again.
void clearChart(QChart *chart)
{
    // removeAllSeries() deletes the series, including m_totalLabels, which is why fillCharts()
    // nulls that pointer. removeAxis() only detaches an axis, so each axis is deleted here.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

} // namespace

// The caller owns the returned dialog. The suggested name is placed in the user's documents
// folder, or in the home folder when there is none.
QFileDialog *csvSaveDialog(QWidget *parent, const QString &suggestedName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    auto *dialog = new QFileDialog(parent, QStringLiteral("导出CSV"), QDir(folder).filePath(suggestedName),
                                   QStringLiteral("CSV 文件 (*.csv)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    // The desktop's dialog speaks the desktop's language; Qt's own has the texts below and Qt's Chinese ones.
    if (QLocale::system().language() != QLocale::Chinese) {
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("保存位置："));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("保存类型："));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog->selectFile(QDir(folder).filePath(suggestedName));
    return dialog;
}

// m_shown starts as every record, matching "全部", the combo's first item.
FrmHistory::FrmHistory(QList<history::ExamRecord> exams, QWidget *parent)
    : QWidget(parent, Qt::Window), m_exams(std::move(exams)), m_shown(m_exams), m_choosePath(defaultSavePath),
      m_readPoints(pointsFromTheUserHistory)
{
    setObjectName(QStringLiteral("FrmHistory"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("成绩记录"));

    stkContent = new QStackedWidget(this);
    stkContent->setObjectName(QStringLiteral("stkContent"));

    labEmpty = emptyNote(QStringLiteral("还没有成绩记录。交卷评分或专项练习评分后，成绩会记录在这里。"), stkContent);

    tabViews = new QTabWidget(stkContent);
    tabViews->setObjectName(QStringLiteral("tabViews"));

    tblExams = new QTableView(tabViews);
    tblExams->setObjectName(QStringLiteral("tblExams"));
    // The model takes the records in m_exams' order, so a source row is an index into m_exams, as
    // openAttempt() assumes.
    auto *model = new HistoryTableModel(m_exams, tblExams);
    m_sorted = new QSortFilterProxyModel(tblExams);
    m_sorted->setSourceModel(model);
    // The proxy sorts by sortRole rather than by the shown text, so numbers and times sort by
    // value.
    m_sorted->setSortRole(HistoryTableModel::sortRole);
    m_sorted->setFilterKeyColumn(static_cast<int>(history::HistoryColumn::Mode));
    tblExams->setModel(m_sorted);
    tblExams->setSortingEnabled(true);
    // Column 0 is the time, so descending puts the newest first.
    tblExams->sortByColumn(0, Qt::DescendingOrder); // the newest first
    tblExams->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblExams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblExams->setAlternatingRowColors(true);
    tblExams->verticalHeader()->hide();
    // Time, ticket and name as wide as they are; the numbers share the rest.
    tblExams->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int column = 0; column < 3; ++column) {
        tblExams->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Widths from the rows on screen and a few more: measuring every row of a long history takes long and gives
    // the same widths (times and tickets have one width, names differ little).
    tblExams->horizontalHeader()->setResizeContentsPrecision(40);
    tblExams->setToolTip(QStringLiteral("双击一行，查看那一次的各题得分和每个得分点"));
    connect(tblExams, &QTableView::activated, this,
            [this](const QModelIndex &index) { openAttempt(m_sorted->mapToSource(index).row()); });
    tabViews->addTab(tblExams, QStringLiteral("成绩列表"));

    auto *charts = new QWidget(tabViews);
    charts->setObjectName(QStringLiteral("charts"));
    chartTotals = chartView(charts, "chartTotals", QStringLiteral("考试总分"));
    chartAverages = chartView(charts, "chartAverages", QStringLiteral("各题型平均得分率"));
    chartBest = chartView(charts, "chartBest", QStringLiteral("各套题最好成绩"));
    auto *grid = new QGridLayout(charts);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(chartTotals, 0, 0, 1, 2);
    grid->addWidget(chartAverages, 1, 0);
    grid->addWidget(chartBest, 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    tabViews->addTab(charts, QStringLiteral("图表"));

    stkContent->addWidget(tabViews);
    stkContent->addWidget(labEmpty);
    // The empty note depends only on whether any record exists, not on the filter, so a filter
    // that matches nothing still shows the tabs.
    stkContent->setCurrentWidget(m_exams.isEmpty() ? static_cast<QWidget *>(labEmpty) : tabViews);

    cboShown = new QComboBox(this);
    cboShown->setObjectName(QStringLiteral("cboShown"));
    cboShown->addItem(QStringLiteral("全部"), QVariant::fromValue(static_cast<int>(history::ShownAttempts::All)));
    cboShown->addItem(QStringLiteral("考试"), QVariant::fromValue(static_cast<int>(history::ShownAttempts::Exams)));
    cboShown->addItem(QStringLiteral("练习"), QVariant::fromValue(static_cast<int>(history::ShownAttempts::Practice)));
    // With no records there is nothing to filter or export, so both the combo and the export
    // button stay disabled.
    cboShown->setEnabled(!m_exams.isEmpty());
    auto *labShown = new QLabel(QStringLiteral("显示："), this);
    labShown->setBuddy(cboShown);
    auto *labHint = new QLabel(QStringLiteral("双击一行查看该次的得分详情"), this);
    labHint->setObjectName(QStringLiteral("labHint"));
    labHint->setEnabled(false); // a quiet hint
    connect(cboShown, &QComboBox::currentIndexChanged, this, &FrmHistory::showChosen);
    // Label positions depend on the plot's pixel size, so they are chosen again on every change.
    connect(chartTotals->chart(), &QChart::plotAreaChanged, this, &FrmHistory::placeTotalLabels);

    fillCharts();

    cmdExport = new QPushButton(QStringLiteral("导出CSV"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setEnabled(!m_exams.isEmpty());
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdExport, &QPushButton::clicked, this, &FrmHistory::cmdExport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdClose);
    auto *choice = new QHBoxLayout;
    choice->addWidget(labShown);
    choice->addWidget(cboShown);
    choice->addSpacing(16);
    choice->addWidget(labHint);
    choice->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(stkContent, 1);
    layout->addLayout(buttons);

    resize(980, 660);
    platform::ui::placeWindow(this);
}

void FrmHistory::showChosen()
{
    // The item data holds the ShownAttempts value as an int, as added in the constructor. Choosing
    // "练习" filters the table to rows whose mode column reads "练习", and the charts to
    // shownAttempts(m_exams, Practice).
    const auto which = static_cast<history::ShownAttempts>(cboShown->currentData().toInt());
    m_shown = history::shownAttempts(m_exams, which);
    // The mode column holds "考试" or "练习"; nothing to match shows every row.
    m_sorted->setFilterFixedString(which == history::ShownAttempts::All ? QString() : cboShown->currentText());
    fillCharts();
    // Export writes m_shown, so it is disabled when the chosen kind has no records.
    cmdExport->setEnabled(!m_shown.isEmpty());
}

void FrmHistory::fillCharts()
{
    for (QChartView *view : {chartTotals, chartAverages, chartBest}) {
        clearChart(view->chart());
    }
    // The old label series was deleted by clearChart(), so the pointer is nulled before anything
    // can call placeTotalLabels().
    m_totalLabels = nullptr;
    fillTotals();
    fillAverages();
    fillBest();
}

void FrmHistory::fillTotals()
{
    QChart *chart = chartTotals->chart();
    const QList<history::TotalAt> totals = history::totalsOverTime(m_shown);

    auto *line = new QLineSeries;
    line->setObjectName(QStringLiteral("totals"));
    line->setName(QStringLiteral("总分"));
    // Each exam's mark is readable while there are few; a long history shows its line only.
    line->setPointsVisible(totals.size() <= maxMarkedPoints);
    line->setColor(platform::ui::accentColor());
    // The totals are written by a series of their own that draws labels only: those that fit beside each other,
    // chosen again whenever the plot changes size (placeTotalLabels).
    m_totalLabels = new QScatterSeries;
    m_totalLabels->setObjectName(QStringLiteral("totalLabels"));
    // A marker of size 1 in transparent colours leaves only the point labels visible.
    m_totalLabels->setMarkerSize(1);
    m_totalLabels->setColor(Qt::transparent);
    m_totalLabels->setBorderColor(Qt::transparent);
    m_totalLabels->setPointLabelsVisible(true);
    m_totalLabels->setPointLabelsFormat(QStringLiteral("@yPoint"));
    m_totalLabels->setPointLabelsClipping(false); // full marks sit on the plot's top edge; their label stands above
    for (const history::TotalAt &t : totals) {
        // QDateTimeAxis reads x values as milliseconds since the epoch.
        line->append(static_cast<qreal>(t.handedIn.toMSecsSinceEpoch()), t.total);
    }

    // The time axis spans the exams; a single exam (or none) gets an hour either side.
    QDateTime first = totals.isEmpty() ? QDateTime::currentDateTime() : totals.first().handedIn;
    QDateTime last = totals.isEmpty() ? first : totals.last().handedIn;
    // A span under a minute (one exam, none, or exams close together) gets an hour on either side.
    // Otherwise a span of 10 hours (36 000 s) gets 36 000 / 20 + 60 = 1 860 s on either side.
    if (first.secsTo(last) < 60) {
        first = first.addSecs(-3600);
        last = last.addSecs(3600);
    } else {
        // A margin either side, so the labels of the first and last point are not cut off.
        const qint64 margin = first.secsTo(last) / 20 + 60;
        first = first.addSecs(-margin);
        last = last.addSecs(margin);
    }
    auto *pass = new QLineSeries;
    pass->setObjectName(QStringLiteral("passLine"));
    pass->setName(QStringLiteral("及格线 %1 分").arg(history::passMark));
    // The pass line runs across the whole padded range, edge to edge.
    pass->append(static_cast<qreal>(first.toMSecsSinceEpoch()), history::passMark);
    pass->append(static_cast<qreal>(last.toMSecsSinceEpoch()), history::passMark);
    QPen passPen(failColor);
    passPen.setStyle(Qt::DashLine);
    passPen.setWidth(2);
    pass->setPen(passPen);

    // Series are drawn in the order they are added, so the pass line lies behind the totals and
    // the labels lie on top.
    chart->addSeries(pass);
    chart->addSeries(line);
    chart->addSeries(m_totalLabels);
    auto *time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("MM-dd HH:mm"));
    time->setRange(first, last);
    // One exam gives 2 ticks, four give 4, and thirty give 7.
    time->setTickCount(qBound(2, static_cast<int>(totals.size()), 7));
    chart->addAxis(time, Qt::AlignBottom);
    QValueAxis *marks = marksAxis(QStringLiteral("分"), startup::paperFullMarks, 5);
    chart->addAxis(marks, Qt::AlignLeft);
    // Every series needs both axes attached after the axes are added to the chart, or it would not
    // be placed on the shared scale.
    for (QXYSeries *s : std::initializer_list<QXYSeries *>{pass, line, m_totalLabels}) {
        s->attachAxis(time);
        s->attachAxis(marks);
    }
    // The label series is an aid to drawing only, so its legend entry is hidden.
    for (QLegendMarker *marker : chart->legend()->markers(m_totalLabels)) {
        marker->setVisible(false);
    }
    // Right after filling, the plot area may be empty. That case shows no labels until
    // plotAreaChanged calls this again.
    placeTotalLabels();
}

void FrmHistory::placeTotalLabels()
{
    if (!m_totalLabels) {
        return;
    }
    QChart *chart = chartTotals->chart();
    QLineSeries *line = nullptr;
    // The totals line is found by its object name, since the chart's series list gives no other
    // handle on it.
    for (QAbstractSeries *series : chart->series()) {
        if (series->objectName() == QLatin1String("totals")) {
            line = qobject_cast<QLineSeries *>(series);
        }
    }
    // With no totals line, no points are taken and every label is cleared.
    const QList<QPointF> points = line ? line->points() : QList<QPointF>();
    // Each label's box as the chart draws it: its text centred above the point.
    const QFontMetricsF metrics(m_totalLabels->pointLabelsFont());
    QList<QRectF> boxes;
    for (const QPointF &p : points) {
        const QPointF at = chart->mapToPosition(p, line);
        const qreal width = metrics.horizontalAdvance(QString::number(p.y()));
        boxes.append(QRectF(at.x() - width / 2, at.y() - metrics.height() - 2, width, metrics.height()));
    }
    QList<QPointF> labelled;
    // Before the chart has its size every point maps to one place; the labels wait for it.
    if (!chart->plotArea().isEmpty()) {
        // labelsThatFit() returns indices into boxes; these are the same indices into points,
        // because both lists were built in one loop.
        for (const qsizetype i : history::labelsThatFit(boxes, labelGap)) {
            labelled.append(points[i]);
        }
    }
    // replace() swaps the labelled points in one step rather than one by one.
    m_totalLabels->replace(labelled);
}

void FrmHistory::fillAverages()
{
    QChart *chart = chartAverages->chart();
    // A question type with no average gets a bar of 0, and its category name is followed by "（无）",
    // so the 0 does not read as a real score.
    const std::array<std::optional<double>, 3> averages = history::averagePercentByQuestion(m_shown);
    auto *set = new QBarSet(QStringLiteral("平均得分率（%）"));
    set->setObjectName(QStringLiteral("averages"));
    set->setColor(platform::ui::accentColor());
    // Labels outside the bar end sit on the chart background, so they take the window's text
    // colour.
    set->setLabelColor(palette().color(QPalette::WindowText));
    QStringList categories;
    for (std::size_t q = 0; q < averages.size(); ++q) {
        set->append(averages[q].value_or(0.0));
        categories << startup::questions()[q].TypeName() + (averages[q] ? QString() : QStringLiteral("（无）"));
    }
    auto *series = new QBarSeries;
    series->setObjectName(QStringLiteral("averageBars"));
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value%"));
    // At most three significant digits: 66.6667 shows as "66.7%".
    series->setLabelsPrecision(3);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(categories);
    chart->addAxis(axisX, Qt::AlignBottom);
    QValueAxis *axisY = marksAxis(QStringLiteral("%"), 100);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    // A single bar set needs no legend.
    chart->legend()->hide();
}

void FrmHistory::fillBest()
{
    QChart *chart = chartBest->chart();
    // One entry per set of the bank, tried or not, so the axis always shows every set.
    const QList<history::SetBest> best = history::bestPerSet(m_shown, paper::bank::setCount);
    // One bar set per kind, each set of the bank in exactly one: a passing best, a failing best, never tried.
    auto *passed = new QBarSet(QStringLiteral("及格"));
    passed->setObjectName(QStringLiteral("passed"));
    passed->setColor(platform::ui::accentColor());
    auto *failed = new QBarSet(QStringLiteral("不及格"));
    failed->setObjectName(QStringLiteral("failed"));
    failed->setColor(failColor);
    auto *untried = new QBarSet(QStringLiteral("未做"));
    untried->setObjectName(QStringLiteral("untried"));
    untried->setColor(untriedColor);
    QStringList categories;
    for (const history::SetBest &b : best) {
        const int value = b.best.value_or(0);
        // Each category gets a value in all three bar sets, with zero in the two that do not
        // apply, so each stack shows exactly one coloured segment. A best at or above passMark
        // goes to passed, one below it goes to failed, and a set with no best gets a stub of 4 in
        // untried.
        passed->append(b.best && value >= history::passMark ? value : 0);
        failed->append(b.best && value < history::passMark ? value : 0);
        // An untried set shows a low grey stub, so its place does not look like a zero.
        untried->append(b.best ? 0 : 4);
        categories << (b.best ? QString::number(b.set) : QString::number(b.set) + QStringLiteral("<br>未做"));
    }
    auto *series = new QStackedBarSeries;
    series->setObjectName(QStringLiteral("bestBars"));
    series->append({passed, failed, untried});
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->setObjectName(QStringLiteral("sets"));
    axisX->append(categories);
    chart->addAxis(axisX, Qt::AlignBottom);
    QValueAxis *axisY = marksAxis(QStringLiteral("分"), startup::paperFullMarks, 3);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
}

void FrmHistory::cmdExport_Click()
{
    // For example, exporting on the 5th of March of some year suggests "成绩记录-yyyy0305.csv" with
    // that year.
    const QString suggested =
        QStringLiteral("成绩记录-%1.csv").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // Without a path chooser, nothing is exported.
    const QString path = m_choosePath ? m_choosePath(this, suggested) : QString();
    if (path.isEmpty()) {
        return;
    }
    // saveHistoryCsv() gives a failure text, or nothing on success; it writes only the chosen kind
    // of records.
    if (const std::optional<QString> failure = history::saveHistoryCsv(path, m_shown)) {
        platform::dialogs().message(QStringLiteral("成绩记录未能导出：") + *failure, QStringLiteral("导出CSV"),
                                    platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Exclamation);
        return;
    }
    platform::dialogs().message(QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path), QStringLiteral("导出CSV"),
                                platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Information);
}

void FrmHistory::openAttempt(int sourceRow)
{
    // Rows outside m_exams are ignored, since this also takes rows mapped from the proxy.
    if (sourceRow < 0 || sourceRow >= m_exams.size()) {
        return;
    }
    const history::ExamRecord &exam = m_exams[sourceRow];
    QString error;
    QList<history::PointRecord> points = m_readPoints ? m_readPoints(exam.id, error) : QList<history::PointRecord>();
    // When the points cannot be read, only the message is shown and no window opens.
    if (!error.isEmpty()) {
        platform::dialogs().message(QStringLiteral("得分详情无法读取：") + error, QStringLiteral("成绩记录"),
                                    platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Exclamation);
        return;
    }
    // The FrmAttempt window is parented to the history window, so it is destroyed with it; its
    // Qt::Window flag still gives it its own window.
    auto *pages = new FrmAttempt(exam, std::move(points), this); // a window of its own, closed with the history
    pages->show();
    pages->activateWindow();
}

} // namespace zelt::history::ui
