/*
 * Checks that, while a TestEnv exists, TestEnv::host turns the Windows path C:\WEXAM into a host
 * path beginning with that environment's drives().
 */
#include "TestEnv.h"
#include <QtTest>
class Smoke : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void env() { TestEnv e; QVERIFY(TestEnv::host(QStringLiteral("C:\\WEXAM")).startsWith(e.drives())); }
};
QTEST_GUILESS_MAIN(Smoke)
#include "tst_smoke.moc"
