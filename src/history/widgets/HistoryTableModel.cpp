/*
 * Read-only table model over the exam records given at construction: one row per record, with cell
 * texts, sort keys, column titles and the column count coming from the history table helpers. It
 * is flat, so a valid parent has no rows or columns. A sort key under sortRole lets a proxy sort
 * by values rather than by display text.
 */
#include "history/widgets/HistoryTableModel.h"

#include "history/HistoryCharts.h"
#include "history/HistoryTable.h"

#include <QBrush>
#include <QColor>

namespace zelt::history::ui
{

HistoryTableModel::HistoryTableModel(QList<history::ExamRecord> exams, QObject *parent)
    : QAbstractTableModel(parent), m_exams(std::move(exams))
{
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows, as a flat table requires.
    return parent.isValid() ? 0 : static_cast<int>(m_exams.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : history::historyColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range indexes yield an empty variant.
    if (!index.isValid() || index.row() >= m_exams.size() || index.column() >= history::historyColumnCount) {
        return {};
    }
    const history::ExamRecord &exam = m_exams[index.row()];
    // Column number i is taken as HistoryColumn value i.
    const auto column = static_cast<history::HistoryColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return history::historyCellText(exam, column);
    case sortRole:
        return history::historySortKey(exam, column);
    case Qt::TextAlignmentRole:
        switch (column) {
        case history::HistoryColumn::Ticket:
        case history::HistoryColumn::Name:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignCenter);
        }
    case Qt::ForegroundRole:
        // A total below the pass mark stands out.
        if (column == history::HistoryColumn::Total && exam.total && *exam.total < history::passMark) {
            return QBrush(QColor(0xb3, 0x26, 0x1e));
        }
        return {};
    default:
        return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers come from the titles; other cases, such as row headers, go
    // to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < history::historyColumnCount) {
        return history::historyColumnTitles().at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zelt::history::ui
