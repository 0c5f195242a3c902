// zelt-cli: command-line tools of the simulator (question-bank packing and checking, batch grading).
#include "Commands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <map>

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

void usage()
{
    QString text = QStringLiteral("usage:\n");
    for (const auto &[name, cmd] : commands()) {
        text += QStringLiteral("  zelt-cli ") + cmd.usage + QLatin1Char('\n');
    }
    err(text);
}
} // namespace

Registration::Registration(const QString &name, const QString &usageText, Handler handler)
{
    commands()[name] = Command{usageText, std::move(handler)};
}

void out(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

void err(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

} // namespace zelt::cli

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    using namespace zelt::cli;
    QStringList args = QCoreApplication::arguments().mid(1);
    // Longest command name first: "bank pack" before "bank".
    for (int words = 2; words >= 1; --words) {
        if (args.size() < words) {
            continue;
        }
        const QString name = args.mid(0, words).join(QLatin1Char(' '));
        const auto it = commands().find(name);
        if (it != commands().end()) {
            const int rc = it->second.handler(args.mid(words));
            std::fflush(stdout);
            return rc;
        }
    }
    usage();
    return Usage;
}
