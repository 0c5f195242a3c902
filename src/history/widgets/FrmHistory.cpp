#include "history/widgets/FrmHistory.h"

#include "history/HistoryCharts.h"
#include "history/HistoryCsv.h"
#include "history/widgets/EmptyNote.h"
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
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace zelt::ui
{

namespace
{

// The most exams the totals chart marks with a dot, and labels with their total.
constexpr qsizetype maxMarkedPoints = 120;
constexpr qsizetype maxLabelledPoints = 40;

const QColor failColor(0xb3, 0x26, 0x1e);
const QColor untriedColor(0xb0, 0xb8, 0xc0);

QChartView *chartView(QWidget *parent, const char *name, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    titleFont.setFamily(interfaceFontFamily());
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
    view->setMinimumSize(280, 160);
    return view;
}

// A marks axis from 0 to the full marks.
QValueAxis *marksAxis(const QString &title, int top, int ticks = 6)
{
    auto *axis = new QValueAxis;
    axis->setRange(0, top);
    axis->setTickCount(ticks);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

QString defaultSavePath(QWidget *parent, const QString &suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出CSV"), QDir(folder).filePath(suggestedName),
                                        QStringLiteral("CSV 文件 (*.csv)"));
}

} // namespace

FrmHistory::FrmHistory(QList<history::ExamRecord> exams, QWidget *parent)
    : QWidget(parent, Qt::Window), m_exams(std::move(exams)), m_choosePath(defaultSavePath)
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
    auto *model = new HistoryTableModel(m_exams, tblExams);
    auto *sorted = new QSortFilterProxyModel(tblExams);
    sorted->setSourceModel(model);
    sorted->setSortRole(HistoryTableModel::sortRole);
    tblExams->setModel(sorted);
    tblExams->setSortingEnabled(true);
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
    stkContent->setCurrentWidget(m_exams.isEmpty() ? static_cast<QWidget *>(labEmpty) : tabViews);

    fillTotals();
    fillAverages();
    fillBest();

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
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stkContent, 1);
    layout->addLayout(buttons);

    resize(980, 660);
    placeWindow(this);
}

void FrmHistory::fillTotals()
{
    QChart *chart = chartTotals->chart();
    const QList<history::TotalAt> totals = history::totalsOverTime(m_exams);

    auto *line = new QLineSeries;
    line->setObjectName(QStringLiteral("totals"));
    line->setName(QStringLiteral("总分"));
    // Each exam's mark and total are readable while there are few; a long history shows its line only, as
    // hundreds of labels would cover each other (and take long to draw).
    line->setPointsVisible(totals.size() <= maxMarkedPoints);
    line->setPointLabelsVisible(totals.size() <= maxLabelledPoints);
    line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    line->setPointLabelsClipping(false); // full marks sit on the plot's top edge; their label stands above it
    line->setColor(accentColor());
    for (const history::TotalAt &t : totals) {
        line->append(static_cast<qreal>(t.handedIn.toMSecsSinceEpoch()), t.total);
    }

    // The time axis spans the exams; a single exam (or none) gets an hour either side.
    QDateTime first = totals.isEmpty() ? QDateTime::currentDateTime() : totals.first().handedIn;
    QDateTime last = totals.isEmpty() ? first : totals.last().handedIn;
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
    pass->append(static_cast<qreal>(first.toMSecsSinceEpoch()), history::passMark);
    pass->append(static_cast<qreal>(last.toMSecsSinceEpoch()), history::passMark);
    QPen passPen(failColor);
    passPen.setStyle(Qt::DashLine);
    passPen.setWidth(2);
    pass->setPen(passPen);

    chart->addSeries(pass);
    chart->addSeries(line);
    auto *time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("MM-dd HH:mm"));
    time->setRange(first, last);
    time->setTickCount(qBound(2, static_cast<int>(totals.size()), 7));
    chart->addAxis(time, Qt::AlignBottom);
    QValueAxis *marks = marksAxis(QStringLiteral("分"), paperFullMarks, 5);
    chart->addAxis(marks, Qt::AlignLeft);
    for (QLineSeries *s : {pass, line}) {
        s->attachAxis(time);
        s->attachAxis(marks);
    }
}

void FrmHistory::fillAverages()
{
    QChart *chart = chartAverages->chart();
    const std::array<std::optional<double>, 3> averages = history::averagePercentByQuestion(m_exams);
    auto *set = new QBarSet(QStringLiteral("平均得分率（%）"));
    set->setObjectName(QStringLiteral("averages"));
    set->setColor(accentColor());
    set->setLabelColor(palette().color(QPalette::WindowText));
    QStringList categories;
    for (std::size_t q = 0; q < averages.size(); ++q) {
        set->append(averages[q].value_or(0.0));
        categories << questions()[q].TypeName() + (averages[q] ? QString() : QStringLiteral("（无）"));
    }
    auto *series = new QBarSeries;
    series->setObjectName(QStringLiteral("averageBars"));
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value%"));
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
    chart->legend()->hide();
}

void FrmHistory::fillBest()
{
    QChart *chart = chartBest->chart();
    const QList<history::SetBest> best = history::bestPerSet(m_exams, bank::setCount);
    // One bar set per kind, each set of the bank in exactly one: a passing best, a failing best, never tried.
    auto *passed = new QBarSet(QStringLiteral("及格"));
    passed->setObjectName(QStringLiteral("passed"));
    passed->setColor(accentColor());
    auto *failed = new QBarSet(QStringLiteral("不及格"));
    failed->setObjectName(QStringLiteral("failed"));
    failed->setColor(failColor);
    auto *untried = new QBarSet(QStringLiteral("未做"));
    untried->setObjectName(QStringLiteral("untried"));
    untried->setColor(untriedColor);
    QStringList categories;
    for (const history::SetBest &b : best) {
        const int value = b.best.value_or(0);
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
    QValueAxis *axisY = marksAxis(QStringLiteral("分"), paperFullMarks, 3);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
}

void FrmHistory::cmdExport_Click()
{
    const QString suggested =
        QStringLiteral("成绩记录-%1.csv").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const QString path = m_choosePath ? m_choosePath(this, suggested) : QString();
    if (path.isEmpty()) {
        return;
    }
    if (const std::optional<QString> failure = history::saveHistoryCsv(path, m_exams)) {
        dialogs().message(QStringLiteral("成绩记录未能导出：") + *failure, QStringLiteral("导出CSV"),
                          Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
    }
}

} // namespace zelt::ui
