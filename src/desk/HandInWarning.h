#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelt::desk::editor
{

/// One finding of the look at the candidate's files before the hand-in, with the place it is about where known,
/// so that the editor can be opened there.
struct HandInWarning {
    QString text;     ///< what is shown to the candidate
    QString fileName; ///< the program file it is about ("BLANK1.C"); empty when none
    int line = 0;     ///< from 1; 0 when no line is known

    bool operator==(const HandInWarning &) const = default;
};

/// The texts of warnings, in order.
inline QStringList warningTexts(const QList<HandInWarning> &warnings)
{
    QStringList texts;
    for (const HandInWarning &w : warnings) {
        texts << w.text;
    }
    return texts;
}

} // namespace zelt::desk::editor
