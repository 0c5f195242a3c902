// zelt-cli: command-line tools of the simulator (question-bank packing and checking, batch grading).
#include "Commands.h"

#include "BuildInfo.h"

#include "platform/AppFolder.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::cli
{

namespace
{
struct Command {
    QString usage;
    Handler handler;
};
std::map<QString, Command> &commands()
{
    static std::map<QString, Command> c;
    return c;
}

QString overview()
{
    QString text = QStringLiteral("usage:\n");
    for (const auto &[name, cmd] : commands()) {
        text += QStringLiteral("  zelt-cli ") + cmd.usage + QLatin1Char('\n');
    }
    text += QStringLiteral("\"zelt-cli COMMAND --help\" describes one command.\n");
    return text;
}

// The answer to "zelt-cli --help": the commands, the options of the tool itself, its folders and exit statuses.
QString help()
{
    QString text = QStringLiteral("Usage: zelt-cli COMMAND [OPTION]... [ARGUMENT]...\n"
                                  "Command-line tools of the ZELT二级C公益版 exam simulator: pack and check the "
                                  "question bank, grade candidate folders in batch.\n"
                                  "\n"
                                  "Commands:\n");
    // A blank line after each command: the manual page made from this text gives each its own paragraph.
    for (const auto &[name, cmd] : commands()) {
        text += QStringLiteral("  zelt-cli ") + cmd.usage + QStringLiteral("\n\n");
    }
    text += QStringLiteral("\"zelt-cli COMMAND --help\" describes the options of one command.\n"
                           "\n"
                           "Options:\n"
                           "  -h, --help     show this help and exit\n"
                           "  -v, --version  show the version and exit\n"
                           "\n"
                           "Exit status:\n"
                           "  0  success\n"
                           "  1  the command failed (a check failed, a folder could not be graded completely)\n"
                           "  2  wrong arguments\n"
                           "  3  the question set could not be opened\n"
                           "  4  a folder to grade is missing or not a folder, or holds a file that could not be "
                           "read\n"
                           "  5  a folder to grade holds hand-out files of another question set\n"
                           "\n");
    return text + platform::paths::foldersHelp(QStringLiteral(ZELT_INSTALLED_DATA));
}

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

bool isVersion(const QString &arg)
{
    return arg == QLatin1String("--version") || arg == QLatin1String("-v");
}
} // namespace

Registration::Registration(const QString &name, const QString &usageText, Handler handler)
{
    commands()[name] = Command{usageText, std::move(handler)};
}

namespace
{
bool statusShown = false;

void writeErr(const QByteArray &b)
{
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}
} // namespace

void status(const QString &text)
{
    writeErr("\r" + text.toUtf8() + "\x1b[K");
    statusShown = true;
}

void endStatus()
{
    if (statusShown) {
        writeErr("\n");
        statusShown = false;
    }
}

void out(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

void err(const QString &text)
{
    const QByteArray b = text.toUtf8();
    if (statusShown) {
        writeErr("\r\x1b[K");
        statusShown = false;
    }
    writeErr(b);
}

CommandLine::CommandLine(QCommandLineParser &parser, QString command, QString usage, const QString &description)
    : m_parser(parser), m_command(std::move(command)), m_usage(std::move(usage))
{
    // Options may follow the folders; a single dash starts short options, of which only -h exists.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
}

std::optional<int> CommandLine::parse(const QStringList &args)
{
    // The parser skips its first word as the program's name.
    if (!m_parser.parse(QStringList{QStringLiteral("zelt-cli ") + m_command} + args)) {
        return usageError(m_parser.errorText());
    }
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"))) {
        // The parser's own first line names the program only; ours names the command and its synopsis.
        QString help = m_parser.helpText();
        help = help.mid(help.indexOf(QLatin1Char('\n')) + 1);
        out(QStringLiteral("usage: zelt-cli ") + m_usage + QLatin1Char('\n') + help);
        return Ok;
    }
    return std::nullopt;
}

int CommandLine::usageError(const QString &why) const
{
    err(QStringLiteral("zelt-cli ") + m_command + QStringLiteral(": ") + why + QStringLiteral("\nusage: zelt-cli ") +
        m_usage + QStringLiteral("\n\"zelt-cli ") + m_command + QStringLiteral(" --help\" describes the options.\n"));
    return Usage;
}

namespace
{
std::map<QString, QByteArray> &undecodedArguments()
{
    static std::map<QString, QByteArray> arguments;
    return arguments;
}

// An argument as text: its UTF-8, or else its GBK decoding (whose bytes are kept for argumentBytes()).
QString argumentText(const QByteArray &bytes)
{
    const QString utf8 = QString::fromUtf8(bytes);
    if (utf8.toUtf8() == bytes) {
        return utf8;
    }
    const QString text = platform::gbk::decode(bytes);
    undecodedArguments().emplace(text, bytes);
    return text;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

// The exit status of a command whose status was rc: what could not be written to standard output (a full disk,
// /dev/full) fails the command.
int finished(int rc)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    const int flushError = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (flushed && closed) {
        return rc;
    }
    const int error = flushed ? errno : flushError;
    err(QStringLiteral("zelt-cli: cannot write standard output: ") +
        (error != 0 ? errnoText(error) : QStringLiteral("write error")) + QLatin1Char('\n'));
    return Failed;
}

QByteArray argumentBytes(const QString &argument)
{
    const auto it = undecodedArguments().find(argument);
    return it != undecodedArguments().end() ? it->second : QFile::encodeName(argument);
}

std::optional<QString> writeOutputFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = argumentBytes(path);
    const QString notRegular = QStringLiteral("not a regular file; it was left as it is");
    struct stat st {
    };
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return notRegular;
    }
    // Opened without waiting and without becoming a terminal's controlling process, in case something else took
    // the name meanwhile; truncated only once it is known to be a regular file.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errnoText(errno);
    }
    const auto fail = [fd](const QString &why) {
        ::close(fd);
        return std::optional<QString>(why);
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return fail(notRegular);
    }
    if (::ftruncate(fd, 0) != 0) {
        return fail(errnoText(errno));
    }
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return fail(n < 0 ? errnoText(errno) : QStringLiteral("nothing written"));
        }
        data += n;
        left -= n;
    }
    if (::close(fd) != 0) {
        return errnoText(errno);
    }
    return std::nullopt;
}

