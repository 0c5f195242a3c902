#pragma once

#include "platform/ExamFolders.h" // wexam(), examineeFolder(), vomp()

#include <QString>

/// Fixed names of the program (its fixed folders on drive C come with platform/ExamFolders.h).
namespace zelt::startup::fixed
{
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
} // namespace zelt::startup::fixed
