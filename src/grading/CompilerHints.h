#pragma once

#include "platform/Sandbox.h"

#include <QString>

// Chinese explanations of what a beginner meets when compiling and running a C program: the frequent messages of
// gcc (full-width punctuation, an undeclared name, a missing semicolon, ...) and the ways a run ends badly (a
// crash, a division by zero, an endless loop). The table of them lives here and nowhere else.
namespace zelt::grading::editor
{

/// The explanation of one compiler message (its words without file, place and kind); empty when the table has
/// none. sourceLine is the line the message names and column its place there in characters (from 1): with them a
/// "stray" byte is named as the full-width character it belongs to.
QString compilerHint(const QString &message, const QString &sourceLine = QString(), int column = 0);

/// The explanation of a run that did not end by itself (signal: for Ending::Signalled); empty for one that did.
QString runHint(platform::sandbox::Ending ending, int signal = 0);

/// The half-width (ASCII) character a full-width or Chinese punctuation character stands for ('；' -> ';');
/// a null character when it is none of those.
QChar halfWidthOf(QChar c);

} // namespace zelt::grading::editor
