#pragma once

#include <QString>

namespace zelt
{

/// Fixed paths and names of the program.
namespace fixed
{
inline QString wexam()
{
    return QStringLiteral("C:\\WEXAM");
}
inline QString examineeFolder()
{
    return QStringLiteral("C:\\WEXAM\\24010001");
}
inline QString vomp()
{
    return QStringLiteral("C:\\vomp");
}
inline QString appTitle()
{
    return QStringLiteral("ZELT二级C公益版");
}
inline QString releaseEdition()
{
    return QStringLiteral("发行版");
}
inline QString testEdition()
{
    return QStringLiteral("测试版");
}
} // namespace fixed

} // namespace zelt
