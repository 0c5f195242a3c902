/*
 * Builds one sandbox per fuzzing process. It creates a temporary folder with drives and app
 * subfolders and publishes them through ZELT_DRIVES and ZELT_APP_DIR. It also sets waits that
 * return at once, dialogs that alternate Yes and No, and a message handler that silences all but
 * fatal messages. The fuzz targets keep one FuzzWorld as a function-static, so this setup runs
 * before their first input. They use writeFile and parts to lay out files, and fuzzFail to abort
 * on a broken property.
 */
#include "FuzzWorld.h"

#include "platform/Dialogs.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace
{

// Answers every question, alternating Yes and No, and keeps nothing.
class AnsweringDialogs : public zelt::platform::Dialogs
{
  public:
    Answer message(const QString &, const QString &, Buttons, Icon) override
    {
        // Flips before answering, and m_yes starts false, so the first question gets Yes, the
        // second No, and so on.
        m_yes = !m_yes;
        return m_yes ? Answer::Yes : Answer::No;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }

  private:
    bool m_yes = false;
};

} // namespace

FuzzWorld::FuzzWorld()
{
    qputenv("ZELT_DRIVES", (m_dir.path() + QStringLiteral("/drives")).toUtf8());
    qputenv("ZELT_APP_DIR", (m_dir.path() + QStringLiteral("/app")).toUtf8());
    QDir().mkpath(m_dir.path() + QStringLiteral("/drives"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/app"));
    zelt::platform::setWaitFunction([](int) {});
    zelt::platform::setDialogs(std::make_shared<AnsweringDialogs>());
    // Qt's warnings about the odd names a fuzzer makes (NUL bytes and the like) would drown the fuzzer's report.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Fatal messages still print and abort, so libFuzzer records a crash instead of the
        // process running on.
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::abort();
        }
    });
}

void FuzzWorld::writeFile(const QString &hostPath, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(hostPath).path());
    QFile f(hostPath);
    // A path that cannot be opened is skipped without a report.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

QList<QByteArray> FuzzWorld::parts(const QByteArray &input, const QByteArray &separator, int count)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    // Stops one cut short of count, so the last part keeps the rest, separators included. With
    // separator "~": "a~b~c" and count 2 give ["a", "b~c"], and count 4 gives ["a", "b", "c", ""].
    while (out.size() + 1 < count) {
        const qsizetype at = input.indexOf(separator, start);
        if (at < 0) {
            break;
        }
        out.append(input.mid(start, at - start));
        start = at + separator.size();
    }
    out.append(input.mid(start));
    // Padding with empty parts lets callers index 0 to count-1 without checking the size.
    while (out.size() < count) {
        out.append(QByteArray());
    }
    return out;
}

void fuzzFail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}
