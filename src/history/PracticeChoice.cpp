/*
 * Checks a practice choice against the bank's sets and the question list, and picks the next
 * notebook entry to practise.
 */
#include "history/PracticeChoice.h"

#include "paper/BankSettings.h"
#include "startup/Questions.h"

namespace zelt::history
{

bool isValidChoice(const PracticeChoice &choice)
{
    return choice.set >= 1 && choice.set <= paper::bank::setCount && choice.question >= 1 &&
           choice.question <= static_cast<int>(startup::questions().size());
}

std::optional<PracticeChoice> nextUnmastered(const QList<NotebookEntry> &notebook)
{
    std::optional<PracticeChoice> best;
    for (const NotebookEntry &e : notebook) {
        const PracticeChoice c{e.set, e.question};
        if (e.mastered || !isValidChoice(c)) {
            continue;
        }
        // Keeps the lowest set, then the lowest question in it, so the pick does not depend on
        // notebook order.
        if (!best || c.set < best->set || (c.set == best->set && c.question < best->question)) {
            best = c;
        }
    }
    return best;
}

QString nothingUnmasteredText()
{
    return QStringLiteral("错题本中没有未掌握的题。请先参加考试或练习，或者自己选择题型和套题。");
}

} // namespace zelt::history
