#include "startup/Main.h"
#include "BuildInfo.h"
#include "app/ExamSession.h"
#include "paper/Login.h"
#include "paper/UnpackFolder.h"
#include "platform/AppFolder.h"
#include "platform/Platform.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Program.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <optional>

namespace
{

void print(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
}

// --help and --version are answered before any window system is needed; returns the exit status then.
std::optional<int> answerInfoOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            print(stdout, QStringLiteral("Usage: zelt [OPTION]\n"
                                         "Practice simulator for the hands-on part of the national computer exam, "
                                         "level 2, C language (ZELT二级C公益版).\n"
                                         "\n"
                                         "Opens the splash and login windows; a candidate draws a paper of three "
                                         "questions, works on them in a DOS box with Turbo C while the exam bar "
                                         "counts the hour down, hands in and sees the graded results. An exam left "
                                         "without a score is saved and resumed at the next login with the keyword \"") +
                              zelt::startup::resumeKeyword() +
                              QStringLiteral("\".\n"
                                             "\n"
                                             "Options:\n"
                                             "  -h, --help     show this help and exit\n"
                                             "  -v, --version  show the version and exit\n"
                                             "\n") +
                              zelt::platform::paths::foldersHelp(QStringLiteral(ZELT_INSTALLED_DATA)));
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            print(stdout, QStringLiteral("zelt " ZELT_VERSION "\n"));
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> done = answerInfoOptions(argc, argv)) {
        return *done;
    }
    zelt::platform::ui::prepareFontLanguage();
    QApplication app(argc, argv);
    // The window system's own options are gone from the arguments now; the program takes no others.
    if (QApplication::arguments().size() > 1) {
        print(stderr, QStringLiteral("zelt: unknown argument \"") + QApplication::arguments().at(1) +
                          QStringLiteral("\"\nTry \"zelt --help\".\n"));
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("zelt"));
    QApplication::setDesktopFileName(QStringLiteral(ZELT_APP_ID));
    zelt::platform::ui::applyLook(app);
    zelt::platform::setDialogs(std::make_shared<zelt::platform::ui::QtDialogs>());

    // The exam session holds the state of this run; once the start is done it leads the candidate from window
    // to window.
    zelt::app::ExamSession session;
    // A second copy shows its message box and ends here, before any window opens.
    zelt::platform::SingleInstance instance;
    const auto tell = [](const QString &text, const QString &caption, zelt::platform::Dialogs::Icon icon) {
        zelt::platform::dialogs().message(text, caption, zelt::platform::Dialogs::Buttons::Ok, icon);
    };
    if (!zelt::startup::Main(instance, session.state(), tell)) {
        return 0;
    }
    zelt::paper::RemoveUnpackedPaper(session.state()); // left by a run that did not end
#ifdef ZELT_TEST_EDITION
    zelt::paper::useTestEdition(session.state());
#endif

    if (!session.openFirstWindow()) {
        return 0;
    }
    // Logout or shutdown: the exam is saved with its remaining time before the program goes.
    zelt::platform::ui::onSessionEnd([&session] {
        session.saveForSessionEnd();
        zelt::platform::ui::endProgram();
    });
    // The program ends when its last window closes, or at once when a window ends it.
    QApplication::setQuitOnLastWindowClosed(true);
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&session] { zelt::paper::RemoveUnpackedPaper(session.state()); });
    return app.exec();
}
