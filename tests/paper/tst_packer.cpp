/*
 * Checks the question-bank packer from the outside. Each test builds a source tree in a fresh
 * TestEnv and calls packBank, bankBytes or writeZip. It then reads the result back with
 * libarchive, so the expectations rest on what a ZIP reader sees. The cases pin down GBK
 * conversion of names and text, CRLF for C sources, skipped dot entries, the marker log, the
 * password taken from the environment, refusals that leave an earlier archive untouched, and
 * writeZip storing items exactly as given.
 */
#include "Checks.h"
#include "TestEnv.h"

#include "paper/BankPacker.h"
#include "paper/BankSettings.h"
#include "paper/ZipSupport.h"
#include "platform/CtypeLocale.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

using namespace zelt;
using zelt::paper::bank::ZipItem;

namespace
{

// One entry as read back. The defaulted operator== lets QCOMPARE match whole lists, so order, raw
// name bytes, data and the encryption flag must all agree.
struct Entry {
    QByteArray name;
    QByteArray data;
    bool encrypted = false;
    bool operator==(const Entry &o) const = default;
};

// Reads every entry of a ZIP file with libarchive directly, names as raw bytes. Empty list on any error.
QList<Entry> readArchive(const QString &zip, const QByteArray &password)
{
    // libarchive converts names by the current ctype locale, so a fixed locale keeps the raw name
    // bytes independent of the machine.
    const platform::ScopedCtypeLocale plain("C");
    QList<Entry> out;
    struct archive *a = archive_read_new();
    archive_read_support_format_zip(a);
    // With an empty password no passphrase is added, so encrypted entries fail to read and the
    // whole result is empty; the tests use this to show an archive needs its password.
    if (!password.isEmpty()) {
        archive_read_add_passphrase(a, password.constData());
    }
    // If the file cannot be opened, ok stays false, the loop is skipped and an empty list comes
    // back.
    bool ok = archive_read_open_filename(a, QFile::encodeName(zip).constData(), 16384) == ARCHIVE_OK;
    struct archive_entry *e = nullptr;
    while (ok && archive_read_next_header(a, &e) == ARCHIVE_OK) {
        Entry entry{archive_entry_pathname(e), {}, archive_entry_is_encrypted(e) != 0};
        char buf[4096];
        la_ssize_t n = 0;
        // archive_read_data gives 0 at the end of an entry and a negative value on error, such as
        // a missing passphrase; only 0 keeps ok true.
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0) {
            entry.data.append(buf, n);
        }
        ok = n == 0;
        out.append(entry);
    }
    archive_read_free(a);
    // One failed entry discards every entry read before it.
    return ok ? out : QList<Entry>();
}

// The exact bytes the packer is expected to store as the marker log: a fixed prefix, the marker
// text in Latin-1, then CRLF.
QByteArray markerLog()
{
    return QByteArrayLiteral("ZELT question bank ") + paper::bank::markerText().toLatin1() + "\r\n";
}

} // namespace

class PackerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // src is the tree to pack and zip the output path; init sets both afresh under each test's own
    // environment root.
    QString src, zip;

    // Writes below src exactly under rel (no matching of existing names without regard to case).
    void put(const QString &rel, const QByteArray &bytes)
    {
        const QString path = src + QLatin1Char('/') + rel;
        // mkpath also creates parent folders such as 题目 or .git, so nested names need one call.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

  private Q_SLOTS:
    // Runs before every test function, and cleanup drops the environment after it, so no test sees
    // another's files.
    void init()
    {
        env = std::make_unique<TestEnv>();
        src = env->root() + QStringLiteral("/src");
        zip = env->root() + QStringLiteral("/out/TC001.zip");
    }
    void cleanup() { env.reset(); }

    void packConvertsTextAndKeepsBinary()
    {
        put(QStringLiteral("题目/说明.txt"), QStringLiteral("程序填空题\r\n第二行\n").toUtf8());
        put(QStringLiteral("Resource/download.ini"), "[blank]\ntm=blank\\tm.txt/\n");
        // A UTF-8 BOM is expected to be dropped, leaving only the GBK bytes of the character.
        put(QStringLiteral("bom.txt"), "\xEF\xBB\xBF" + QStringLiteral("中").toUtf8());
        // An embedded NUL makes the file binary, so it is stored unchanged.
        put(QStringLiteral("nul.dat"), QByteArray("ab\0cd", 5));
        // Text already in GBK is expected back byte for byte.
        put(QStringLiteral("gbk.txt"), platform::gbk::encode(QStringLiteral("已是国标码")));
        put(QStringLiteral("empty.txt"), QByteArray());
        put(QStringLiteral(".hidden"), "skip me");
        put(QStringLiteral(".git/config"), "skip me too");
        // An existing log under a lowercase folder is expected to be replaced by the marker log,
        // stored as Resource/ZELT_FREE.log.
        put(QStringLiteral("resource/zelt_free.log"), "replaced");
        // Mixed line ends: each bare LF is expected to become CRLF, and the existing CRLF is not
        // doubled.
        put(QStringLiteral("blank/BLANK1.C"), QStringLiteral("/* 注释 */\r\nint a;\n\nint b;").toUtf8());
        put(QStringLiteral("IN.DAT"), "1\n2\n");

        VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));

        // Order is compared too. The files come sorted by name bytes, so the GBK-named entry
        // follows the ASCII ones, and the marker log comes last. The dot entries are absent.
        const QList<Entry> expected{
            {"IN.DAT", "1\n2\n", true},
            {"Resource/download.ini", "[blank]\ntm=blank\\tm.txt/\n", true},
            // C sources get DOS line ends; other texts keep theirs.
            {"blank/BLANK1.C", platform::gbk::encode(QStringLiteral("/* 注释 */\r\nint a;\r\n\r\nint b;")), true},
            {"bom.txt", platform::gbk::encode(QStringLiteral("中")), true},
            // libarchive encrypts only entries that have data; an empty file has nothing to protect.
            {"empty.txt", "", false},
            {"gbk.txt", platform::gbk::encode(QStringLiteral("已是国标码")), true},
            {"nul.dat", QByteArray("ab\0cd", 5), true},
            {platform::gbk::encode(QStringLiteral("题目/说明.txt")),
             platform::gbk::encode(QStringLiteral("程序填空题\r\n第二行\n")), true},
            {"Resource/ZELT_FREE.log", markerLog(), true},
        };
        QCOMPARE(readArchive(zip, paper::bank::archivePassword()), expected);
        QVERIFY(markerLog().contains(paper::bank::markerText().toLatin1()));
        // Names are GBK bytes without the UTF-8 flag.
        QCOMPARE(paper::zipsupport::utf8NamedEntries(zip), QSet<QByteArray>());
        // Without the password nothing can be read.
        QCOMPARE(readArchive(zip, QByteArray()), QList<Entry>());
    }

    void packUsesTheConfiguredPassword()
    {
        put(QStringLiteral("a.txt"), "a");
        // The earlier value is saved and restored so later tests see the default password; if it
        // was empty, the variable stays unset.
        const QByteArray old = qgetenv("ZELT_BANK_PASSWORD");
        qputenv("ZELT_BANK_PASSWORD", "qwer246810");
        // FAILURE_OF captures the message instead of failing at once, so the environment is
        // restored before any assertion can end the test.
        const QString result = FAILURE_OF(paper::bank::packBank(src, zip));
        qunsetenv("ZELT_BANK_PASSWORD");
        if (!old.isEmpty()) {
            qputenv("ZELT_BANK_PASSWORD", old);
        }
        QCOMPARE(result, QString());
        // Two entries: a.txt plus the marker log.
        QCOMPARE(readArchive(zip, "qwer246810").size(), 2);
        QCOMPARE(readArchive(zip, paper::bank::archivePassword()), QList<Entry>());
    }

    void packRefuses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("messageParts");
        QTest::newRow("emoji in text") << QStringLiteral("blank/tm.txt")
                                       << QStringLiteral("第一行\n笑脸 😀 在此\n").toUtf8()
                                       << QStringList{QStringLiteral("blank/tm.txt"), QStringLiteral("line 2"),
                                                      QStringLiteral("U+1F600"), QStringLiteral("😀")};
        QTest::newRow("non-GBK letter") << QStringLiteral("modi/px.txt") << QStringLiteral("ok\nok\nŉ\n").toUtf8()
                                        << QStringList{QStringLiteral("modi/px.txt"), QStringLiteral("line 3"),
                                                       QStringLiteral("U+0149")};
        QTest::newRow("emoji in file name") << QStringLiteral("blank/😀.txt") << QByteArray("x")
                                            << QStringList{QStringLiteral("blank/😀.txt"), QStringLiteral("file name")};
        // This path differs from blank/tm.txt only in case, and the message must name both.
        QTest::newRow("names differing in case")
            << QStringLiteral("Blank/TM.txt") << QByteArray("x")
            << QStringList{QStringLiteral("Blank/TM.txt"), QStringLiteral("blank/tm.txt")};
    }
    void packRefuses()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, messageParts);
        // blank/tm.txt is written in every row so that the case-clash row has a file to clash
        // with.
        put(QStringLiteral("blank/tm.txt"), "fine");
        put(file, content);
        // An earlier archive stays as it was.
        TestEnv::writeFile(zip, "previous");

        const QString message = FAILURE_OF(paper::bank::packBank(src, zip));
        for (const QString &part : messageParts) {
            QVERIFY2(message.contains(part), qPrintable(message));
        }
        QCOMPARE(TestEnv::readFile(zip), QByteArray("previous"));
        // No temporary or partial file may be left beside the archive.
        QCOMPARE(QDir(QFileInfo(zip).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TC001.zip"});
    }

    void packRefusesMissingSourceAndLinks()
    {
        QVERIFY(FAILURE_OF(paper::bank::packBank(src + QStringLiteral("/none"), zip))
                    .contains(QStringLiteral("not found")));
        put(QStringLiteral("a.txt"), "a");
        // b.txt is a symbolic link to a.txt; the refusal must name the link.
        QVERIFY(QFile::link(src + QStringLiteral("/a.txt"), src + QStringLiteral("/b.txt")));
        QVERIFY(FAILURE_OF(paper::bank::packBank(src, zip)).contains(QStringLiteral("b.txt")));
        // Both refusals ran before any archive existed, and neither created one.
        QVERIFY(!QFileInfo::exists(zip));
    }

    void bankBytes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ascii") << QByteArray("int main(void)\r\n") << QByteArray("int main(void)\r\n") << true;
        QTest::newRow("chinese") << QStringLiteral("考试").toUtf8() << platform::gbk::encode(QStringLiteral("考试"))
                                 << true;
        QTest::newRow("full-width punctuation") << QStringLiteral("（），。；：“”").toUtf8()
                                                << platform::gbk::encode(QStringLiteral("（），。；：“”")) << true;
        // Bytes that are not valid UTF-8 are returned unchanged rather than refused.
        QTest::newRow("not utf-8 stays") << QByteArray("\xb0\xa1\xff") << QByteArray("\xb0\xa1\xff") << true;
        // The NUL wins over the valid UTF-8 after it, so nothing is converted.
        QTest::newRow("nul makes binary")
            << QByteArray("ab\0\xe8\x80\x83", 6) << QByteArray("ab\0\xe8\x80\x83", 6) << true;
        QTest::newRow("emoji") << QStringLiteral("a😀").toUtf8() << QByteArray() << false;
    }
    void bankBytes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        QFETCH(bool, ok);
        QByteArray out;
        const QString error = FAILURE_OF(out = paper::bank::bankBytes(data));
        QCOMPARE(error.isEmpty(), ok);
        if (ok) {
            QCOMPARE(out, expected);
        } else {
            QCOMPARE(error, QStringLiteral("line 1: character U+1F600 (😀) has no GBK form"));
        }
    }

    void writeZipKeepsOrderDuplicatesAndNames()
    {
        // A name climbing with .., two entries both named a.txt, and a raw non-ASCII name are all
        // expected back unchanged and in the given order.
        const QList<ZipItem> items{{"../evil", "e", ZipItem::Kind::File, std::nullopt},
                                   {"a.txt", "1", ZipItem::Kind::File, std::nullopt},
                                   {"a.txt", "2", ZipItem::Kind::File, std::nullopt},
                                   {"\xb3\xcc.txt", "3", ZipItem::Kind::File, std::nullopt}};
        // An empty password with encryption off gives plain entries.
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, QByteArray(), false));
        const QList<Entry> plain{
            {"../evil", "e", false}, {"a.txt", "1", false}, {"a.txt", "2", false}, {"\xb3\xcc.txt", "3", false}};
        QCOMPARE(readArchive(zip, QByteArray()), plain);

        // Writing to the same path replaces the plain archive, so reading without a password now
        // yields nothing.
        VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, "other12345", true));
        QCOMPARE(readArchive(zip, QByteArray()), QList<Entry>());
        QCOMPARE(readArchive(zip, "other12345").size(), 4);
        QVERIFY(readArchive(zip, "other12345").first().encrypted);

        // Encryption with an empty password is refused with exactly this message.
        QCOMPARE(FAILURE_OF(paper::bank::writeZip(zip, items, QByteArray(), true)),
                 QStringLiteral("no password for an encrypted archive"));
    }
};

QTEST_GUILESS_MAIN(PackerTest)
#include "tst_packer.moc"
