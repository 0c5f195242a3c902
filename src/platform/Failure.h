#pragma once

#include <QString>
#include <stdexcept>

namespace zelt
{

/// A step that failed, with the description the user is shown (for example after " - cmdOKErr - ").
class Failure : public std::runtime_error
{
  public:
    explicit Failure(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString &description() const { return m_description; }

  private:
    QString m_description;
};

/// Descriptions of the failures that the classic run-time reported by number.
namespace errors
{
inline QString subscriptOutOfRange()
{
    return QStringLiteral("下标越界");
}
inline QString typeMismatch()
{
    return QStringLiteral("类型不匹配");
}
inline QString objectNotSet()
{
    return QStringLiteral("对象变量或 With 块变量未设置");
}
inline QString overflow()
{
    return QStringLiteral("溢出");
}
inline QString fileNotFound()
{
    return QStringLiteral("文件未找到");
}
inline QString pathNotFound()
{
    return QStringLiteral("路径未找到");
}
inline QString fileAlreadyExists()
{
    return QStringLiteral("文件已存在");
}
inline QString permissionDenied()
{
    return QStringLiteral("没有权限");
}
} // namespace errors

} // namespace zelt
