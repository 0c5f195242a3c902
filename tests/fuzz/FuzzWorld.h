#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

/// A private drive root and application folder for one fuzzing process (through ZELT_DRIVES and ZELT_APP_DIR),
/// instant waits, and dialogs that answer without recording anything.
class FuzzWorld
{
  public:
    FuzzWorld();
    QString root() const { return m_dir.path(); } ///< host path of the private folder

    /// Writes bytes to a host path, creating its folders.
    static void writeFile(const QString &hostPath, const QByteArray &bytes);

    /// Cuts input at every occurrence of separator into at most count parts (the last part keeps the rest).
    static QList<QByteArray> parts(const QByteArray &input, const QByteArray &separator, int count);

  private:
    QTemporaryDir m_dir;
};

/// The fuzzer's bytes as a QByteArray (copied, so the target may keep it).
inline QByteArray fuzzInput(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

/// Stops the run with a message: a broken property counts as a crash, and libFuzzer keeps the input.
[[noreturn]] void fuzzFail(const char *what);
