#pragma once

#include "startup/ExamState.h"

#include <QString>
#include <array>
#include <memory>

namespace zelt::startup
{

/// The facts of the three questions of a paper, in paper order. Every part of the program that needs a question's
/// section, number, type name, full marks or set slot reads them from here.
struct QuestionInfo {
    const char *section;  ///< section of the index file and folder of the set: "blank", "modi", "prog"
    const char *number;   ///< question number as the score record keeps it: "1", "2", "3"
    const char *typeName; ///< "程序填空", "程序修改", "程序设计" (UTF-8)
    qint16 fullMarks;     ///< 30, 30, 40
    bool gradedByLines;   ///< graded from the candidate's marked lines (fill-in, correction), else from a result file
    std::shared_ptr<paper::ClsSet> ExamState::*set; ///< the question set in the exam state

    QString Section() const { return QString::fromLatin1(section); }
    QString Number() const { return QString::fromLatin1(number); }
    QString TypeName() const { return QString::fromUtf8(typeName); }
};

/// Full marks of a whole paper.
inline constexpr qint16 paperFullMarks = 100;

inline const std::array<QuestionInfo, 3> &questions()
{
    static const std::array<QuestionInfo, 3> table{{
        {"blank", "1", "程序填空", 30, true, &ExamState::BlankSet},
        {"modi", "2", "程序修改", 30, true, &ExamState::ModiSet},
        {"prog", "3", "程序设计", 40, false, &ExamState::ProgSet},
    }};
    return table;
}

/// The question with number "1", "2" or "3"; nullptr for any other text.
inline const QuestionInfo *questionByNumber(const QString &number)
{
    for (const QuestionInfo &q : questions()) {
        if (number == QLatin1String(q.number)) {
            return &q;
        }
    }
    return nullptr;
}

} // namespace zelt::startup
