#pragma once

#include "desk/DosFolder.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zelt::platform
{
class Dialogs;
} // namespace zelt::platform

namespace zelt::desk
{

/// Asks for the Turbo C folder and writes the DOS box's batch file "C:\vomp\pdos.bat", which puts that folder on
/// the search path and opens a command interpreter in the examinee folder. Made for one use and dropped.
class ClsPdos
{
  public:
    /// The examinee folder the batch file changes into (SetPath sets it to "C:\WEXAM\24010001").
    void setKSFilePath(const QString &path) { m_ksFilePath = path; }

    /// Asks for the Turbo C folder (input box, one warning with one retry when "tc.exe" is not in the folder typed;
    /// none when the box is cancelled or left empty: the built-in editor works without Turbo C) and writes the batch
    /// file. The file is written whatever the answer; a failed write is skipped silently. The boxes are shown
    /// through ask, the caller's dialogs; when the caller's boxes were interrupted (the exam ended) it stops there.
    void SetPath(platform::Dialogs &ask);

    /// The line of the prompt that says the exam can be taken without Turbo C.
    static QString withoutTurboCText();

    /// The content of the batch file as last built (empty before SetPath), one text per line.
    QStringList batchLines() const { return m_batchLines; }
    /// The same content as the text of the file: every line ended by CR LF.
    QString batchText() const;

    /// Path of the batch file.
    static QString batchPath() { return dosfolder::path(dosfolder::batchName()); }

  private:
    static std::optional<QString> askFolder(platform::Dialogs &ask);
    static bool holdsTurboC(const QString &folder);

    QString m_ksFilePath;
    QString m_tcFolder;
    QStringList m_batchLines;
};

} // namespace zelt::desk
