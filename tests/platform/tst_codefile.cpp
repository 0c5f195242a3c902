/*
 * Checks how exam code files are read and written through platform::readCodeFile, writeCodeFile,
 * diskStamp and changedOnDisk, mostly by comparing the raw bytes on disk. Before each test, init
 * builds a fresh TestEnv with an "exam" folder under its root, and cleanup destroys it afterwards,
 * so no file carries over between tests. Tests plant bytes with TestEnv::writeFile, read or save
 * through the platform functions, and then inspect the SaveResult and the file itself.
 * folderEntries also shows that a save or a refused save leaves nothing beside the target file.
 */
#include "TestEnv.h"

#include "platform/CodeFile.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace zelt;
using platform::SaveResult;

namespace
{

// Lists every entry, hidden and system ones included but not "." and "..", sorted by name. Any
// temporary file left by a save therefore shows up, and the list compares in a fixed order.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestCodeFile : public QObject
{
    Q_OBJECT

  private:
    // Owned per test function: created in init and dropped in cleanup.
    std::unique_ptr<TestEnv> env;
    QString folder;

    // Joins with '/', so the result is a host path inside the exam folder, not a Windows path.
    QString file(const QString &name) const { return folder + QLatin1Char('/') + name; }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Every file a test touches lives in this folder below the environment's root.
        folder = env->root() + QStringLiteral("/exam");
        QVERIFY(QDir().mkpath(folder));
    }
    void cleanup() { env.reset(); }

