#pragma once

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace zelt::platform
{
class ScriptedDialogs;
} // namespace zelt::platform

/// Sets an environment variable for the lifetime of the object and restores the earlier value (or its absence).
class EnvGuard
{
  public:
    EnvGuard(const char *name, const QByteArray &value);
    ~EnvGuard();
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

  private:
    const char *m_name;
    QByteArray m_old;
};

/// A private world for one test: its own drive root, application folder, runtime folder (where the
/// single-instance lock lies) and user data folder (where the exam history lies; through ZELT_DRIVES, ZELT_APP_DIR,
/// XDG_RUNTIME_DIR and XDG_DATA_HOME), every
/// process-wide store reset, instant waits and strict scripted dialogs: a box nobody queued an answer for fails
/// the running test. Restores all of it when destroyed.
class TestEnv
{
  public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    QString root() const { return m_dir.path(); } ///< host path of the temporary folder
    QString drives() const;                       ///< host path of the drive root
    QString appDir() const;                       ///< host path of the application folder
    QString runtimeDir() const;                   ///< host path of the runtime folder
    QString dataDir() const;                      ///< host path of the user data folder
    zelt::platform::ScriptedDialogs &dialogs() { return *m_dialogs; }
    /// True when an answer or input is still queued for a box that never came.
    bool answersLeft() const;

    /// Host path of a Windows path in this world.
    static QString host(const QString &windowsPath);
    /// Writes bytes to a Windows or host path, creating its folders. A write that fails ends the test program.
    static void writeFile(const QString &path, const QByteArray &bytes);
    /// Writes text as GBK to a Windows or host path, creating its folders; fails like writeFile().
    static void writeGbk(const QString &path, const QString &text);
    /// Writes text as UTF-8 to a Windows or host path, creating its folders; fails like writeFile().
    static void writeUtf8(const QString &path, const QString &text);
    /// Reads all bytes of a Windows or host path (empty when missing).
    static QByteArray readFile(const QString &path);
    /// Every file below a host folder (hidden ones too, and those `alsoFiles` adds), by relative path, with its bytes.
    static QMap<QString, QByteArray> filesBelow(const QString &hostFolder, QDir::Filters alsoFiles = {});

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<EnvGuard> m_drives, m_app, m_runtime, m_data;
    std::shared_ptr<zelt::platform::ScriptedDialogs> m_dialogs;
};

/// A small file system of its own (tmpfs) mounted over a host folder for the lifetime of the object, to see what
/// the program does when the disk is full. Needs the right to mount (root); mounted() says whether it worked.
class SmallDisk
{
  public:
    SmallDisk(const QString &hostFolder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    /// Fills the disk with a filler file until nothing more fits.
    void fill();
    /// Frees the space taken by fill().
    void release();

  private:
    QString m_folder;
    bool m_mounted = false;
};
