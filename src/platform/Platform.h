#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace zelt::platform
{

/// Blocks for the fixed waits that follow some file operations. Tests make it instant.
void waitMs(int milliseconds);
void setWaitFunction(std::function<void(int)> wait); ///< null restores the real wait

/// A random number r with 0 <= r < 1, from the one place that tests can fix.
double randomUnit();
void setRandomSource(std::function<double()> source); ///< null restores the system generator

/// Holds a process-wide lock so that a second copy of the program can tell that one runs already.
class SingleInstance
{
  public:
    /// lockName: file name of the lock below the user's runtime folder (or the drives root when there is none).
    explicit SingleInstance(const QString &lockName = QStringLiteral("zelt.lock"));
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    /// True when this process now holds the lock; false when another running copy holds it.
    /// A lock left behind by a crashed copy is taken over.
    bool acquire();
    QString lockPath() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zelt::platform
