// F9 in the code editor as a candidate presses it: from the key to the program's output shown in the window (the real
// editor window with the service the exam gives it: compiled as C89 and run in the sandbox, the files it wrote copied
// back), against plain gcc with the same language options and the binary run in the same folder (and against the
// same with the editor's further compiler options too), one after the other, in one run. Runs headless (offscreen)
// unless QT_QPA_PLATFORM says otherwise.
//
// usage: zelt-bench-editor [--runs N] SOURCE [INPUT...]
// SOURCE and the INPUT files are copied into a fresh examinee folder. After one F9 that is not counted (it builds the
// objects every program is linked with, once per process), presses F9 and runs the plain loop RUNS times in turn
// (default 9) and prints the median wall time of each in milliseconds and the ratio; exits 1 when a run did not end
// by itself.
#include "BenchProcess.h"
#include "desk/widgets/FrmEditor.h"
#include "grading/EditorRun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 9;
    if (args.size() >= 2 && args[0] == QLatin1String("--runs")) {
        runs = qMax(1, args[1].toInt());
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: zelt-bench-editor [--runs N] SOURCE [INPUT...]\n");
        return 2;
    }
    QTemporaryDir examinee;
    const QString name = QFileInfo(args[0]).fileName();
    for (const QString &file : std::as_const(args)) {
        QFile::copy(file, examinee.filePath(QFileInfo(file).fileName()));
    }

    zelt::grading::editor::EditorRun service(examinee.path(), {});
    zelt::desk::ui::FrmEditor window(examinee.path(), {name}, service);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the editor window did not become active\n");
        return 1;
    }

    // F9, then the event loop until the outcome is on screen; the time from the key to the output painted.
    bool ranToEnd = false;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&window, &zelt::desk::ui::FrmEditor::ran, &window,
                     [&](const zelt::desk::editor::RunOutcome &outcome) {
                         window.txtOutput->viewport()->repaint();
                         ranToEnd = outcome.stage == zelt::desk::editor::RunOutcome::Stage::Ran;
                         loop.quit();
                     });
    const auto pressF9 = [&]() -> double {
        ranToEnd = false;
        clock.start();
        QTest::keyClick(&window, Qt::Key_F9);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    };
    // Plain gcc as the rerun bench runs it, or with the editor's own further options as well (debugging
    // information for the linker's line numbers, more warnings).
    const auto plain = [&](bool editorOptions) -> double {
        std::vector<QByteArray> gcc{"gcc", "-x", "c", "-std=gnu89", "-pedantic", "-O0", "-pipe"};
        if (editorOptions) {
            for (const QString &option : zelt::grading::editor::editorSettings().compileOptions) {
                gcc.push_back(option.toUtf8());
            }
        }
        gcc.insert(gcc.end(), {"-o", ".plain", QFile::encodeName(name), "-lm"});
        QElapsedTimer wall;
        wall.start();
        const bool ok = bench::spawn(gcc, examinee.path()) && bench::spawn({"./.plain"}, examinee.path());
        QFile::remove(examinee.filePath(QStringLiteral(".plain")));
        return ok ? static_cast<double>(wall.nsecsElapsed()) / 1e6 : -1;
    };

    const double first = pressF9();
    if (!ranToEnd) {
        std::fprintf(stderr, "F9 did not compile and run the program to its end: %s\n",
                     qPrintable(window.txtOutput->toPlainText()));
        return 1;
    }
    std::vector<double> f9, loopTimes, sameOptions;
    for (int i = 0; i < runs; ++i) {
        const double p = plain(false);
        const double e = pressF9();
        const double o = plain(true);
        if (p < 0 || o < 0 || !ranToEnd) {
            std::fprintf(stderr, "a run did not end by itself\n");
            return 1;
        }
        loopTimes.push_back(p);
        f9.push_back(e);
        sameOptions.push_back(o);
    }
    const double pm = bench::median(loopTimes), em = bench::median(f9), om = bench::median(sameOptions);
    std::printf("F9 in the editor, median of %d (ms):\n", runs);
    std::printf("  plain gcc + run, editor's options: %5.0f (F9 / this: %.2fx)\n", om, em / om);
    std::printf("  plain gcc + run:               %5.0f\n", pm);
    std::printf("  F9 to the output shown:        %5.0f\n", em);
    std::printf("  first F9 of the process:       %5.0f\n", first);
    std::printf("  ratio:                         %.2fx (target <= 1.5: %s)\n", em / pm,
                em / pm <= 1.5 ? "ok" : "OVER");
    return 0;
}