    // A file read and written back with one line changed keeps its encoding and its line ends, byte for byte.
    void editKeepsEncodingAndLineEnds_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("finalEnd");
        QTest::newRow("CR LF") << QByteArray("\r\n") << true;
        QTest::newRow("LF") << QByteArray("\n") << true;
        // Without a final line end, the check shows that writeCodeFile adds none when the text
        // does not end in '\n'.
        QTest::newRow("CR LF, last line open") << QByteArray("\r\n") << false;
    }
    void editKeepsEncodingAndLineEnds()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, finalEnd);
        const QStringList lines = {QStringLiteral("/* 求长整数n各位数字之和 */"), QStringLiteral("int fun(long n)"),
                                   QStringLiteral("{"), QStringLiteral("    return ___1___;"), QStringLiteral("}")};
        // Builds the expected bytes: GBK-encode the lines joined by '\n', replace every '\n' with
        // lineEnd, and append one more lineEnd when finalEnd is set. For example, with CR LF, "{"
        // and "}" become "{\r\n}\r\n".
        const auto bytesOf = [&](const QStringList &l) {
            QByteArray b = platform::gbk::encode(l.join(QLatin1Char('\n')));
            b.replace("\n", lineEnd);
            return finalEnd ? b + lineEnd : b;
        };
        TestEnv::writeFile(file(QStringLiteral("BLANK1.C")), bytesOf(lines));

        const platform::CodeText code = platform::readCodeFile(file(QStringLiteral("BLANK1.C")));
        // crlf is true only for the CR LF rows; the LF row must read as false.
        QCOMPARE(code.crlf, lineEnd == "\r\n");
        // The read text always uses bare '\n', whatever the file's line ends.
        QVERIFY(!code.text.contains(QLatin1Char('\r')));
        // With a final line end, split leaves a trailing empty string, so only the first
        // lines.size() parts are compared.
        QCOMPARE(code.text.split(QLatin1Char('\n')).mid(0, lines.size()), lines);

        QStringList edited = lines;
        edited[3] = QStringLiteral("    return n % 10; /* 个位 */");
        QString text = edited.join(QLatin1Char('\n'));
        if (finalEnd) {
            text += QLatin1Char('\n');
        }
        // The text holds '\n' only; passing code.crlf turns it back into CR LF where the file had
        // them.
        const SaveResult saved = platform::writeCodeFile(file(QStringLiteral("BLANK1.C")), text, code.crlf);
        QVERIFY2(saved.saved(), qPrintable(saved.message()));
        QCOMPARE(TestEnv::readFile(file(QStringLiteral("BLANK1.C"))), bytesOf(edited));
        // The returned stamp matches a fresh diskStamp of the saved file, so a later changedOnDisk
        // check against it starts from the file just written.
        QCOMPARE(saved.stamp, platform::diskStamp(file(QStringLiteral("BLANK1.C"))));
        // Nothing else is left in the folder (no temporary file).
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("BLANK1.C")});
    }

    // A character without a GBK form stops the save: its line and column are named and the old file stays.
    void characterWithoutGbkFormIsRefused_data()
    {
        QTest::addColumn<QString>("character");
        // A surrogate pair: r.character must hold both UTF-16 units, not half of one.
        QTest::newRow("emoji (two UTF-16 units)") << QStringLiteral("😀");
        QTest::newRow("Thai") << QStringLiteral("ก");
        // U+FFFD, the character a read puts in place of undecodable bytes, has no GBK form either.
        QTest::newRow("replacement character of an undecodable byte") << QString(QChar::ReplacementCharacter);
    }
    void characterWithoutGbkFormIsRefused()
    {
        QFETCH(QString, character);
        // The old file uses CR LF. It must survive byte for byte when the save is refused.
        const QByteArray before = platform::gbk::encode(QStringLiteral("/* 注释 */\r\nint a;\r\n"));
        TestEnv::writeFile(file(QStringLiteral("MODI1.C")), before);
        const QString text = QStringLiteral("/* 注释 */\nint a;\n/* 中") + character + QStringLiteral(" */ int b;\n");
        const SaveResult r = platform::writeCodeFile(file(QStringLiteral("MODI1.C")), text, true);
        QCOMPARE(r.outcome, SaveResult::Outcome::NotEncodable);
        QCOMPARE(r.line, 3);
        QCOMPARE(r.column, 5);
        QCOMPARE(r.character, character);
        // The message names the line in Chinese, as "第3行".
        QVERIFY(r.message().contains(QStringLiteral("第3行")));
        QCOMPARE(TestEnv::readFile(file(QStringLiteral("MODI1.C"))), before);
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("MODI1.C")});
    }

    // Bytes that are not GBK read as U+FFFD, so writing the text back unchanged is refused instead of replacing
    // the bytes with something else.
    void undecodableBytesAreNotWrittenBack()
    {
        // The lone 0x81 before the quote sits on the second line and is not a GBK character, so
        // the read yields U+FFFD there.
        const QByteArray bytes = QByteArray("int a;\r\nchar c = '") + char(0x81) + QByteArray("';\r\n");
        TestEnv::writeFile(file(QStringLiteral("PROG1.C")), bytes);
        const platform::CodeText code = platform::readCodeFile(file(QStringLiteral("PROG1.C")));
        QVERIFY(code.text.contains(QChar::ReplacementCharacter));
        const SaveResult r = platform::writeCodeFile(file(QStringLiteral("PROG1.C")), code.text, code.crlf);
        QCOMPARE(r.outcome, SaveResult::Outcome::NotEncodable);
        QCOMPARE(r.line, 2);
        QCOMPARE(TestEnv::readFile(file(QStringLiteral("PROG1.C"))), bytes);
    }

    // Saving replaces a link in the examinee folder by the file; the file the link led to is not touched.
    void saveReplacesLinkInsteadOfWritingThroughIt()
    {
        const QString outside = env->root() + QStringLiteral("/outside.txt");
        TestEnv::writeFile(outside, "keep me\n");
        // Makes PROG1.C a symbolic link to a file outside the exam folder.
        QVERIFY(QFile::link(outside, file(QStringLiteral("PROG1.C"))));
        // With crlf true, "int x;\n" is expected on disk as "int x;\r\n".
        const SaveResult r = platform::writeCodeFile(file(QStringLiteral("PROG1.C")), QStringLiteral("int x;\n"), true);
        QVERIFY2(r.saved(), qPrintable(r.message()));
        QCOMPARE(TestEnv::readFile(outside), QByteArray("keep me\n"));
        // After the save, PROG1.C is a regular file in place of the link.
        QVERIFY(!QFileInfo(file(QStringLiteral("PROG1.C"))).isSymLink());
        QCOMPARE(TestEnv::readFile(file(QStringLiteral("PROG1.C"))), QByteArray("int x;\r\n"));
    }

    void saveKeepsPermissions()
    {
        TestEnv::writeFile(file(QStringLiteral("PROG1.C")), "int x;\n");
        // Owner read and write, group read, nothing for others; the save must keep exactly this.
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(file(QStringLiteral("PROG1.C")), mode));
        // Passing crlf false keeps "\n" line ends. Only the permissions are checked here.
        QVERIFY(platform::writeCodeFile(file(QStringLiteral("PROG1.C")), QStringLiteral("int y;\n"), false).saved());
        // Owner, group and others (the "user" bits repeat the owner's for the running user).
        QCOMPARE(QFile::permissions(file(QStringLiteral("PROG1.C"))) & QFileDevice::Permissions(0x7077), mode);
    }

    // A save into a folder that is gone fails with the reason, and writes nothing anywhere.
    void saveIntoMissingFolderFails()
    {
        // The "gone" folder never exists. The save must not create it.
        const SaveResult r =
            platform::writeCodeFile(folder + QStringLiteral("/gone/PROG1.C"), QStringLiteral("int x;\n"), true);
        QCOMPARE(r.outcome, SaveResult::Outcome::WriteFailed);
        // failure carries the reason text for the failed write.
        QVERIFY(!r.failure.isEmpty());
        QVERIFY(r.message().startsWith(QStringLiteral("文件未能保存")));
        // The folder stays empty, so neither the "gone" folder nor any temporary file was made.
        QCOMPARE(folderEntries(folder), QStringList());
    }

    // Another program's change is noticed by size, time or bytes alone; an untouched file is not reported.
    void changeOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("untouched") << "none" << false;
        QTest::newRow("same size, same time, other bytes") << "bytes" << true;
        QTest::newRow("only the time") << "time" << true;
        QTest::newRow("longer") << "append" << true;
        QTest::newRow("removed") << "remove" << true;
    }
    void changeOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        const QString path = file(QStringLiteral("MODI1.C"));
        TestEnv::writeFile(path, "int a;\r\n");
        const platform::CodeText code = platform::readCodeFile(path);
        // Taken after the read, so the "bytes" row can put the same time back.
        const QDateTime time = QFileInfo(path).lastModified();
        if (change == QLatin1String("bytes")) {
            // Same length as "int a;\r\n". Resetting the old modification time below leaves only
            // the content to show the change.
            TestEnv::writeFile(path, "int b;\r\n");
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
        } else if (change == QLatin1String("time")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The content is untouched; only the modification time moves back by 60 seconds.
            QVERIFY(f.setFileTime(time.addSecs(-60), QFileDevice::FileModificationTime));
        } else if (change == QLatin1String("append")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            // The file grows. f closes when the block ends, before the check runs.
            f.write("int c;\r\n");
        } else if (change == QLatin1String("remove")) {
            // A file that is gone counts as changed.
            QVERIFY(QFile::remove(path));
        }
        QCOMPARE(platform::changedOnDisk(path, code.stamp), changed);
    }

    void missingFileReadFails()
    {
        bool failed = false;
        // readCodeFile reports a missing file by throwing ReadFailure. failed stays false if
        // nothing is thrown or the problem is not Missing.
        try {
            platform::readCodeFile(file(QStringLiteral("NONE.C")));
        } catch (const platform::ReadFailure &f) {
            failed = f.problem() == platform::ReadProblem::Missing;
        }
        QVERIFY(failed);
        // diskStamp does not throw for a missing file; it returns a stamp whose exists is false.
        QVERIFY(!platform::diskStamp(file(QStringLiteral("NONE.C"))).exists);
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestCodeFile)
#include "tst_codefile.moc"
