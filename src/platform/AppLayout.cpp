/*
 * Builds the names of the program's files as "\"-separated relative names, and joins them with
 * paths::join onto paths::appDir() to give full paths. The full paths nest: unpackFolder() sits
 * below resourceFolder(), and both markerFolder() and indexFile() sit below unpackFolder().
 */
#include "platform/AppLayout.h"

#include "platform/Paths.h"

namespace zelt::platform::layout
{

QString resourceName()
{
    return QStringLiteral("Resource");
}

QString unpackName()
{
    return QStringLiteral("TEMP");
}

QString setInfoName()
{
    return resourceName(); // a set's archive names its info folder as the application folder names its resources
}

QString setIndexName()
{
    // Built on setInfoName(), which returns resourceName(), so renaming the resource folder also
    // moves the index inside every unpacked set.
    return setInfoName() + QStringLiteral("\\download.ini");
}

QString statusFileName()
{
    return QStringLiteral("ZELT_2TC.ini");
}

QString localPageName()
{
    return QStringLiteral("page\\zelt.htm");
}

QString pdosName()
{
    return resourceName() + QStringLiteral("\\pdos");
}

QString helpFileName()
{
    return QStringLiteral("ZELT_2CFREE.hlp");
}

QString savedFolderName()
{
    return QStringLiteral("Reload");
}

QString savedTimeName()
{
    return QStringLiteral("MyTestTime");
}

QString savedNumberName()
{
    return QStringLiteral("MyNumberT");
}

QString resourceFolder()
{
    return paths::join(paths::appDir(), resourceName());
}

QString unpackFolder()
{
    return paths::join(resourceFolder(), unpackName());
}

QString markerFolder()
{
    return paths::join(unpackFolder(), setInfoName());
}

QString indexFile()
{
    return paths::join(unpackFolder(), setIndexName());
}

QString pdosFolder()
{
    // pdosName() already begins with resourceName(), so it is joined onto appDir() and not onto
    // resourceFolder().
    return paths::join(paths::appDir(), pdosName());
}

QString helpFile()
{
    return paths::join(paths::appDir(), helpFileName());
}

} // namespace zelt::platform::layout
