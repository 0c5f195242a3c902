/*
 * Turns each stored attempt into the history table's cells: historyCellText gives the shown text
 * and historySortKey the value a column sorts by, both reading the five mark columns through
 * marksOf. The titles are fixed texts with one title per question of startup::questions() between
 * the set and the total.
 */
#include "history/HistoryTable.h"

#include "startup/Questions.h"

#include <optional>

namespace zelt::history
{

namespace
{

// Gives the marks behind the five mark columns and nullopt for any other column.
std::optional<qint16> marksOf(const ExamRecord &exam, HistoryColumn column)
{
    switch (column) {
    case HistoryColumn::Blank:
        return exam.blank;
    case HistoryColumn::Modi:
        return exam.modi;
    case HistoryColumn::Prog:
        return exam.prog;
    case HistoryColumn::Total:
        return exam.total;
    case HistoryColumn::LatestTotal:
        return exam.latestTotal;
    default:
        return std::nullopt;
    }
}

QString twoDigits(int n)
{
    // Zero-pads to at least two digits: 5 gives "05", 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QStringList historyColumnTitles()
{
    QStringList titles{QStringLiteral("日期时间"), QStringLiteral("准考证号"), QStringLiteral("姓名"),
                       QStringLiteral("套题")};
    for (const startup::QuestionInfo &q : startup::questions()) {
        titles.append(q.TypeName());
    }
    return titles + QStringList{QStringLiteral("总分"), QStringLiteral("最新总分"), QStringLiteral("交卷次数"),
                                QStringLiteral("用时"), QStringLiteral("方式")};
}

QString timeUsedText(int seconds)
{
    // Negative seconds count as 0. For 3725: 3725 / 3600 = 1 hour, 3725 / 60 % 60 = 2 minutes,
    // 3725 % 60 = 5 seconds, giving "01:02:05".
    const int s = qMax(0, seconds);
    return twoDigits(s / 3600) + QLatin1Char(':') + twoDigits(s / 60 % 60) + QLatin1Char(':') + twoDigits(s % 60);
}

QString historyCellText(const ExamRecord &exam, HistoryColumn column)
{
    switch (column) {
    case HistoryColumn::HandedIn:
        return exam.handedIn.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case HistoryColumn::Ticket:
        return exam.ticket;
    case HistoryColumn::Name:
        return exam.name;
    case HistoryColumn::Set:
        return QString::number(exam.set);
    case HistoryColumn::Blank:
    case HistoryColumn::Modi:
    case HistoryColumn::Prog:
    case HistoryColumn::Total:
    case HistoryColumn::LatestTotal: {
        const std::optional<qint16> marks = marksOf(exam, column);
        // An ungraded question gives an empty cell, not 0.
        return marks ? QString::number(*marks) : QString();
    }
    case HistoryColumn::HandIns:
        return QString::number(exam.handIns);
    case HistoryColumn::TimeUsed:
        return timeUsedText(exam.secondsUsed);
    case HistoryColumn::Mode:
        return exam.mode == Mode::Exam ? QStringLiteral("考试") : QStringLiteral("练习");
    }
    return {};
}

QVariant historySortKey(const ExamRecord &exam, HistoryColumn column)
{
    switch (column) {
    case HistoryColumn::HandedIn:
        // Milliseconds keep the order exact even where the shown text, to the minute, ties.
        return exam.handedIn.toMSecsSinceEpoch();
    case HistoryColumn::Set:
        return exam.set;
    case HistoryColumn::Blank:
    case HistoryColumn::Modi:
    case HistoryColumn::Prog:
    case HistoryColumn::Total:
    case HistoryColumn::LatestTotal: {
        const std::optional<qint16> marks = marksOf(exam, column);
        // -1 puts an ungraded question below any graded one, 0 marks included.
        return marks ? static_cast<int>(*marks) : -1;
    }
    case HistoryColumn::HandIns:
        return exam.handIns;
    case HistoryColumn::TimeUsed:
        return exam.secondsUsed;
    case HistoryColumn::Ticket:
    case HistoryColumn::Name:
    case HistoryColumn::Mode:
        // Text columns sort by what the cell shows.
        return historyCellText(exam, column);
    }
    return {};
}

} // namespace zelt::history
