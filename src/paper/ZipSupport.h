#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Small helpers shared by the archive reader and the bank packer.
namespace zelt::paper::zipsupport
{

/// Raw names of the entries whose central-directory record carries the UTF-8 name flag (bit 11).
/// Empty when the file has no readable central directory, or one larger than maxDirectoryBytes (such an
/// archive is refused by the extraction's limits anyway).
QSet<QByteArray> utf8NamedEntries(const QString &hostZip, qint64 maxDirectoryBytes = 16 * 1024 * 1024);

} // namespace zelt::paper::zipsupport
