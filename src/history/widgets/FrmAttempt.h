#pragma once

#include "history/HistoryRecords.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace zelt::history::ui
{

/// The pages of one recorded exam or practice attempt, read-only, as the history keeps them: a line on the attempt
/// (set, time, candidate, hand-ins, totals), then per graded question its marks and each scoring point with its
/// marks, whether it was earned, the error text, the candidate's line and the correct line. For an exam handed in
/// more than once the marks and points are those of its latest hand-in.
class FrmAttempt : public QWidget
{
    Q_OBJECT
  public:
    explicit FrmAttempt(history::ExamRecord exam, QList<history::PointRecord> points, QWidget *parent = nullptr);

    QLabel *labSummary;
    QTreeWidget *trePoints; ///< a row per graded question with its scoring points below
    QPlainTextEdit *txtError;
    QPlainTextEdit *txtAnswer;
    QPlainTextEdit *txtKey;
    QPushButton *cmdClose;

  private:
    void selectionChanged();
};

} // namespace zelt::history::ui
