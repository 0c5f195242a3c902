#pragma once

#include <QString>

// Messages of the login and notice windows that more than one flow shows.
namespace zelt::paper
{

/// The message a window shows for a failed step: window + " - cmdOKErr - " + description.
QString cmdOKErrText(const QString &windowName, const QString &description);

/// The message when "qoj" finds nothing to resume: at the login, and at the draw when the resumed set number is
/// unusable.
QString noSavedExamText();

/// The message after unsaved work of the examinee folder was moved aside to hostFolder before a new draw.
QString backedUpText(const QString &hostFolder);

} // namespace zelt::paper
