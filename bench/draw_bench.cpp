// One paper draw as the notice window runs it (fixed draw of one set, instant waits), timed in wall time.
//
// usage: zelt-bench-draw BANK_FOLDER SET [RUNS]
// Draws set SET from the archives in BANK_FOLDER into a fresh temporary application folder and drive root, RUNS
// times (default 1), and prints the wall time of each draw in milliseconds on one line each.
#include "paper/BankSettings.h"
#include "paper/PaperDraw.h"
#include "platform/AppLayout.h"
#include "platform/Dialogs.h"
#include "platform/ExamFolders.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: zelt-bench-draw BANK_FOLDER SET [RUNS]\n", stderr);
        return 2;
    }
    const int set = args[2].toInt();
    const int runs = args.size() > 3 ? args[3].toInt() : 1;
    QTemporaryDir work;
    const QString appDir = work.path() + QStringLiteral("/app");
    const QString resource = appDir + QLatin1Char('/') + zelt::platform::layout::resourceName();
    QDir().mkpath(resource);
    const QString name = zelt::paper::bank::archiveName(set);
    if (!QFile::copy(args[1] + QLatin1Char('/') + name, resource + QLatin1Char('/') + name)) {
        std::fputs("cannot copy the set's archive\n", stderr);
        return 1;
    }
    qputenv("ZELT_APP_DIR", QFile::encodeName(appDir));
    qputenv("ZELT_DRIVES", QFile::encodeName(work.path() + QStringLiteral("/drives")));
    zelt::platform::setWaitFunction([](int) {});
    auto dialogs = std::make_shared<zelt::platform::ScriptedDialogs>();
    zelt::platform::setDialogs(dialogs);

    zelt::startup::ExamState g;
    g.ResFolder = zelt::platform::paths::join(appDir, zelt::platform::layout::resourceName());
    g.ResTempFolder =
        zelt::platform::paths::join(g.ResFolder, zelt::platform::layout::unpackName()) + QLatin1Char('\\');
    zelt::startup::CreateFolder(zelt::platform::fixed::wexam());

    QTextStream out(stdout);
    for (int i = 0; i < runs; ++i) {
        dialogs->queueInput(QString::number(set));
        QElapsedTimer timer;
        timer.start();
        const zelt::paper::DrawOutcome outcome = zelt::paper::drawPaper(g, zelt::paper::DrawMode::Fixed);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (outcome.kind != zelt::paper::DrawOutcome::Opened) {
            std::fprintf(stderr, "the draw did not open the paper: %s\n", qPrintable(outcome.description));
            return 1;
        }
        out << QString::number(ms, 'f', 3) << '\n';
    }
    return 0;
}
