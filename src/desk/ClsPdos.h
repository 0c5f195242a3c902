#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zelt
{

/// Asks for the Turbo C folder and writes the DOS box's batch file "C:\vomp\pdos.bat", which puts that folder on
/// the search path and opens a command interpreter in the examinee folder. Made for one use and dropped.
class ClsPdos
{
  public:
    /// The examinee folder the batch file changes into (SetPath sets it to "C:\WEXAM\24010001").
    void setKSFilePath(const QString &path) { m_ksFilePath = path; }

    /// Asks for the Turbo C folder (input box, one warning with one retry when "tc.exe" is not in it) and writes
    /// the batch file. The file is written whatever the answer; a failed write is skipped silently.
    void SetPath();

    /// The content of the batch file as last built (empty before SetPath), one text per line.
    QStringList batchLines() const { return m_batchLines; }
    /// The same content as the text of the file: every line ended by CR LF.
    QString batchText() const;

    /// Path of the batch file.
    static QString batchPath() { return QStringLiteral("C:\\vomp\\pdos.bat"); }

  private:
    static QString askFolder();
    static bool holdsTurboC(const QString &folder);

    QString m_ksFilePath;
    QString m_tcFolder;
    QStringList m_batchLines;
};

/// Prepares "C:\vomp" before the login window: on first use creates it, copies the two auxiliary programs from
/// the installation's Resource\pdos folder and asks for the Turbo C folder; otherwise restores only what is
/// missing (the batch file by asking again, PDUMMY.COM from its repair copy RePDUMMY.COM). Every step runs even
/// when an earlier one failed; nothing is reported.
void prepareDosFolderAtLogin();

/// Rebuilds "C:\vomp" from scratch for the "设置TC路径" menu entry: removes it, recreates it with the auxiliary
/// programs from the application folder itself and asks for the Turbo C folder. When the old folder could not be
/// removed, only the missing pieces are restored. Nothing is reported.
void prepareDosFolderFromMenu();

/// One drive of the DOS box: its letter and the host folder mounted as that letter.
using DosDrive = std::pair<QChar, QString>;

/// The DOSBox configuration that mounts each drive folder as its letter, puts C:\vomp on the DOS path (for its
/// START program) and runs C:\vomp\pDos.bat: no sound, output scaled to a window of windowPixels (device pixels;
/// the DOSBox default of 640 x 400 when empty). Fails, naming the folder, when a folder cannot be written into the
/// configuration safely (not absolute; a double quote, "%", a line break or another control character; too long
/// for the DOS command line), or when drive C is not among the drives.
QByteArray dosBoxConfig(const QList<DosDrive> &drives, QSize windowPixels = QSize());

/// Writes dosBoxConfig(drives, windowPixels) to configFile (host path, replaced atomically). Fails when the
/// configuration was refused or the file could not be written; an earlier file then stays as it was.
void writeDosBoxConfig(const QString &configFile, const QList<DosDrive> &drives, QSize windowPixels = QSize());

/// Where openDosBox writes its configuration: a file in the user's cache folder.
QString dosBoxConfigPath();

/// Gives C:\vomp the START program of the application folder's Resource\pdos (DOSBox's shell has no START
/// command, and the batch file's "start /B" line needs one). Replaces an older copy; failures are skipped.
void provideStartProgram();

/// Opens a DOS box running C:\vomp\pDos.bat: DOSBox with every existing drive folder mounted as its letter (so
/// a Turbo C folder on D: is found) and our own configuration (no sound, a window of windowPixels, no user
/// configuration read or written). Without DOSBox on the search path, the desktop's terminal opens in the examinee
/// folder instead. Does not wait. False when nothing could be started.
bool openDosBox(QSize windowPixels = QSize());

} // namespace zelt
