#pragma once

#include "history/HistoryRecords.h"

#include <QWidget>
#include <functional>

class QChartView;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QScatterSeries;
class QSortFilterProxyModel;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace zelt::history::ui
{

/// The file dialog of "导出CSV": titled and labelled in Chinese, CSV files, starting with suggestedName in the
/// user's documents folder (the home folder when there is none). Qt's own dialog (whose texts are Chinese) stands
/// in for the desktop's when the desktop does not speak Chinese.
QFileDialog *csvSaveDialog(QWidget *parent, const QString &suggestedName);

/// The score history (成绩记录): the recorded exams and practice attempts as a sortable table (one row per paper,
/// however often it was handed in), charts of the totals over time with the pass line, the average per question
/// type and each set's best total, a choice of what is shown (全部, 考试, 练习) that the table, the charts and the
/// export follow, and the export as CSV. A double-click on a row (or Enter) opens that attempt's pages
/// (FrmAttempt). It shows the records it is given; the points of an attempt are read when its pages open.
class FrmHistory : public QWidget
{
    Q_OBJECT
  public:
    /// Asks where to save the CSV file; an empty text when the user cancelled.
    using SavePathChooser = std::function<QString(QWidget *parent, const QString &suggestedName)>;
    /// The scoring points of a recorded attempt; error set (and nothing returned) when they cannot be read.
    using PointsReader = std::function<QList<history::PointRecord>(qint64 examId, QString &error)>;

    explicit FrmHistory(QList<history::ExamRecord> exams, QWidget *parent = nullptr);

    /// Replaces the file dialog of "导出CSV" (tests answer it themselves).
    void setSavePathChooser(SavePathChooser chooser) { m_choosePath = std::move(chooser); }
    /// Replaces where the points of an attempt come from (by default the user's history database).
    void setPointsReader(PointsReader reader) { m_readPoints = std::move(reader); }

    QStackedWidget *stkContent; ///< the tabs, or the note that there is nothing yet
    QLabel *labEmpty;
    QComboBox *cboShown; ///< 全部 / 考试 / 练习
    QTabWidget *tabViews;
    QTableView *tblExams;
    QChartView *chartTotals;
    QChartView *chartAverages;
    QChartView *chartBest;
    QPushButton *cmdExport;
    QPushButton *cmdClose;

  private:
    void showChosen();
    void fillCharts();
    void fillTotals();
    void fillAverages();
    void fillBest();
    void placeTotalLabels();
    void openAttempt(int sourceRow);
    void cmdExport_Click();

    QList<history::ExamRecord> m_exams;
    QList<history::ExamRecord> m_shown; ///< the records the choice shows
    QSortFilterProxyModel *m_sorted;
    QScatterSeries *m_totalLabels = nullptr; ///< the totals whose labels fit, drawn as labels only
    SavePathChooser m_choosePath;
    PointsReader m_readPoints;
};

} // namespace zelt::history::ui
