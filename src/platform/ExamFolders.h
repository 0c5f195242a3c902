#pragma once

#include <QString>

/// The fixed folders on drive C that the exam works in. Here, below every layer that names them (the programs'
/// help text among them); the other fixed names are in startup/FixedPaths.h.
namespace zelt::platform::fixed
{
/// The exam's root folder.
inline QString wexam()
{
    return QStringLiteral("C:\\WEXAM");
}
/// The examinee folder, where the candidate works.
inline QString examineeFolder()
{
    return wexam() + QStringLiteral("\\24010001");
}
/// The DOS box's folder: the batch file it runs and the auxiliary DOS programs.
inline QString vomp()
{
    return QStringLiteral("C:\\vomp");
}
} // namespace zelt::platform::fixed
