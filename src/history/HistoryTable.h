#pragma once

#include "history/HistoryRecords.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The one table of the history: its columns, the text of each cell and the value it sorts by. The history window
// shows it and the CSV export writes it.
namespace zelt::history
{

/// The columns of the history table, in order. One row per exam (a paper, however often it was handed in) or
/// practice attempt: the time, marks, total and time used of its first graded hand-in, then the total of its
/// latest hand-in and the number of hand-ins.
enum class HistoryColumn {
    HandedIn,
    Ticket,
    Name,
    Set,
    Blank,
    Modi,
    Prog,
    Total,
    LatestTotal,
    HandIns,
    TimeUsed,
    Mode
};
inline constexpr int historyColumnCount = 12;

/// "日期时间", "准考证号", "姓名", "套题", "程序填空", "程序修改", "程序设计", "总分", "最新总分", "交卷次数", "用时",
/// "方式".
QStringList historyColumnTitles();

/// The text of one cell: the time as "yyyy-MM-dd HH:mm", marks as numbers (empty when that question was not
/// graded), the hand-ins as a number, the time used as "HH:MM:SS", the mode as "考试" or "练习".
QString historyCellText(const ExamRecord &exam, HistoryColumn column);

/// What a cell sorts by: numbers and times as numbers (a question not graded sorts below 0 marks), texts as text.
QVariant historySortKey(const ExamRecord &exam, HistoryColumn column);

/// Seconds as "HH:MM:SS" (hours grow past two digits when needed).
QString timeUsedText(int seconds);

} // namespace zelt::history
