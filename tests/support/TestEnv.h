#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace zelt
{
class ScriptedDialogs;
}

/// A private world for one test: its own drive root and application folder (through ZELT_DRIVES and
/// ZELT_APP_DIR), instant waits, scripted dialogs, empty global state. Restores all of it when destroyed.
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
    zelt::ScriptedDialogs &dialogs() { return *m_dialogs; }

    /// Host path of a Windows path in this world.
    static QString host(const QString &windowsPath);
    /// Writes bytes to a Windows or host path, creating its folders.
    static void writeFile(const QString &path, const QByteArray &bytes);
    /// Reads all bytes of a Windows or host path (empty when missing).
    static QByteArray readFile(const QString &path);

  private:
    QTemporaryDir m_dir;
    QByteArray m_oldDrives, m_oldApp;
    std::shared_ptr<zelt::ScriptedDialogs> m_dialogs;
};
