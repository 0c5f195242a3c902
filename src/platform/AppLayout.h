#pragma once

#include <QString>

// Where the program keeps its files in the application folder (paths::appDir()) and in a resource folder. Every
// such path is built here; names are "\"-separated and relative to the folder they are named for.
namespace zelt::platform::layout
{

/// The resource folder below the application folder: "Resource".
QString resourceName();
/// The unpack folder below a resource folder: "TEMP".
QString unpackName();
/// Inside an unpacked set: the folder of the index file and the marker log, "Resource".
QString setInfoName();
/// Inside an unpacked set: the index file, "Resource\download.ini".
QString setIndexName();
/// The status file below a resource folder: "ZELT_2TC.ini".
QString statusFileName();
/// The local web page below a resource folder: "page\zelt.htm".
QString localPageName();
/// The auxiliary DOS programs below the application folder as installed: "Resource\pdos".
QString pdosName();
/// The help file below the application folder: "ZELT_2CFREE.hlp".
QString helpFileName();

/// The saved exam below the application folder: the copy of the examinee folder ("Reload"), the remaining time
/// ("MyTestTime") and the set number ("MyNumberT").
QString savedFolderName();
QString savedTimeName();
QString savedNumberName();

/// appDir() & "\Resource".
QString resourceFolder();
/// appDir() & "\Resource\TEMP", the unpack folder of the drawn paper (no trailing "\").
QString unpackFolder();
/// appDir() & "\Resource\TEMP\Resource", where the unpacked archive's marker log lies.
QString markerFolder();
/// appDir() & "\Resource\TEMP\Resource\download.ini", the unpacked archive's index file.
QString indexFile();
/// appDir() & "\Resource\pdos".
QString pdosFolder();
/// appDir() & "\ZELT_2CFREE.hlp".
QString helpFile();

} // namespace zelt::platform::layout
