#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The strict comparison of one line of C with the keys of a scoring point (rule kinds "C" and "C16" of the bank's
// scoring-point files). Both sides are read as C tokens and brought into one form in which spacing, comments, redundant
// parentheses, the case and presence of literal suffixes, character constants against their codes, mirrored and negated
// comparisons, the order of the terms of a sum or the factors of a product, index against pointer notation, "&*" and
// "&x[0]", "+ 0", the spellings of "x = x + 1", the bound of an array parameter, "%i" for "%d" in a printf format,
// conditions without side effects joined in the other order, "> 0" for "!= 0" after a bit mask, and the factor that
// carries the cast of a product computed in long no longer differ. Anything else on the line, such as a stray semicolon
// after a control line, a second statement or an unbalanced parenthesis, keeps the line from matching; an opening brace
// at the end is allowed. A macro definition ("#define") is compared by its tokens as written, since parentheses in a
// macro's body are never redundant; only the names of its parameters and the spelling of spaces, comments and literals
// may differ.
namespace zelt::grading::cline
{

/// The normal form of a line of C, or nothing when the line is not C this comparison can read (unbalanced
/// parentheses, an unterminated comment, a character C does not have, a "//" comment that Turbo C refuses, a
/// preprocessor line other than "#define").
std::optional<QString> normalForm(QStringView line);

/// True when line has the normal form of one of the "$"-separated keys. A key that cannot be read matches nothing.
bool matches(QStringView line, const QString &keys);

/// The "$"-separated keys that cannot be read, for checking a question bank.
QStringList unreadableKeys(const QString &keys);

} // namespace zelt::grading::cline
