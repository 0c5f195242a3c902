#pragma once

#include "desk/CodeService.h"

#include <QList>
#include <QString>

// The places of a question file that the candidate works on: the answer lines that grading reads after the marker
// lines, and the blanks of a fill-in program that are still to be filled.
namespace zelt::grading::editor
{

/// The answer lines of text (lines separated by '\n') after the lines holding marker, as grading takes them, and
/// every placeholder ("___1___": three or more underscores, a number, three or more underscores), in the order of
/// the text. No answer lines when marker is empty.
QList<desk::editor::Mark> questionMarks(const QString &text, const QString &marker);

/// How many answer places grading finds in text for marker.
int answerPlaces(const QString &text, const QString &marker);

} // namespace zelt::grading::editor