std::optional<int> setNumber(const QString &text, int setCount)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    qsizetype first = 0;
    while (first < text.size() - 1 && text[first] == QLatin1Char('0')) {
        ++first;
    }
    const QString digits = text.mid(first);
    if (digits.size() > 2) {
        return std::nullopt;
    }
    const int n = digits.toInt();
    if (n < 1 || n > setCount) {
        return std::nullopt;
    }
    return n;
}

} // namespace zelt::cli

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Nobody can answer a box here: each is answered at once with its first button, as a batch run expects.
    zelt::platform::setDialogs(std::make_shared<zelt::platform::NonInteractiveDialogs>(
        zelt::platform::NonInteractiveDialogs::Answering::FirstButton));
    using namespace zelt::cli;
    // Taken as bytes: a name that is not UTF-8 is shown decoded as GBK and still opens (argumentBytes()).
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(argumentText(QByteArray(argv[i])));
    }
    if (args.size() == 1 && isHelp(args[0])) {
        out(help());
        return finished(Ok);
    }
    if (args.size() == 1 && isVersion(args[0])) {
        out(QStringLiteral("zelt-cli " ZELT_VERSION "\n"));
        return finished(Ok);
    }
    // Longest command name first: "bank pack" before "bank".
    for (int words = 2; words >= 1; --words) {
        if (args.size() < words) {
            continue;
        }
        const QString name = args.mid(0, words).join(QLatin1Char(' '));
        const auto it = commands().find(name);
        if (it != commands().end()) {
            return finished(it->second.handler(args.mid(words)));
        }
    }
    err(overview());
    return Usage;
}
