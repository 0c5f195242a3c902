#pragma once

#include "history/HistoryRecords.h"

#include <QAbstractTableModel>

namespace zelt::history::ui
{

/// The history table as a model: one row per attempt, the columns and texts of history::historyColumnTitles(). The
/// sort key of each cell is under sortRole, so a proxy sorts numbers and times as numbers.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    static constexpr int sortRole = Qt::UserRole;

    explicit HistoryTableModel(QList<history::ExamRecord> exams, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    QList<history::ExamRecord> m_exams;
};

} // namespace zelt::history::ui
