#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCommandLineParser;

namespace zelt::cli
{

/// Exit statuses shared by all commands. Unreadable: grade found a candidate folder missing, not a folder, or
/// holding a file it could not read; WrongSet: grade found a folder holding hand-out files of another set.
enum Exit { Ok = 0, Failed = 1, Usage = 2, SetUnavailable = 3, Unreadable = 4, WrongSet = 5 };

using Handler = std::function<int(const QStringList &args)>;

/// Registers a command ("grade", "bank pack", ...) at program start.
struct Registration {
    Registration(const QString &name, const QString &usage, Handler handler);
};

/// Text written to standard output / standard error, as UTF-8.
void out(const QString &text);
void err(const QString &text);

/// A status line on standard error (a terminal): drawn over the last one; the next err() text clears it first, so
/// that the text starts at the beginning of its line. endStatus() ends the line and keeps it.
void status(const QString &text);
void endStatus();

/// What every command's argument parsing shares. The caller adds its options and positional arguments to parser
/// (long options only, "--name VALUE" or "--name=VALUE"; "--" ends the options), then calls parse().
class CommandLine
{
  public:
    /// command: "grade", "bank pack", ...; usage: the synopsis after "zelt-cli "; description: one paragraph for
    /// --help.
    CommandLine(QCommandLineParser &parser, QString command, QString usage, const QString &description);

    /// Parses args (the words after the command name). Returns an exit status when the command is done already:
    /// Ok after printing the help for --help/-h, Usage after a complaint about the arguments. Returns nothing when
    /// the command goes on.
    std::optional<int> parse(const QStringList &args);

    /// Prints "zelt-cli COMMAND: why", then the usage line, to standard error; returns Usage.
    int usageError(const QString &why) const;

  private:
    QCommandLineParser &m_parser;
    QString m_command;
    QString m_usage;
};

/// The bytes a command-line argument came as. Arguments reach the commands as text: UTF-8 where the bytes are
/// UTF-8, else decoded as GBK (a folder unpacked from a Windows archive); this gives back the original bytes, so
/// that such a file or folder can still be opened.
QByteArray argumentBytes(const QString &argument);

/// Writes bytes to the file path (a command-line argument), replacing a regular file. Refuses anything else that
/// exists there (a device, FIFO, socket or folder, also behind a link) without touching it. Returns why it
/// failed (English), or nothing.
std::optional<QString> writeOutputFile(const QString &path, const QByteArray &bytes);

/// A set number as typed on the command line: decimal digits only (leading zeros allowed, no sign, blanks or
/// fraction), from 1 to setCount.
std::optional<int> setNumber(const QString &text, int setCount);

} // namespace zelt::cli
