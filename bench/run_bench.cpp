// One compile-and-run of a C program as the rerun and the practice round do it (grading::runner::compileAndRun:
// compiled as C89 in the sandbox, run in the sandbox in a fresh folder with copies of the input files), against plain
// gcc with the same language options and the binary run in a fresh folder with the same files, one after the other, in
// one run.
//
// usage: zelt-bench-run [--runs N] SOURCE [INPUT...]
// Runs both RUNS times in turn (default 9), after one compile-and-run that is not counted (it builds the objects
// every program is linked with, once per process), and prints the median wall and processor time (this process and
// all it waited for) in milliseconds of each and the ratio of the medians; exits 1 when a run did not end by itself.
#include "BenchProcess.h"
#include "grading/ProgramRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// Processor time of this process and of every child it waited for, in milliseconds.
double cpuMs()
{
    double ms = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        ms += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
              static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    }
    return ms;
}

struct Times {
    double wall = 0;
    double cpu = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 9;
    if (args.size() >= 2 && args[0] == QLatin1String("--runs")) {
        runs = qMax(1, args[1].toInt());
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: zelt-bench-run [--runs N] SOURCE [INPUT...]\n");
        return 2;
    }
    const QString source = QFileInfo(args[0]).absoluteFilePath();
    QStringList inputs;
    for (const QString &input : args.mid(1)) {
        inputs.append(QFileInfo(input).absoluteFilePath());
    }

    const auto plain = [&]() -> bool {
        QTemporaryDir dir;
        for (const QString &input : std::as_const(inputs)) {
            QFile::copy(input, dir.filePath(QFileInfo(input).fileName()));
        }
        return bench::spawn({"gcc", "-x", "c", "-std=gnu89", "-pedantic", "-O0", "-pipe", "-o", "program",
                             QFile::encodeName(source), "-lm"},
                            dir.path()) &&
               bench::spawn({"./program"}, dir.path());
    };
    const auto zelt = [&]() -> bool { return zelt::grading::runner::compileAndRun(source, inputs).ranToEnd(); };
    const auto timed = [](const auto &work, std::vector<Times> &into) -> bool {
        QElapsedTimer wall;
        const double cpu = cpuMs();
        wall.start();
        const bool ok = work();
        into.push_back({static_cast<double>(wall.nsecsElapsed()) / 1e6, cpuMs() - cpu});
        return ok;
    };

    std::vector<Times> first, plainTimes, zeltTimes;
    if (!timed(zelt, first)) {
        std::fprintf(stderr, "the program did not compile and run to its end in the sandbox\n");
        return 1;
    }
    for (int i = 0; i < runs; ++i) {
        if (!timed(plain, plainTimes) || !timed(zelt, zeltTimes)) {
            std::fprintf(stderr, "a run did not end by itself\n");
            return 1;
        }
    }
    const auto medianOf = [](const std::vector<Times> &t, double Times::*field) {
        std::vector<double> v;
        for (const Times &x : t) {
            v.push_back(x.*field);
        }
        return bench::median(v);
    };
    const double pw = medianOf(plainTimes, &Times::wall), pc = medianOf(plainTimes, &Times::cpu);
    const double zw = medianOf(zeltTimes, &Times::wall), zc = medianOf(zeltTimes, &Times::cpu);
    std::printf("one compile-and-run, median of %d (ms):  wall  cpu\n", runs);
    std::printf("  plain gcc + run:                      %5.0f %5.0f\n", pw, pc);
    std::printf("  compileAndRun in the sandbox:         %5.0f %5.0f\n", zw, zc);
    std::printf("  first compileAndRun of the process:   %5.0f %5.0f\n", first[0].wall, first[0].cpu);
    std::printf("  ratio (wall):                         %.2fx (target <= 1.5: %s)\n", zw / pw,
                zw / pw <= 1.5 ? "ok" : "OVER");
    return 0;
}
