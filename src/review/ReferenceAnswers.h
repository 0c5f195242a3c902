#pragma once

#include "startup/ExamState.h"

#include <QString>

// The reference answers of the results window's "生成答案": copies of the answer files in the examinee folder.
namespace zelt::review
{

/// The reference-answer folder of an examinee folder: examineeFolder & "\参考答案".
QString AnswerFolder(const QString &examineeFolder = platform::fixed::examineeFolder());

/// The confirmation shown after the reference answers were copied into folder.
QString AnswersMessage(const QString &folder);

/// How "生成答案" ended.
enum class AnswersOutcome {
    Copied,  ///< every answer file copied; the caller shows AnswersMessage(AnswerFolder(examineeFolder))
    Stopped, ///< a step failed; the files copied before it stay, nothing is to be shown
    Refused, ///< no examinee folder to write under; nothing was touched
};

/// "生成答案": removes and recreates the reference-answer folder, copies every answer file (TestDA) of BlankSet,
/// ModiSet and ProgSet into it under its own name. Stops at the first failure. Shows nothing: on Copied the window
/// shows AnswersMessage() (caption "信息提示", OK). An answer path whose file name is not a plain name stops it too.
AnswersOutcome BuildAnswers(const startup::ExamState &state,
                            const QString &examineeFolder = platform::fixed::examineeFolder());

} // namespace zelt::review
