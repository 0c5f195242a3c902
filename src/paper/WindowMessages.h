#pragma once

#include <QString>

// Messages of the login and notice windows that more than one flow shows.
namespace zelt
{

/// The message a window shows for a failed step: window + " - cmdOKErr - " + description.
QString cmdOKErrText(const QString &windowName, const QString &description);

/// The message when "qoj" finds no paper to resume.
QString nothingToResumeText();

/// The message after unsaved work of the examinee folder was moved aside to hostFolder before a new draw.
QString backedUpText(const QString &hostFolder);

} // namespace zelt
