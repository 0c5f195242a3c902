// Starting a plain process and taking medians: shared by the benches that time a program against plain gcc.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench
{

// Starts argv in folder with standard input and output on /dev/null and waits for it; true when it exited with 0.
inline bool spawn(const std::vector<QByteArray> &args, const QString &folder)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args) {
        argv.push_back(const_cast<char *>(a.constData()));
    }
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(where.constData()) != 0) {
            _exit(126);
        }
        std::freopen("/dev/null", "r", stdin);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace bench
