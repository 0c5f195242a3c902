#include "platform/AppLayout.h"

#include "platform/Paths.h"

namespace zelt::layout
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
    return QStringLiteral("Resource");
}

QString setIndexName()
{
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
    // The folder name is spelled as the marker test has always named it; lookups ignore letter case.
    return paths::join(resourceFolder(), QStringLiteral("Temp\\") + setInfoName());
}

QString indexFile()
{
    return paths::join(unpackFolder(), setIndexName());
}

QString pdosFolder()
{
    return paths::join(paths::appDir(), pdosName());
}

QString helpFile()
{
    return paths::join(paths::appDir(), helpFileName());
}

} // namespace zelt::layout
