#pragma once

#include <QString>

// The login keywords: the login accepts them, the notice window and the messages that tell a candidate how to
// continue an exam name them.
namespace zelt::startup
{

/// The keyword that draws a new paper although an earlier one exists.
inline QString newDrawKeyword()
{
    return QStringLiteral("yuf");
}

/// The keyword that resumes the earlier paper with its remaining time.
inline QString resumeKeyword()
{
    return QStringLiteral("qoj");
}

} // namespace zelt::startup
