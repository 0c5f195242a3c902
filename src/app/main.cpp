#include "startup/Main.h"
#include "platform/Platform.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelt"));
    zelt::setDialogs(std::make_shared<zelt::QtDialogs>());

    zelt::platform::SingleInstance instance;
    if (!zelt::Main(instance)) {
        return 0;
    }
    // The splash, login and exam windows are not part of this build yet: the start ends after preparing the
    // folders and the state.
    QTextStream(stderr) << "zelt: the program state is prepared (examinee root C:\\WEXAM exists); "
                           "the exam windows are not available in this build yet.\n";
    return 0;
}
