#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <utility>

namespace zelt::desk
{

/// One drive of the DOS box: its letter and the host folder mounted as that letter.
using DosDrive = std::pair<QChar, QString>;

/// The DOSBox configuration that mounts each drive folder as its letter, puts C:\vomp on the DOS path (for its
/// START program) and runs C:\vomp\pdos.bat: no sound, output scaled to a window of windowPixels (device pixels;
/// the DOSBox default of 640 x 400 when empty). Fails, naming the folder, when a folder cannot be written into the
/// configuration safely (not absolute; a double quote, "%", a line break or another control character; too long
/// for the DOS command line), or when drive C is not among the drives.
QByteArray dosBoxConfig(const QList<DosDrive> &drives, QSize windowPixels = QSize());

/// Writes dosBoxConfig(drives, windowPixels) to configFile (host path, replaced atomically). Fails when the
/// configuration was refused or the file could not be written; an earlier file then stays as it was.
void writeDosBoxConfig(const QString &configFile, const QList<DosDrive> &drives, QSize windowPixels = QSize());

/// Where openDosBox writes its configuration: a file in the user's cache folder.
QString dosBoxConfigPath();

/// Opens a DOS box running C:\vomp\pdos.bat: DOSBox with every existing drive folder mounted as its letter (so
/// a Turbo C folder on D: is found) and our own configuration (no sound, a window of windowPixels, no user
/// configuration read or written). Without DOSBox on the search path, the desktop's terminal opens in the examinee
/// folder instead. Does not wait. False when nothing could be started.
bool openDosBox(QSize windowPixels = QSize());

} // namespace zelt::desk
