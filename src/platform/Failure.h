#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

namespace zelt::platform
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

/// Runs one step of a continue-on-error sequence: a step that fails (throws) ends there and the sequence goes
/// on with the next step. Returns true when the step ran to its end, false when it failed.
template <typename Step> bool continueOnError(Step &&step) noexcept
{
    try {
        step();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

/// Runs step and gives the description of its failure, or nothing when it succeeded. For callers that report a
/// failure rather than stop on it.
template <typename Step> std::optional<QString> failureOf(Step &&step)
{
    try {
        step();
        return std::nullopt;
    } catch (const Failure &f) {
        return f.description();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

} // namespace zelt::platform

/// Descriptions of the failures that the classic run-time reported by number.
namespace zelt::platform::errors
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
} // namespace zelt::platform::errors

namespace zelt::platform
{

/// The guard of a step that needs an object (a question set, a clock, a score record) that may never have been
/// given: fails with errors::objectNotSet() unless isSet.
inline void requireObject(bool isSet)
{
    if (!isSet) {
        throw Failure(errors::objectNotSet());
    }
}

/// What pointer points to, behind requireObject(): a null pointer fails with errors::objectNotSet().
template <typename Pointer> decltype(auto) required(const Pointer &pointer)
{
    requireObject(static_cast<bool>(pointer));
    return *pointer;
}

} // namespace zelt::platform
