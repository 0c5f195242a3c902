#pragma once

#include "history/HistoryRecords.h"

#include <QList>
#include <QString>
#include <optional>

// Which question to practise: chosen by the candidate, or the next one the notebook still holds.
namespace zelt::history
{

/// One question of one set, chosen for practice.
struct PracticeChoice {
    int set = 0;      ///< 1..10
    int question = 0; ///< 1 程序填空, 2 程序修改, 3 程序设计

    bool operator==(const PracticeChoice &) const = default;
};

/// True for a set of the bank and a question of a paper.
bool isValidChoice(const PracticeChoice &choice);

/// "下一道未掌握的题": the question of the first notebook entry not mastered, by set then question; none when every
/// entry is mastered (or the notebook is empty). Entries naming no set or question of the bank are passed over.
std::optional<PracticeChoice> nextUnmastered(const QList<NotebookEntry> &notebook);

/// What the candidate is told when nextUnmastered() finds nothing.
QString nothingUnmasteredText();

} // namespace zelt::history
