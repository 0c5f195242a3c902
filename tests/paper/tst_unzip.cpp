/*
 * Runs UnzipArchive end to end against real archives made by the bank packer and checks what lands
 * on disk under a fresh TestEnv tree. init builds the environment and three paths: the source
 * tree, the archive under the app's Resource folder, and the default target. Each test packs or
 * hand-writes an archive, often patches its bytes, then calls the unzip helper, which keeps the
 * whole result in last and the failure text in lastDescription. Assertions then compare the host
 * file tree, file bytes, the dialogs env reports as shown, and the result's messages and counters.
 * Dialog answers must be queued on env before the extraction that asks for them.
 */
#include "Checks.h"
#include "TestEnv.h"

#include "paper/BankPacker.h"
#include "paper/BankSettings.h"
#include "paper/VBUnzBas.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace zelt;
using namespace zelt::paper::VBUnzBas;
using zelt::paper::bank::ZipItem;

namespace
{

// Every file and link below folder, as sorted "/"-separated relative paths.
QStringList treeOf(const QString &folder)
{
    // Only files are listed, never folders themselves, so an empty folder adds nothing here; tests
    // that care about empty folders use everythingIn instead.
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        out.append(QDir(folder).relativeFilePath(it.next()));
    }
    // Sorting makes comparisons against literal lists independent of iteration order.
    // QStringList::sort is case-sensitive by default, so "Resource/..." sorts before "bin.dat",
    // and the non-ASCII "题目/..." sorts after "prog/...".
    out.sort();
    return out;
}

// Every file, folder and link below folder, as sorted relative paths (folders end in "/").
QStringList everythingIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        // Only a real directory gets the trailing "/", so a link to a folder is listed like a
        // file. An extracted folder entry such as "kept/" is therefore distinct from a file named
        // "kept".
        out.append(QDir(folder).relativeFilePath(path) +
                   (fi.isDir() && !fi.isSymLink() ? QStringLiteral("/") : QString()));
    }
    out.sort();
    return out;
}

// Overwrites every 32-bit little-endian field at offset within each record that starts with signature.
void patchRecords(QByteArray &zip, const QByteArray &signature, qsizetype offset, quint32 value)
{
    // Each search resumes four bytes on, past the signature just found, so each match is visited
    // once. Bytes are written low byte first: 1000 (0x3E8) becomes E8 03 00 00.
    for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
        for (int i = 0; i < 4; ++i) {
            zip[at + offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
    }
}

// An unreadable or missing file yields an empty array, so comparing a missing file against empty
// content would pass.
QByteArray readHost(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a plain file item whose optional last member is left empty.
ZipItem file(const QByteArray &name, const QByteArray &content)
{
    return ZipItem{name, content, ZipItem::Kind::File, std::nullopt};
}

// Sets the UTF-8 name flag (bit 11) on every local and central header of an archive.
void setUtf8Flag(const QString &zip)
{
    QFile f(zip);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    // The general-purpose flag is a little-endian 16-bit field, so bit 11 (0x0800) is 0x08 in its
    // second byte. In ZIP headers this flag sits 6 bytes into a local header and 8 bytes into a
    // central header, hence the two loops.
    const auto flagAt = [&b](qsizetype at) { b[at + 1] = static_cast<char>(b[at + 1] | 0x08); };
    for (qsizetype at = b.indexOf("PK\x03\x04"); at >= 0; at = b.indexOf("PK\x03\x04", at + 4)) {
        flagAt(at + 6);
    }
    for (qsizetype at = b.indexOf("PK\x01\x02"); at >= 0; at = b.indexOf("PK\x01\x02", at + 4)) {
        flagAt(at + 8);
    }
    // Only flag bits change and the size stays the same, so writing over the file from the start
    // replaces it without truncating.
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(b), b.size());
}

// Sets ZELT_BANK_PASSWORD for one scope and puts back the previous value when the scope ends. An
// empty value unsets the variable, so a variable that was absent before is removed again on exit.
class PasswordOverride
{
  public:
    explicit PasswordOverride(const QByteArray &pw) : m_old(qgetenv("ZELT_BANK_PASSWORD")) { set(pw); }
    ~PasswordOverride() { set(m_old); }
    static void set(const QByteArray &pw)
    {
        if (pw.isEmpty()) {
            qunsetenv("ZELT_BANK_PASSWORD");
        } else {
            qputenv("ZELT_BANK_PASSWORD", pw);
        }
    }

  private:
    // Value read before the override; it is empty both when the variable was absent and when it
    // was set to an empty string.
    QByteArray m_old;
};

} // namespace

class UnzipTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // src is the tree that packBank packs, zip is the archive path under the app's Resource
    // folder, and target is the default extraction folder. init sets all three afresh for every
    // test row.
    QString src, zip, target;
    QString lastDescription;
    // Result of the most recent extraction. Tests read its skipped and extracted counters and its
    // UnzMessages text.
    UnzResult last;

    // Runs one extraction: "ok", or the name of the fault it failed with (its description in lastDescription, the
    // whole result in last).
    QString unzip(const UnzSettings &settings)
    {
        // The fault is mapped to its name so that QCOMPARE failures print readable text.
        // lastDescription is cleared first so that a success never shows a description left over
        // from an earlier call.
        last = UnzipArchive(settings);
        lastDescription.clear();
        if (!last.failure) {
            return QStringLiteral("ok");
        }
        lastDescription = last.failure->description();
        switch (last.failure->fault()) {
        case UnzFault::NoArchive:
            return QStringLiteral("NoArchive");
        case UnzFault::NotAnArchive:
            return QStringLiteral("NotAnArchive");
        case UnzFault::WrongPassword:
            return QStringLiteral("WrongPassword");
        case UnzFault::Damaged:
            return QStringLiteral("Damaged");
        case UnzFault::Refused:
            return QStringLiteral("Refused");
        case UnzFault::OverLimit:
            return QStringLiteral("OverLimit");
        }
        // Reached only for a fault value outside the listed cases.
        return QStringLiteral("?");
    }

    // A small set tree with Chinese names and contents, nested folders and a binary file.
    void writeSource()
    {
        // The ini text contains a backslash and non-ASCII text; packedTreeUnpacksWithStructure
        // later checks that it decodes from GBK back to this exact string.
        TestEnv::writeFile(src + QStringLiteral("/Resource/download.ini"), "[blank]\ntm=题目\\说明.txt/\n");
        TestEnv::writeFile(src + QStringLiteral("/题目/说明.txt"), "第一题：求和。\n");
        TestEnv::writeFile(src + QStringLiteral("/prog/deep/IN.DAT"), "1 2 3\n");
        // Three bytes including a zero and high bytes. They are compared byte for byte to show
        // that binary content passes through unconverted.
        TestEnv::writeFile(src + QStringLiteral("/bin.dat"), QByteArray("\x00\xff\xfe", 3));
    }

  private Q_SLOTS:
    // Qt calls init before every test function and every data row, so each row gets a new
    // environment and an empty target.
    void init()
    {
        env = std::make_unique<TestEnv>();
        src = env->root() + QStringLiteral("/src");
        zip = env->appDir() + QStringLiteral("/Resource/TC001.zip");
        target = env->appDir() + QStringLiteral("/Resource/TEMP");
    }
    void cleanup() { env.reset(); }

    // The same extraction is given two ways of naming the target. One is a host path with an APP
    // placeholder. The other is a Windows path that the environment maps under drives()/drive_c.
    // The target settings end in a separator, and the host paths do not.
    void packedTreeUnpacksWithStructure_data()
    {
        QTest::addColumn<QString>("targetDir");
        QTest::addColumn<QString>("hostTarget");
        QTest::newRow("host path") << QStringLiteral("APP/Resource/TEMP/") << QStringLiteral("APP/Resource/TEMP");
        QTest::newRow("windows path") << QStringLiteral("C:\\Unpack\\Here\\")
                                      << QStringLiteral("DRIVES/drive_c/Unpack/Here");
    }
    void packedTreeUnpacksWithStructure()
    {
        QFETCH(QString, targetDir);
        QFETCH(QString, hostTarget);
        // The placeholders are replaced here because the environment's folders exist only after
        // init.
        targetDir.replace(QStringLiteral("APP"), env->appDir());
        hostTarget.replace(QStringLiteral("APP"), env->appDir()).replace(QStringLiteral("DRIVES"), env->drives());
        writeSource();
        VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));

        // settingsForDraw supplies the settings the tests start from; individual tests change
        // single fields afterwards.
        UnzSettings s = settingsForDraw(zip, targetDir);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        // Four source files plus Resource/ZELT_FREE.log, which packBank adds, give five entries.
        // The list is in treeOf's sorted order.
        QCOMPARE(treeOf(hostTarget),
                 (QStringList{QStringLiteral("Resource/ZELT_FREE.log"), QStringLiteral("Resource/download.ini"),
                              QStringLiteral("bin.dat"), QStringLiteral("prog/deep/IN.DAT"),
                              QStringLiteral("题目/说明.txt")}));
        // The extracted text must equal the GBK encoding of the source text.
        QCOMPARE(readHost(hostTarget + QStringLiteral("/题目/说明.txt")),
                 platform::gbk::encode(QStringLiteral("第一题：求和。\n")));
        QCOMPARE(platform::gbk::decode(readHost(hostTarget + QStringLiteral("/Resource/download.ini"))),
                 QStringLiteral("[blank]\ntm=题目\\说明.txt/\n"));
        QCOMPARE(readHost(hostTarget + QStringLiteral("/bin.dat")), QByteArray("\x00\xff\xfe", 3));
        // The added log file must carry the packer's marker text.
        QVERIFY(readHost(hostTarget + QStringLiteral("/Resource/ZELT_FREE.log"))
                    .contains(paper::bank::markerText().toLatin1()));
        // A fresh target has nothing to overwrite, so no dialog may appear.
        QVERIFY(env->dialogs().shown.isEmpty());
        QVERIFY(last.UnzMessages.contains(QStringLiteral("题目/说明.txt")));
    }

    // With UnzKeepDirs set to 0, every file lands directly in the target under its last name
    // component. All names here differ, so the five files do not collide.
    void flatModeDropsFolders()
    {
        writeSource();
        VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));
        UnzSettings s = settingsForDraw(zip, target);
        s.UnzKeepDirs = 0;
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QCOMPARE(treeOf(target),
                 (QStringList{QStringLiteral("IN.DAT"), QStringLiteral("ZELT_FREE.log"), QStringLiteral("bin.dat"),
                              QStringLiteral("download.ini"), QStringLiteral("说明.txt")}));
    }

    // Rows cover three cases. A GBK name without the UTF-8 flag is decoded as GBK. A UTF-8 name
    // with the flag set is decoded as UTF-8. Backslash separators become real folders, so
    // "程序\\子目录\\答案.C" is expected as nested folders.
    void entryNamesDecode_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("utf8Flag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gbk") << platform::gbk::encode(QStringLiteral("程序/答案.C")) << false
                             << QStringLiteral("程序/答案.C");
        QTest::newRow("utf-8 flag") << QStringLiteral("程序/答案.C").toUtf8() << true << QStringLiteral("程序/答案.C");
        QTest::newRow("backslash separator") << platform::gbk::encode(QStringLiteral("程序\\子目录\\答案.C")) << false
                                             << QStringLiteral("程序/子目录/答案.C");
    }
    void entryNamesDecode()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, utf8Flag);
        QFETCH(QString, expected);
        // The bank password is passed together with true. The unencrypted test below passes an
        // empty password with false.
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, {file(stored, "x")}, paper::bank::archivePassword(), true));
        // The flag is patched after writing, and only header flag bytes change, so the entry data
        // stays as written.
        if (utf8Flag) {
            setUtf8Flag(zip);
        }
        UnzSettings s = settingsForDraw(zip, target);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        // Exactly one file is expected, at the decoded path.
        QCOMPARE(treeOf(target), QStringList{expected});
    }

    // In the first row, packing and unzipping use different passwords. In the second row, the
    // archive is packed under whatever archivePassword() gives with the variable unset, and
    // extraction sets UnzPasswordSkip.
    void wrongPasswordWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("packPassword");
        QTest::addColumn<QByteArray>("unzipPassword");
        QTest::addColumn<bool>("skipPassword");
        QTest::newRow("changed password") << QByteArray("abcd123456") << QByteArray("wxyz654321") << false;
        QTest::newRow("password not supplied") << QByteArray() << QByteArray() << true;
    }
    void wrongPasswordWritesNothing()
    {
        QFETCH(QByteArray, packPassword);
        QFETCH(QByteArray, unzipPassword);
        QFETCH(bool, skipPassword);
        writeSource();
        QByteArray packedWith;
        {
            // The inner scope restores the variable before the unzip-time override is set.
            // packedWith records the password that was actually used for packing.
            PasswordOverride pw(packPassword);
            packedWith = paper::bank::archivePassword();
            VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));
        }
        PasswordOverride pw(unzipPassword);
        UnzSettings s = settingsForDraw(zip, target);
        s.UnzPasswordSkip = skipPassword ? 1 : 0;
        QCOMPARE(unzip(s), QStringLiteral("WrongPassword"));
        // No entry, no folder made for one, no partial or temporary file anywhere in the target.
        QCOMPARE(everythingIn(target), QStringList());
        QVERIFY(lastDescription.contains(QStringLiteral("wrong password")));
        QVERIFY(env->dialogs().shown.isEmpty());
        // The messages must say something, yet contain neither the password in force now nor the
        // one the archive was packed with.
        QVERIFY(!last.UnzMessages.isEmpty());
        QVERIFY(!last.UnzMessages.contains(QString::fromLatin1(paper::bank::archivePassword())));
        QVERIFY(!last.UnzMessages.contains(QString::fromLatin1(packedWith)));
    }

    void unencryptedArchiveNeedsNoPassword()
    {
        // An empty password with false writes an archive without encryption, and the default
        // settings must still extract it.
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, {file("a.txt", "plain")}, QByteArray(), false));
        UnzSettings s = settingsForDraw(zip, target);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QCOMPARE(readHost(target + QStringLiteral("/a.txt")), QByteArray("plain"));
    }

    void damagedEntryLeavesNoPartialFile()
    {
        // Data that does not compress, so the damage below hits the entry's data.
        QByteArray big(64 * 1024, Qt::Uninitialized);
        // A fixed seed keeps the data, and so the bytes the damage hits, the same on every run.
        // fillRange writes 65536 / 4 = 16384 words, which fill the whole buffer.
        QRandomGenerator random(42);
        random.fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, {file("good.txt", "fine"), file("big.txt", big)},
                                              paper::bank::archivePassword(), true));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        // Damage the middle of the second entry's data; headers and the central directory stay intact.
        const qsizetype second = b.indexOf("big.txt");
        QVERIFY(second > 0);
        for (qsizetype i = second + 200; i < second + 260; ++i) {
            b[i] = static_cast<char>(b[i] ^ 0x5a);
        }
        QVERIFY(f.seek(0));
        f.write(b);
        f.close();

        UnzSettings s = settingsForDraw(zip, target);
        // good.txt, written before the damaged entry, is expected to stay. big.txt must leave no
        // file at all, and the messages must name it.
        QCOMPARE(unzip(s), QStringLiteral("Damaged"));
        QCOMPARE(treeOf(target), QStringList{QStringLiteral("good.txt")});
        QVERIFY(last.UnzMessages.contains(QStringLiteral("big.txt")));
    }

    // Columns are the two overwrite flags, the answers to queue, the expected number of questions,
    // and the final contents expected for sub/a.txt and b.txt.
    void duplicateEntryAsksBeforeReplacing_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<int>("prompt");
        QTest::addColumn<QList<platform::Dialogs::Answer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QString>("result");
        using A = platform::Dialogs::Answer;
        QTest::newRow("yes yes") << 0 << 1 << QList<A>{A::Yes, A::Yes} << 2 << QByteArray("a2") << QByteArray("b2")
                                 << QStringLiteral("ok");
        QTest::newRow("no no") << 0 << 1 << QList<A>{A::No, A::No} << 2 << QByteArray("a1") << QByteArray("b1")
                               << QStringLiteral("ok");
        // Worked case: No keeps a1 for the second copy of sub/a.txt, and Yes replaces b.txt with
        // b2. That gives one skipped and four extracted.
        QTest::newRow("no yes") << 0 << 1 << QList<A>{A::No, A::Yes} << 2 << QByteArray("a1") << QByteArray("b2")
                                << QStringLiteral("ok");
        // A single Cancel ends all replacing for this extraction, so the second duplicate is
        // skipped without being asked about.
        QTest::newRow("cancel stops all replacing")
            << 0 << 1 << QList<A>{A::Cancel} << 1 << QByteArray("a1") << QByteArray("b1") << QStringLiteral("ok");
        QTest::newRow("yes then cancel") << 0 << 1 << QList<A>{A::Yes, A::Cancel} << 2 << QByteArray("a2")
                                         << QByteArray("b1") << QStringLiteral("ok");
        // With UnzOverwrite set, both copies are replaced without any question, even though
        // prompting is also on.
        QTest::newRow("overwrite without asking")
            << 1 << 1 << QList<A>{} << 0 << QByteArray("a2") << QByteArray("b2") << QStringLiteral("ok");
        // With neither flag set, the first copies stay and no question is asked.
        QTest::newRow("neither flag keeps the first")
            << 0 << 0 << QList<A>{} << 0 << QByteArray("a1") << QByteArray("b1") << QStringLiteral("ok");
    }
    void duplicateEntryAsksBeforeReplacing()
    {
        QFETCH(int, overwrite);
        QFETCH(int, prompt);
        QFETCH(QList<platform::Dialogs::Answer>, answers);
        QFETCH(int, questions);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QString, result);
        // The three distinct files come first, then second copies of sub/a.txt and b.txt. The
        // questions therefore come in that order, matching texts[0] and texts[1].
        const QList<ZipItem> items{file("sub/a.txt", "a1"), file("b.txt", "b1"), file("c.txt", "c"),
                                   file("sub/a.txt", "a2"), file("b.txt", "b2")};
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, paper::bank::archivePassword(), true));
        for (const auto answer : answers) {
            env->dialogs().queueAnswer(answer);
        }
        // A Windows-style target makes the dialog text show the path with backslashes.
        UnzSettings s = settingsForDraw(zip, QStringLiteral("C:\\UNZ\\"));
        s.UnzOverwrite = static_cast<qint16>(overwrite);
        s.UnzPromptOverwrite = static_cast<qint16>(prompt);
        QCOMPARE(unzip(s), result);

        const QString host = TestEnv::host(QStringLiteral("C:\\UNZ"));
        QCOMPARE(readHost(host + QStringLiteral("/sub/a.txt")), a);
        QCOMPARE(readHost(host + QStringLiteral("/b.txt")), b);
        QCOMPARE(readHost(host + QStringLiteral("/c.txt")), QByteArray("c"));
        QCOMPARE(treeOf(host),
                 (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("sub/a.txt")}));
        // Three files written first, then each second copy either replaced its file or was skipped.
        const int kept = (a == "a1" ? 1 : 0) + (b == "b1" ? 1 : 0);
        // The three first writes always count as extracted, and each second copy counts as either
        // skipped or extracted. With "no no", kept is 2, so 2 are skipped and 3 extracted.
        QCOMPARE(last.skipped, kept);
        QCOMPARE(last.extracted, 5 - kept);
        const auto &shown = env->dialogs().shown;
        QCOMPARE(shown.size(), questions);
        const QStringList texts{QStringLiteral("Overwrite C:\\UNZ\\sub\\a.txt?"),
                                QStringLiteral("Overwrite C:\\UNZ\\b.txt?")};
        // Only the questions actually asked are checked, so the Cancel row compares just the first
        // text.
        for (int i = 0; i < questions; ++i) {
            QCOMPARE(shown[i].text, texts[i]);
            QCOMPARE(shown[i].caption, QStringLiteral("VBUnZip32 - File Already Exists!"));
            QCOMPARE(shown[i].buttons, platform::Dialogs::Buttons::YesNoCancel);
            QCOMPARE(shown[i].icon, platform::Dialogs::Icon::Warning);
        }
    }

    // The existing file differs from the entry name only in case. One question is expected. After
    // Yes, the file keeps its existing spelling and holds the new bytes, and no second file
    // appears.
    void existingFileMatchesWithoutCase()
    {
        TestEnv::writeFile(target + QStringLiteral("/Resource/Download.INI"), "old");
        VERIFY_SUCCEEDS(
            paper::bank::writeZip(zip, {file("resource/download.ini", "new")}, paper::bank::archivePassword(), true));
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        UnzSettings s = settingsForDraw(zip, target);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QCOMPARE(env->dialogs().shown.size(), 1);
        QCOMPARE(treeOf(target), QStringList{QStringLiteral("Resource/Download.INI")});
        QCOMPARE(readHost(target + QStringLiteral("/Resource/Download.INI")), QByteArray("new"));
    }

    // Rows cover several kinds of entry: parent references with either separator, a parent
    // reference after first descending, a "..." component, and an absolute host path. They also
    // cover a leading backslash, drive letters with and without a separator, a symlink, and a
    // folder entry above the target.
    void unsafeEntriesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("parent") << QByteArray("../evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("parent with backslash") << QByteArray("..\\evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("parent inside") << QByteArray("a/../../evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("parent with trailing dots") << QByteArray("a/.../evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("absolute") << QByteArray("ROOT/evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("absolute backslash") << QByteArray("\\evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("drive letter") << QByteArray("C:\\evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("drive relative") << QByteArray("C:evil.txt") << int(ZipItem::Kind::File);
        QTest::newRow("symlink") << QByteArray("link") << int(ZipItem::Kind::Symlink);
        QTest::newRow("folder above") << QByteArray("../evildir/") << int(ZipItem::Kind::Folder);
    }
    void unsafeEntriesAreRefused()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, kind);
        // ROOT is replaced with the environment root in file-name encoding, so the entry names an
        // absolute host path inside the test tree.
        name.replace("ROOT", QFile::encodeName(env->root()));
        // The target sits two levels below root, so even "a/../../evil.txt" would resolve inside
        // root, where treeOf(root) would see it.
        const QString deepTarget = env->root() + QStringLiteral("/t/u");
        // For the symlink row, the item's content is the link target.
        const ZipItem unsafe{name, kind == int(ZipItem::Kind::Symlink) ? QByteArray("/etc/passwd") : "evil",
                             static_cast<ZipItem::Kind>(kind), std::nullopt};
        // The odd entry sits between two ordinary files. after.txt must still be extracted, so the
        // refusal skips that one entry, yet the overall result is Refused.
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, {file("good.txt", "ok"), unsafe, file("after.txt", "ok")},
                                              paper::bank::archivePassword(), true));
        UnzSettings s = settingsForDraw(zip, deepTarget);
        QCOMPARE(unzip(s), QStringLiteral("Refused"));
        QVERIFY(lastDescription.contains(QStringLiteral("refused")));
        QVERIFY(last.UnzMessages.contains(QStringLiteral("refused")));
        QVERIFY(env->dialogs().shown.isEmpty());
        // Nothing but the archive, the safe entries and the drive folder the path mapping makes.
        QStringList all = treeOf(env->root());
        // The archive itself is the only other file under root. treeOf lists no folders, so any
        // empty drive folder does not show.
        all.removeAll(QStringLiteral("app/Resource/TC001.zip"));
        QCOMPARE(all, (QStringList{QStringLiteral("t/u/after.txt"), QStringLiteral("t/u/good.txt")}));
        // A folder entry above the target must not create that folder either.
        QVERIFY(!QFileInfo::exists(env->root() + QStringLiteral("/t/evildir")));
    }

    void linkInTargetIsNotFollowed()
    {
        const QString outside = env->root() + QStringLiteral("/outside");
        QDir().mkpath(outside);
        QDir().mkpath(target);
        // target/sub is a link to a folder outside the target, so the entry sub/x.txt would be
        // written through it.
        QVERIFY(QFile::link(outside, target + QStringLiteral("/sub")));
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, {file("sub/x.txt", "x"), file("y.txt", "y")},
                                              paper::bank::archivePassword(), true));
        UnzSettings s = settingsForDraw(zip, target);
        // Expected result is Damaged, with nothing created outside the target, while the unrelated
        // y.txt is still extracted.
        QCOMPARE(unzip(s), QStringLiteral("Damaged"));
        QCOMPARE(treeOf(outside), QStringList());
        QCOMPARE(readHost(target + QStringLiteral("/y.txt")), QByteArray("y"));
    }

    // The content column is a marker. A null array creates nothing. An empty but non-null ""
    // writes an empty file. FOLDER, FIFO and "LINK path" create a folder, a named pipe or a
    // symlink at the archive path.
    void missingOrForeignArchive_data()
    {
        QTest::addColumn<QString>("zipFile");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty path") << QString() << QByteArray() << QStringLiteral("NoArchive");
        QTest::newRow("missing file") << QStringLiteral("C:\\nothing\\TC009.zip") << QByteArray()
                                      << QStringLiteral("NoArchive");
        QTest::newRow("not a zip") << QStringLiteral("C:\\bank\\TC002.zip") << QByteArray("just some text\n")
                                   << QStringLiteral("NotAnArchive");
        QTest::newRow("empty file") << QStringLiteral("C:\\bank\\TC003.zip") << QByteArray("")
                                    << QStringLiteral("NotAnArchive");
        QTest::newRow("folder") << QStringLiteral("C:\\bank\\TC004.zip") << QByteArray("FOLDER")
                                << QStringLiteral("NoArchive");
        QTest::newRow("fifo never blocks")
            << QStringLiteral("C:\\bank\\TC005.zip") << QByteArray("FIFO") << QStringLiteral("NoArchive");
        QTest::newRow("link to a device")
            << QStringLiteral("C:\\bank\\TC006.zip") << QByteArray("LINK /dev/zero") << QStringLiteral("NoArchive");
    }
    void missingOrForeignArchive()
    {
        QFETCH(QString, zipFile);
        QFETCH(QByteArray, content);
        QFETCH(QString, result);
        const QString host = TestEnv::host(zipFile);
        if (content == "FOLDER") {
            QVERIFY(QDir().mkpath(host));
        } else if (content == "FIFO") {
            QVERIFY(QDir().mkpath(QFileInfo(host).path()));
            // Opening a FIFO for reading blocks until a writer appears. The row expects NoArchive
            // to come back instead of the extraction hanging.
            QCOMPARE(::mkfifo(QFile::encodeName(host).constData(), 0600), 0);
        } else if (content.startsWith("LINK ")) {
            QVERIFY(QDir().mkpath(QFileInfo(host).path()));
            // The link points to a device whose reads never end. It must also be reported as
            // NoArchive.
            QVERIFY(QFile::link(QString::fromLatin1(content.mid(5)), host));
        } else if (!content.isNull()) {
            TestEnv::writeFile(zipFile, content);
        }
        UnzSettings s = settingsForDraw(zipFile, target);
        QCOMPARE(unzip(s), result);
        // Whatever the fault, the target must hold no files and no dialog may be shown.
        QCOMPARE(treeOf(target), QStringList());
        QVERIFY(env->dialogs().shown.isEmpty());
    }

    // The base entries stay within each limit. Each row adds entries that cross exactly one limit,
    // in two different ways. The entries row adds 2 to the base's 3, giving 5 entries against a
    // limit of 4. The depth row's "x/y/z/w.txt" has 4 components against a limit of 3, while
    // "sub/deeper/b.txt" has 3 and passes.
    void limitRefusesTheWholeArchive_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QList<ZipItem>>("items");
        QTest::addColumn<QString>("described");
        const QList<ZipItem> base{file("Resource/a.txt", "aaaa"), file("sub/deeper/b.txt", "bbbb"),
                                  ZipItem{"empty/", {}, ZipItem::Kind::Folder, std::nullopt}};
        QTest::newRow("entries") << QStringLiteral("entries=4")
                                 << (base + QList<ZipItem>{file("c.txt", "c"), file("sub/d.txt", "d")})
                                 << QStringLiteral("more than 4 entries");
        QTest::newRow("depth") << QStringLiteral("depth=3") << (base + QList<ZipItem>{file("x/y/z/w.txt", "w")})
                               << QStringLiteral("\"x/y/z/...\" is more than 3 levels deep");
        // "sub/deeper/b.txt" is exactly 16 characters and passes. "sub/long-name.txt" is 17
        // characters and crosses the limit of 16.
        QTest::newRow("name length") << QStringLiteral("nameLength=16")
                                     << (base + QList<ZipItem>{file("sub/long-name.txt", "n")})
                                     << QStringLiteral("longer than 16 characters");
        // Running total: the base files make 8 bytes, big1 brings it to 608, and big2 takes it to
        // 1208. big2 is therefore the entry named as going over 1000.
        QTest::newRow("total bytes") << QStringLiteral("totalBytes=1000")
                                     << (base + QList<ZipItem>{file("sub/big1.txt", QByteArray(600, 'x')),
                                                               file("sub/new/big2.txt", QByteArray(600, 'y'))})
                                     << QStringLiteral("entry \"sub/new/big2.txt\" takes the archive over 1000 bytes");
    }
    void limitRefusesTheWholeArchive()
    {
        QFETCH(QString, limit);
        QFETCH(QList<ZipItem>, items);
        QFETCH(QString, described);
        // Something that was there before the extraction stays, also in a folder the archive writes into.
        TestEnv::writeFile(target + QStringLiteral("/sub/mine.txt"), "mine");
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, paper::bank::archivePassword(), true));
        UnzSettings s = settingsForDraw(zip, target);
        // The limit column has the form "field=value"; only the named field is changed.
        const QStringList setting = limit.split(QLatin1Char('='));
        const qint64 value = setting[1].toLongLong();
        if (setting[0] == QLatin1String("entries")) {
            s.UnzLimits.entries = static_cast<qint32>(value);
        } else if (setting[0] == QLatin1String("depth")) {
            s.UnzLimits.depth = static_cast<qint32>(value);
        } else if (setting[0] == QLatin1String("nameLength")) {
            s.UnzLimits.nameLength = static_cast<qint32>(value);
        } else {
            s.UnzLimits.totalBytes = value;
        }
        QCOMPARE(unzip(s), QStringLiteral("OverLimit"));
        QVERIFY2(lastDescription.contains(described), qPrintable(lastDescription));
        // The description must also name the archive path.
        QVERIFY(lastDescription.contains(zip));
        QCOMPARE(everythingIn(target), (QStringList{QStringLiteral("sub/"), QStringLiteral("sub/mine.txt")}));
        QCOMPARE(readHost(target + QStringLiteral("/sub/mine.txt")), QByteArray("mine"));

        // The same archive within its limits unpacks completely.
        s = settingsForDraw(zip, target);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QVERIFY(everythingIn(target).contains(QStringLiteral("empty/")));
        QVERIFY(everythingIn(target).contains(QStringLiteral("Resource/a.txt")));
    }

    void lyingSizeStopsAtTheStatedSize()
    {
        // 32 MB of zeros whose headers claim 1,000 bytes: the writing must stop at the claim, not at the data.
        VERIFY_SUCCEEDS(paper::bank::writeZip(
            zip, {file("ok.txt", "fine"), file("bomb.dat", QByteArray(32 << 20, '\0'))}, QByteArray(), false));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        const qsizetype bomb = b.indexOf("bomb.dat");
        QVERIFY(bomb > 0);
        // The local header's fixed part is 30 bytes, so the slice starts at bomb.dat's local
        // header signature. It runs to the end of the file, including the central directory.
        // ok.txt's local header lies before the slice and stays untouched.
        QByteArray local = b.mid(bomb - 30);
        // The offsets are the uncompressed-size fields: 22 in the local header, 12 in a data
        // descriptor and 24 in a central header. Each is set to 1000.
        patchRecords(local, "PK\x03\x04", 22, 1000);
        patchRecords(local, "PK\x07\x08", 12, 1000);
        patchRecords(local, "PK\x01\x02", 24, 1000);
        // The patched slice has the same length, so writing from the start replaces the file in
        // place.
        b = b.left(bomb - 30) + local;
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(b), b.size());
        f.close();

        UnzSettings s = settingsForDraw(zip, target);
        // The extraction must stop with OverLimit, name bomb.dat and the stated 1000 bytes, and
        // leave the target empty, including no ok.txt.
        QCOMPARE(unzip(s), QStringLiteral("OverLimit"));
        QVERIFY2(lastDescription.contains(QStringLiteral("\"bomb.dat\" holds more data than the 1000 bytes")),
                 qPrintable(lastDescription));
        QCOMPARE(everythingIn(target), QStringList());
    }

    void defaultByteLimitStopsAnHonestGiant()
    {
        // One byte more than the default total, in a single unencrypted entry, with no lie in its
        // headers.
        const qint64 limit = Limits{}.totalBytes;
        VERIFY_SUCCEEDS(
            paper::bank::writeZip(zip, {file("a/giant.dat", QByteArray(limit + 1, '\0'))}, QByteArray(), false));
        UnzSettings s = settingsForDraw(zip, target);
        QCOMPARE(unzip(s), QStringLiteral("OverLimit"));
        QVERIFY2(lastDescription.contains(QStringLiteral("over %1 bytes").arg(limit)), qPrintable(lastDescription));
        // Not even the folder "a" may remain.
        QCOMPARE(everythingIn(target), QStringList());
    }

    void manyEntriesTakeLinearTime()
    {
        // Exactly the default entry limit. Names are zero-padded to five digits; for example, i =
        // 42 gives "many/f00042.txt".
        const int limit = Limits{}.entries;
        QList<ZipItem> items;
        for (int i = 0; i < limit; ++i) {
            items.append(file(QStringLiteral("many/f%1.txt").arg(i, 5, 10, QLatin1Char('0')).toLatin1(), "x"));
        }
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, paper::bank::archivePassword(), true));
        UnzSettings s = settingsForDraw(zip, target);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        const qint64 ms = clock.elapsed();
        qInfo("%d entries unpacked in %lld ms", limit, ms);
        // A 20-second bound on the whole extraction is meant to catch per-entry costs that grow
        // with the number of entries.
        QVERIFY2(ms < 20000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(QDir(target + QStringLiteral("/many")).entryList(QDir::Files).size(), limit);

        // One entry more is refused, and what was unpacked before it goes again.
        items.append(file("last.txt", "x"));
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, paper::bank::archivePassword(), true));
        // The first run's output is removed so that the next check sees only what the refused run
        // leaves.
        QDir(target).removeRecursively();
        s = settingsForDraw(zip, target);
        clock.restart();
        QCOMPARE(unzip(s), QStringLiteral("OverLimit"));
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QVERIFY(lastDescription.contains(QStringLiteral("more than %1 entries").arg(limit)));
        QCOMPARE(everythingIn(target), QStringList());
    }

    void deepPathsTakeLinearTime_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("depthLimit");
        QTest::addColumn<QString>("result");
        // 3000 levels against the default depth limit must be refused. 1000 levels with the limit
        // raised to 1000 must unpack.
        QTest::newRow("3000 deep, refused at once") << 3000 << Limits{}.depth << QStringLiteral("OverLimit");
        QTest::newRow("1000 deep under a raised limit") << 1000 << 1000 << QStringLiteral("ok");
    }
    void deepPathsTakeLinearTime()
    {
        QFETCH(int, depth);
        QFETCH(int, depthLimit);
        QFETCH(QString, result);
        QByteArray name;
        // depth − 1 "d/" prefixes plus "x.txt" give depth components. For example, depth 3 gives
        // "d/d/x.txt".
        for (int i = 1; i < depth; ++i) {
            name += "d/";
        }
        name += "x.txt";
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip,
                                              {file("top.txt", "t"), file(name, "deep"), file(name + "2", "deeper")},
                                              paper::bank::archivePassword(), true));
        UnzSettings s = settingsForDraw(zip, target);
        s.UnzLimits.depth = depthLimit;
        // Name length is set one above the deep name's length, so only the depth limit can trip.
        // For depth 1000, name is 2 × 999 + 5 = 2003 characters and the limit is 2004. That is
        // exactly the length of the second name, name + "2".
        s.UnzLimits.nameLength = static_cast<qint32>(name.size()) + 1;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(unzip(s), result);
        const qint64 ms = clock.elapsed();
        qInfo("%d levels in %lld ms", depth, ms);
        QVERIFY2(ms < 20000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        if (result == QLatin1String("ok")) {
            QCOMPARE(readHost(target + QLatin1Char('/') + QString::fromLatin1(name)), QByteArray("deep"));
            // The three files are top.txt, the deep file and its sibling ending in "2".
            QCOMPARE(treeOf(target).size(), 3);
        } else {
            QVERIFY(lastDescription.contains(QStringLiteral("more than %1 levels deep").arg(depthLimit)));
            QCOMPARE(everythingIn(target), QStringList());
        }
    }

    void foldersOfUnwritableEntriesGo()
    {
        // A folder made only for an entry that then failed goes again; one the archive names itself stays.
        QByteArray big(64 * 1024, Qt::Uninitialized);
        // Fixed seed, so the damage lands in the same data on every run.
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip,
                                              {ZipItem{"kept/", {}, ZipItem::Kind::Folder, std::nullopt},
                                               file("kept/inner/big.txt", big), file("gone/deep/big.txt", big)},
                                              paper::bank::archivePassword(), true));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        for (const char *name : {"kept/inner/big.txt", "gone/deep/big.txt"}) {
            // The first occurrence of each name is its local header, so bytes 300 to 359 past it
            // lie inside that entry's data.
            const qsizetype at = b.indexOf(name);
            QVERIFY(at > 0);
            for (qsizetype i = at + 300; i < at + 360; ++i) {
                b[i] = static_cast<char>(b[i] ^ 0x5a);
            }
        }
        QVERIFY(f.seek(0));
        f.write(b);
        f.close();
        UnzSettings s = settingsForDraw(zip, target);
        QCOMPARE(unzip(s), QStringLiteral("Damaged"));
        // kept/inner and all of gone/ must go, while kept/, which the archive names as a folder
        // entry, stays.
        QCOMPARE(everythingIn(target), QStringList{QStringLiteral("kept/")});
    }

    void messagesBelongToTheirExtraction()
    {
        writeSource();
        VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));
        // One settings object is used for both runs to show that an extraction leaves the settings
        // reusable.
        const UnzSettings s = settingsForDraw(zip, target);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        const QString first = last.UnzMessages;
        QVERIFY(!first.isEmpty());
        QCOMPARE(last.extracted, 5);

        // The same settings again: the second result holds its own messages only, none of the first call's.
        QDir(target).removeRecursively();
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        // Equal text shows the second result did not carry over or append the first call's
        // messages; the count stays at five.
        QCOMPARE(last.UnzMessages, first);
        QCOMPARE(last.extracted, 5);
    }

    void settingsServeManyExtractions()
    {
        // A cancelled overwrite question stops the replacing for that extraction only: the next one with the same
        // settings asks again.
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, {file("a.txt", "a1"), file("a.txt", "a2")},
                                              paper::bank::archivePassword(), true));
        // Two entries share one name. The second triggers the question, and Cancel leaves the
        // first copy's a1.
        const UnzSettings s = settingsForDraw(zip, target);
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Cancel);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QCOMPARE(readHost(target + QStringLiteral("/a.txt")), QByteArray("a1"));

        QDir(target).removeRecursively();
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QCOMPARE(readHost(target + QStringLiteral("/a.txt")), QByteArray("a2"));
        // Two questions were shown across both runs, one in each, so the Cancel in the first run
        // did not suppress the second run's question.
        QCOMPARE(env->dialogs().shown.size(), 2);

        // An extraction without an archive fails alike every time.
        UnzSettings none = s;
        none.UnzZipFile.clear();
        QCOMPARE(unzip(none), QStringLiteral("NoArchive"));
        QCOMPARE(unzip(none), QStringLiteral("NoArchive"));
    }

    void nameListsSelectEntries_data()
    {
        QTest::addColumn<QStringList>("include");
        QTest::addColumn<int>("includeCount");
        QTest::addColumn<QStringList>("exclude");
        QTest::addColumn<int>("excludeCount");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{QStringLiteral("Resource/ZELT_FREE.log"), QStringLiteral("Resource/download.ini"),
                              QStringLiteral("bin.dat"), QStringLiteral("prog/deep/IN.DAT"),
                              QStringLiteral("题目/说明.txt")};
        // With both counts zero, the lists are ignored, even an exclude of "*", and all five files
        // come out.
        QTest::newRow("counts zero ignore the names")
            << QStringList{QStringLiteral("bin.dat")} << 0 << QStringList{QStringLiteral("*")} << 0 << all;
        QTest::newRow("include folder") << QStringList{QStringLiteral("Resource/*")} << 1 << QStringList{} << 0
                                        << QStringList{QStringLiteral("Resource/ZELT_FREE.log"),
                                                       QStringLiteral("Resource/download.ini")};
        // The count limits how many names are used. Count 1 uses only "bin.dat", so the second
        // name has no effect.
        QTest::newRow("include counts only the first names")
            << QStringList{QStringLiteral("bin.dat"), QStringLiteral("题目\\说明.txt")} << 1 << QStringList{} << 0
            << QStringList{QStringLiteral("bin.dat")};
        // A backslash in a pattern matches the entry's "/", and "?" matches the single character
        // "t".
        QTest::newRow("include with backslash and question mark")
            << QStringList{QStringLiteral("bin.dat"), QStringLiteral("题目\\说明.tx?")} << 2 << QStringList{} << 0
            << QStringList{QStringLiteral("bin.dat"), QStringLiteral("题目/说明.txt")};
        // "*.log" and "*.DAT" remove ZELT_FREE.log and IN.DAT in subfolders, but not "bin.dat", so
        // matching here is case-sensitive and "*" spans folder separators.
        QTest::newRow("exclude") << QStringList{} << 0 << QStringList{QStringLiteral("*.log"), QStringLiteral("*.DAT")}
                                 << 2
                                 << QStringList{QStringLiteral("Resource/download.ini"), QStringLiteral("bin.dat"),
                                                QStringLiteral("题目/说明.txt")};
        // Resource/ZELT_FREE.log matches both lists and is left out, so the exclude list decides.
        QTest::newRow("exclude wins over include")
            << QStringList{QStringLiteral("Resource/*")} << 1 << QStringList{QStringLiteral("*.log")} << 1
            << QStringList{QStringLiteral("Resource/download.ini")};
    }
    void nameListsSelectEntries()
    {
        QFETCH(QStringList, include);
        QFETCH(int, includeCount);
        QFETCH(QStringList, exclude);
        QFETCH(int, excludeCount);
        QFETCH(QStringList, expected);
        writeSource();
        VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));
        UnzSettings s = settingsForDraw(zip, target);
        // The lists and their counts are set separately; the count decides how many list names
        // take part.
        s.UnzIncludeNames = include;
        s.UnzIncludeCount = includeCount;
        s.UnzExcludeNames = exclude;
        s.UnzExcludeCount = excludeCount;
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QCOMPARE(treeOf(target), expected);
    }

    void listOnlyWritesNothing()
    {
        writeSource();
        VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));
        UnzSettings s = settingsForDraw(zip, target);
        // With UnzListOnly set, nothing is written, yet the result succeeds and its messages list
        // the entry names with "/" separators.
        s.UnzListOnly = 1;
        QCOMPARE(unzip(s), QStringLiteral("ok"));
        QCOMPARE(treeOf(target), QStringList());
        QVERIFY(last.UnzMessages.contains(QStringLiteral("题目/说明.txt")));
        QVERIFY(last.UnzMessages.contains(QStringLiteral("Resource/download.ini")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI. The moc include supplies the Q_OBJECT code
// for a class declared in this .cpp.
QTEST_GUILESS_MAIN(UnzipTest)
#include "tst_unzip.moc"
