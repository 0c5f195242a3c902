#pragma once

#include "platform/ExamFolders.h"

#include <QString>

namespace zelt::desk::dosfolder
{

// The files of the DOS box's folder C:\vomp, one spelling each (DOS names ignore letter case, and so do lookups on
// the mapped drives).

/// The batch file the DOS box runs: it puts Turbo C on the search path and opens a shell in the examinee folder.
inline QString batchName()
{
    return QStringLiteral("pdos.bat");
}
/// The console helper started in the background by the batch file.
inline QString consxName()
{
    return QStringLiteral("CONSX.EXE");
}
/// The auxiliary program the batch file runs first.
inline QString pdummyName()
{
    return QStringLiteral("PDUMMY.COM");
}
/// The installation's spare copy of PDUMMY.COM, put in place when only that program is missing.
inline QString pdummyRepairName()
{
    return QStringLiteral("RePDUMMY.COM");
}
/// The START program that DOSBox's own shell lacks.
inline QString startName()
{
    return QStringLiteral("START.COM");
}

/// The file name in C:\vomp ("C:\vomp\pdos.bat").
inline QString path(const QString &name)
{
    return platform::fixed::vomp() + QLatin1Char('\\') + name;
}

} // namespace zelt::desk::dosfolder
