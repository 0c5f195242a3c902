#pragma once

#include "history/HistoryRecords.h"

#include <QWidget>
#include <functional>

class QChartView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace zelt::ui
{

/// The score history (成绩记录): the recorded attempts as a sortable table, charts of the totals over time with the
/// pass line, the average per question type and each set's best total, and the export as CSV. It shows the
/// records it is given; it does not read the database.
class FrmHistory : public QWidget
{
    Q_OBJECT
  public:
    /// Asks where to save the CSV file; an empty text when the user cancelled.
    using SavePathChooser = std::function<QString(QWidget *parent, const QString &suggestedName)>;

    explicit FrmHistory(QList<history::ExamRecord> exams, QWidget *parent = nullptr);

    /// Replaces the file dialog of "导出CSV" (tests answer it themselves).
    void setSavePathChooser(SavePathChooser chooser) { m_choosePath = std::move(chooser); }

    QStackedWidget *stkContent; ///< the tabs, or the note that there is nothing yet
    QLabel *labEmpty;
    QTabWidget *tabViews;
    QTableView *tblExams;
    QChartView *chartTotals;
    QChartView *chartAverages;
    QChartView *chartBest;
    QPushButton *cmdExport;
    QPushButton *cmdClose;

  private:
    void fillTotals();
    void fillAverages();
    void fillBest();
    void cmdExport_Click();

    QList<history::ExamRecord> m_exams;
    SavePathChooser m_choosePath;
};

} // namespace zelt::ui
