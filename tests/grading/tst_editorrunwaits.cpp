#include "Programs.h"
#include "TestEnv.h"

#include "grading/EditorRun.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace zelt;
using desk::editor::RunOutcome;

namespace
{

// Prints the monotonic clock (shared with the sandbox: no time namespace) in microseconds as its last step.
const char *const stampSource = "#include <stdio.h>\r\n#include <time.h>\r\n"
                                "int main(void)\r\n{\r\n    struct timespec t;\r\n"
                                "    clock_gettime(CLOCK_MONOTONIC, &t);\r\n"
                                "    printf(\"%ld %ld\", (long)t.tv_sec, (long)(t.tv_nsec / 1000));\r\n"
                                "    return 0;\r\n}\r\n";

qint64 nowMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace

// F9 in the editor: the outcome reaches the window as soon as the program has ended.
class TestEditorRunWaits : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { SKIP_UNLESS_PROGRAMS_RUN(); }

    // From the program's last step to the service's finished signal: the median of several runs stays far below the
    // 100 ms that waits of fixed steps after the end added. The service is free again when the outcome arrives.
    void outcomeAsSoonAsTheProgramEnds()
    {
        TestEnv env;
        const QString folder = env.root() + QStringLiteral("/exam");
        QVERIFY(QDir().mkpath(folder));
        TestEnv::writeFile(folder + QStringLiteral("/STAMP.C"), QByteArray(stampSource));
        grading::editor::EditorRun service(folder, {});
        std::vector<qint64> after;
        qint64 arrived = 0;
        bool freeAtArrival = false;
        desk::editor::RunOutcome outcome;
        connect(&service, &desk::editor::CodeService::finished, this, [&](const desk::editor::RunOutcome &o) {
            arrived = nowMicroseconds();
            freeAtArrival = !service.busy();
            outcome = o;
        });
        for (int i = 0; i < 7; ++i) {
            arrived = 0;
            QSignalSpy finished(&service, &desk::editor::CodeService::finished);
            QVERIFY(service.start({QStringLiteral("STAMP.C"), QString()}));
            QVERIFY(finished.wait(30000));
            QCOMPARE(outcome.stage, desk::editor::RunOutcome::Stage::Ran);
            QVERIFY(freeAtArrival);
            const QStringList parts = outcome.standardOutput.split(QLatin1Char(' '));
            QCOMPARE(parts.size(), 2);
            after.push_back(arrived - (parts[0].toLongLong() * 1000000 + parts[1].toLongLong()));
        }
        std::sort(after.begin(), after.end());
        const qint64 median = after[after.size() / 2];
        QVERIFY2(median < 100000, qPrintable(QStringLiteral("median %1 µs from the end to the outcome").arg(median)));
    }
};

QTEST_MAIN(TestEditorRunWaits)
#include "tst_editorrunwaits.moc"
