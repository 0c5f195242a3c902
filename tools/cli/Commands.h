#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zelt::cli
{

/// Exit statuses shared by all commands.
enum Exit { Ok = 0, Failed = 1, Usage = 2, SetUnavailable = 3 };

using Handler = std::function<int(const QStringList &args)>;

/// Registers a command ("grade", "bank pack", ...) at program start; see ZELT_CLI_COMMAND.
struct Registration {
    Registration(const QString &name, const QString &usage, Handler handler);
};

/// Text written to standard output / standard error, as UTF-8.
void out(const QString &text);
void err(const QString &text);

} // namespace zelt::cli
