// Choosing the application folder and keeping a per-user copy of the installed data up to date.
#include "Require.h"
#include "TestEnv.h"

#include "platform/AppFolder.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelt::platform::paths;

namespace
{

// Test helper: creates any missing parent folders, then writes the bytes over whatever the file
// held before. A failed open, or a write shorter than the data, records a failure that names the
// path.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Returns the marker "<missing>" when the file cannot be opened. A missing copy then fails a
// comparison against expected content instead of looking like an empty file.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sorts a copy taken by value, so comparisons do not depend on the order in which the sync reports
// files.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Unsets ZELT_DRIVES while it lives.
struct EnvDrives {
    // Saves whether ZELT_DRIVES was set, and its value, before unsetting it. The destructor can
    // then tell a variable that was unset from one that was set to an empty value.
    EnvDrives() : had(qEnvironmentVariableIsSet("ZELT_DRIVES")), old(qgetenv("ZELT_DRIVES"))
    {
        qunsetenv("ZELT_DRIVES");
    }
    ~EnvDrives()
    {
        // Restores only a variable that existed before; one that was unset stays unset.
        if (had) {
            qputenv("ZELT_DRIVES", old);
        }
    }
    bool had;
    QByteArray old;
};

} // namespace

// init runs before each test slot and before each data row, and cleanup runs after it. Every case
// therefore gets a fresh temporary tree, with XDG_DATA_HOME pointing inside that tree.
class AppFolderTest : public QObject
{
    Q_OBJECT

  private:
    // Recreated in init; resetting it in cleanup deletes the whole tree, including the per-user
    // folder.
    std::unique_ptr<QTemporaryDir> tmp;
    // Saved by init so cleanup can restore the caller's XDG_DATA_HOME, or unset it if it was not
    // set (hadXdg).
    QByteArray oldXdg;
    bool hadXdg = false;
    QString data; // installed data
    QString user; // per-user folder

    // The saved exam and what a run writes, in the per-user folder.
    QMap<QString, QByteArray> userFiles() const
    {
        // Paths the tests expect the sync to leave exactly as written, whatever the installed data
        // holds at the same names.
        return {
            {"Reload/PROG1.C", "int main(void) { return 0; }\r\n"},
            {"Reload/sub/IN.DAT", "1 2 3"},
            {"MyTestTime", "00:42:17/"},
            {"MyNumberT", "3/"},
            {"Resource/TEMP/Resource/download.ini", "[blank]"},
            {"Resource/Temp/extra.txt", "unpacked"},
            {"Resource/ZELT_2TC.ini", "[ZELT]"},
        };
    }

  private Q_SLOTS:
    void init()
    {
        // Points XDG_DATA_HOME into the temporary tree before perUserAppDir is asked. The per-user
        // folder then resolves to <tmp>/xdg/zelt/app, as perUserFolderFollowsXdg checks.
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (tmp->path() + QStringLiteral("/xdg")).toUtf8());
        data = tmp->path() + QStringLiteral("/prefix/share/zelt");
        user = perUserAppDir();
        // The four installed files; a first sync onto an empty per-user folder is expected to copy
        // exactly these.
        write(data + "/Resource/TC001.zip", "set 1, first edition");
        write(data + "/Resource/TC002.zip", "set 2, first edition");
        // Passed with an explicit length so the four bytes are stored as given.
        write(data + "/Resource/pdos/PDUMMY.COM", QByteArray("\xb4\x09\xcd\x21", 4));
        write(data + "/ZELT_2CFREE.hlp", "help");
    }

    void cleanup()
    {
        // Restores the environment before the temporary tree is deleted.
        if (hadXdg) {
            qputenv("XDG_DATA_HOME", oldXdg);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
        tmp.reset();
    }

    void perUserFolderFollowsXdg()
    {
        QCOMPARE(user, tmp->path() + QStringLiteral("/xdg/zelt/app"));
        // With XDG_DATA_HOME unset, the folder falls back to ~/.local/share/zelt/app; cleanup puts
        // the variable back afterwards.
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(perUserAppDir(), QDir::homePath() + QStringLiteral("/.local/share/zelt/app"));
    }

    void choose_data()
    {
        // Expected folder and source are given by name and mapped to real paths by the lambda in
        // choose(). An empty source means the choice has no data source.
        QTest::addColumn<QString>("layout"); // which folders hold data
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("folder"); // "program", "user"
        QTest::addColumn<QString>("source"); // "", "program", "installed"
        using K = AppFolderChoice::Kind;
        // A writable program folder with its own data is used in place with no source. A read-only
        // one sends the run to the per-user folder, filled from the program folder.
        QTest::newRow("build folder") << "program" << true << int(K::BesideProgram) << "program"
                                      << "";
        QTest::newRow("read-only build folder") << "program" << false << int(K::PerUser) << "user"
                                                << "program";
        QTest::newRow("installed") << "installed" << true << int(K::PerUser) << "user"
                                   << "installed";
        QTest::newRow("installed, read-only") << "installed" << false << int(K::PerUser) << "user"
                                              << "installed";
        // When both folders hold data, the program folder is chosen and the installed copy is not
        // used.
        QTest::newRow("both: the program's own wins") << "both" << true << int(K::BesideProgram) << "program"
                                                      << "";
        // Without data anywhere the kind is Unknown, yet the folder is still the program folder.
        QTest::newRow("no data anywhere") << "none" << true << int(K::Unknown) << "program"
                                          << "";
    }

    void choose()
    {
        QFETCH(QString, layout);
        QFETCH(bool, writable);
        QFETCH(int, kind);
        QFETCH(QString, folder);
        QFETCH(QString, source);
        const QString prefix = tmp->path() + QStringLiteral("/layout");
        const QString bin = prefix + QStringLiteral("/bin");
        const QString installed = prefix + QStringLiteral("/share/zelt");
        QDir().mkpath(bin);
        // A folder counts as holding data here by having a Resource subfolder. "program" and
        // "both" create it beside the program; "installed" and "both" create it under share/zelt.
        if (layout == QLatin1String("program") || layout == QLatin1String("both")) {
            QDir().mkpath(bin + QStringLiteral("/Resource"));
        }
        if (layout == QLatin1String("installed") || layout == QLatin1String("both")) {
            QDir().mkpath(installed + QStringLiteral("/Resource"));
        }
        QStringList asked;
        // The program path ends in a slash and the data path "../share/zelt" is relative; the test
        // expects it to resolve from bin to installed. The third argument is the writability
        // probe: it logs each folder asked about and answers with the row's flag.
        const AppFolderChoice c =
            chooseAppFolder(bin + QStringLiteral("/"), QStringLiteral("../share/zelt"), [&](const QString &f) {
                asked.append(f);
                return writable;
            });
        // Empty name gives a null QString to match a missing data source; any name other than
        // program or user means the installed folder.
        const auto named = [&](const QString &name) {
            return name == QLatin1String("program") ? bin
                   : name == QLatin1String("user")  ? user
                   : name.isEmpty()                 ? QString()
                                                    : installed;
        };
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.folder, named(folder));
        QCOMPARE(c.dataSource, named(source));
        // For installed data the probe must never be called, since that choice does not depend on
        // writability.
        if (layout == QLatin1String("installed")) {
            QVERIFY2(asked.isEmpty(), "an installed copy always works in the per-user folder");
        }
    }

    void readOnlyFolderIsDetected()
    {
        // Root ignores permission bits, so the read-only folder would look writable.
        SKIP_UNLESS_USER(!QFileInfo(tmp->path()).isWritable() || ::geteuid() != 0, "root may write into any folder");
        const QString bin = tmp->path() + QStringLiteral("/ro");
        QDir().mkpath(bin + QStringLiteral("/Resource"));
        // Removes owner write permission so chooseAppFolder, called without a probe, must detect
        // the read-only folder itself. Permission is restored right after the call so cleanup can
        // delete the tree.
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner);
        const AppFolderChoice c = chooseAppFolder(bin, QString());
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(int(c.kind), int(AppFolderChoice::Kind::PerUser));
        QCOMPARE(c.dataSource, bin);
    }

    void userOwned_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("owned");
        // The rows show matching ignores letter case and accepts backslashes. It works on whole
        // path components, so Reloaded.txt and Resource/TEMPLATE are not user-owned. The status
        // file counts only under Resource.
        QTest::newRow("saved copy") << "Reload" << true;
        QTest::newRow("inside saved copy") << "Reload/MODI1.C" << true;
        QTest::newRow("saved copy, other case") << "reload/x" << true;
        QTest::newRow("time") << "MyTestTime" << true;
        QTest::newRow("set number") << "MyNumberT" << true;
        QTest::newRow("unpack folder") << "Resource/TEMP/Resource/download.ini" << true;
        QTest::newRow("unpack folder as the marker path spells it") << "Resource/Temp/Resource/ZELT_FREE.log" << true;
        QTest::newRow("backslashes") << "Resource\\TEMP\\x" << true;
        QTest::newRow("status file") << "Resource/ZELT_2TC.ini" << true;
        QTest::newRow("sync record") << ".zelt-data" << true;
        QTest::newRow("archive") << "Resource/TC001.zip" << false;
        QTest::newRow("DOS program") << "Resource/pdos/PDUMMY.COM" << false;
        QTest::newRow("name that only starts like the saved copy") << "Reloaded.txt" << false;
        QTest::newRow("folder that only starts like the unpack folder") << "Resource/TEMPLATE/a" << false;
        QTest::newRow("status file name elsewhere") << "ZELT_2TC.ini" << false;
    }

    void userOwned()
    {
        QFETCH(QString, path);
        QFETCH(bool, owned);
        QCOMPARE(isUserOwned(path), owned);
    }

    void firstSyncCopiesEveryDataFile()
    {
        // Copied paths are relative to the data folder with forward slashes, e.g.
        // "Resource/pdos/PDUMMY.COM".
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
        QCOMPARE(sorted(r.copied), QStringList({"Resource/TC001.zip", "Resource/TC002.zip", "Resource/pdos/PDUMMY.COM",
                                                "ZELT_2CFREE.hlp"}));
        // Besides the copies, the per-user folder gains only the sync record; with the record
        // removed, both trees must match byte for byte.
        QMap<QString, QByteArray> got = TestEnv::filesBelow(user);
        QVERIFY(got.contains(syncRecordName()));
        got.remove(syncRecordName());
        QCOMPARE(got, TestEnv::filesBelow(data));
    }

    void secondSyncChangesNothing()
    {
        // The first sync writes the record. The snapshot taken after it includes the record, so
        // the second sync must leave even the record unchanged.
        QVERIFY(syncAppFolder(data, user).ok);
        const QMap<QString, QByteArray> before = TestEnv::filesBelow(user);
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(r.ok);
        QCOMPARE(r.copied, QStringList());
        QCOMPARE(r.removed, QStringList());
        QCOMPARE(TestEnv::filesBelow(user), before);
    }

    // A newer installed bank replaces the per-user archives; the saved exam stays exactly as it was.
    void newerBankReplacesArchivesNotTheSavedExam()
    {
        QVERIFY(syncAppFolder(data, user).ok);
        // Written after the first sync, so the record lists only the installed files and not
        // these.
        const QMap<QString, QByteArray> mine = userFiles();
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            write(user + '/' + it.key(), it.value());
        }
        write(data + "/Resource/TC001.zip", "set 1, second edition");
        write(data + "/Resource/TC011.zip", "set 11");
        // Installed data never carries a saved exam; if it did, it must not overwrite the user's.
        write(data + "/MyTestTime", "01:00:00/");
        write(data + "/Reload/PROG1.C", "installed");

        const SyncResult r = syncAppFolder(data, user);
        QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
        // TC002 and the other unchanged files must not be copied again; only the changed TC001 and
        // the new TC011 are.
        QCOMPARE(sorted(r.copied), QStringList({"Resource/TC001.zip", "Resource/TC011.zip"}));
        QCOMPARE(read(user + "/Resource/TC001.zip"), QByteArray("set 1, second edition"));
        QCOMPARE(read(user + "/Resource/TC011.zip"), QByteArray("set 11"));
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            QCOMPARE(read(user + '/' + it.key()), it.value());
        }
    }

    void missingCopyIsRestored()
    {
        QVERIFY(syncAppFolder(data, user).ok);
        // The record still lists the deleted copy, yet the sync must notice it is gone and restore
        // it from the unchanged data.
        QVERIFY(QFile::remove(user + "/Resource/TC002.zip"));
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(r.ok);
        QCOMPARE(r.copied, QStringList({"Resource/TC002.zip"}));
        QCOMPARE(read(user + "/Resource/TC002.zip"), QByteArray("set 2, first edition"));
    }

    // A copy the user replaced stays while the installed file is the same, and gives way to a newer one.
    void userChangeKeptUntilTheDataChanges()
    {
        QVERIFY(syncAppFolder(data, user).ok);
        // The edit differs from the recorded copy while the installed file is unchanged, so the
        // sync keeps it. Once the installed file changes, the installed version wins over the
        // edit.
        write(user + "/Resource/TC002.zip", "my own set 2");
        QVERIFY(syncAppFolder(data, user).ok);
        QCOMPARE(read(user + "/Resource/TC002.zip"), QByteArray("my own set 2"));
        write(data + "/Resource/TC002.zip", "set 2, second edition");
        QVERIFY(syncAppFolder(data, user).ok);
        QCOMPARE(read(user + "/Resource/TC002.zip"), QByteArray("set 2, second edition"));
    }

    // Before any record exists (a folder filled by hand), differing copies are replaced by the data.
    void withoutRecordDifferingCopiesAreReplaced()
    {
        // Without a record, a differing copy cannot be told apart from a user's edit and is
        // replaced. A file with no installed counterpart, like notes.txt, stays.
        write(user + "/Resource/TC001.zip", "stale");
        write(user + "/notes.txt", "the user's own file");
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(r.ok);
        QVERIFY(r.copied.contains("Resource/TC001.zip"));
        QCOMPARE(read(user + "/Resource/TC001.zip"), QByteArray("set 1, first edition"));
        QCOMPARE(read(user + "/notes.txt"), QByteArray("the user's own file"));
    }

    void droppedDataFileIsRemovedUnlessChanged()
    {
        QVERIFY(syncAppFolder(data, user).ok);
        // The user edited TC002 before it was dropped from the data, so it is kept. The untouched
        // help file is removed and reported.
        write(user + "/Resource/TC002.zip", "my own set 2");
        QVERIFY(QFile::remove(data + "/Resource/TC002.zip"));
        QVERIFY(QFile::remove(data + "/ZELT_2CFREE.hlp"));
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(r.ok);
        QCOMPARE(r.removed, QStringList({"ZELT_2CFREE.hlp"}));
        QVERIFY(!QFileInfo::exists(user + "/ZELT_2CFREE.hlp"));
        QCOMPARE(read(user + "/Resource/TC002.zip"), QByteArray("my own set 2"));
    }

    // A damaged record cannot make the sync remove anything outside the folder.
    void damagedRecordStaysInside()
    {
        QVERIFY(syncAppFolder(data, user).ok);
        const QString outside = tmp->path() + QStringLiteral("/outside.txt");
        write(outside, "keep");
        // Appends record lines in "sum  path" form whose sum matches the outside file's content:
        // one with a relative path leading out, one with an absolute path, and one malformed line.
        // None may lead to a removal, and the sync must still succeed.
        QFile record(user + '/' + syncRecordName());
        QVERIFY(record.open(QIODevice::Append));
        const QByteArray sum = QCryptographicHash::hash("keep", QCryptographicHash::Sha256).toHex();
        record.write(sum + "  ../../../outside.txt\n" + sum + "  " + outside.toUtf8() + "\nno separator\n");
        record.close();
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(r.ok);
        QCOMPARE(r.removed, QStringList());
        QCOMPARE(read(outside), QByteArray("keep"));
    }

    // A file that cannot be written is reported, the others are copied, and the next sync completes the work.
    void failedCopyIsReportedAndRetried()
    {
        // A plain file at Resource/pdos blocks creating that folder, so only PDUMMY.COM can fail.
        // The other files are still copied, and no record is written, so the next sync compares
        // everything again.
        write(user + "/Resource/pdos", "a file where the folder belongs");
        SyncResult r = syncAppFolder(data, user);
        QVERIFY(!r.ok);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY2(r.errors[0].contains("PDUMMY.COM"), qPrintable(r.errors[0]));
        QCOMPARE(read(user + "/Resource/TC001.zip"), QByteArray("set 1, first edition"));
        QVERIFY2(!QFileInfo::exists(user + '/' + syncRecordName()), "no record after a failed sync");

        // Once the blocking file is gone, only the missing file is copied and the record is
        // written.
        QVERIFY(QFile::remove(user + "/Resource/pdos"));
        r = syncAppFolder(data, user);
        QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
        QCOMPARE(r.copied, QStringList({"Resource/pdos/PDUMMY.COM"}));
        QVERIFY(QFileInfo::exists(user + '/' + syncRecordName()));
    }

    void folderThatCannotBeCreated()
    {
        // A file named blocked makes blocked/app impossible to create; nothing is copied and the
        // error names the folder.
        write(tmp->path() + "/blocked", "a file");
        const SyncResult r = syncAppFolder(data, tmp->path() + "/blocked/app");
        QVERIFY(!r.ok);
        QVERIFY(r.copied.isEmpty());
        QVERIFY2(r.errors.value(0).contains("blocked/app"), qPrintable(r.errors.join('\n')));
    }

    void helpNamesTheFolders()
    {
        // Checks only that each word appears in the text: the environment variables, both folders
        // for the given data path, the saved-copy folder and a sample DOS path.
        const QString help = foldersHelp(QStringLiteral("/opt/zelt/share/zelt"));
        for (const char *word :
             {"Environment:", "Files:", "ZELT_APP_DIR", "ZELT_DRIVES", "ZELT_BANK_PASSWORD", "XDG_DATA_HOME",
              "/opt/zelt/share/zelt", "~/.local/share/zelt/app", "Reload", "C:\\WEXAM\\24010001"}) {
            QVERIFY2(help.contains(QLatin1String(word)), word);
        }
    }

    // Whatever the per-user folder holds at a data file's name is replaced, never followed or opened: a link to an
    // outside file, a FIFO, a link to a device. With or without the record of the last sync, nothing waits.
    void oddEntriesAreReplacedNotFollowed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withRecord");
        // Eight rows: four kinds of odd entry, each before any sync and after one.
        for (const bool record : {false, true}) {
            for (const char *kind : {"link outside", "fifo", "link to /dev/zero", "link to a fifo"}) {
                QTest::addRow("%s, %s", kind, record ? "after a sync" : "first sync")
                    << QString::fromLatin1(kind) << record;
            }
        }
    }
    void oddEntriesAreReplacedNotFollowed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withRecord);
        // After a sync, the installed TC001 changes so the sync has a reason to copy it over the
        // recorded entry. Without a record, only the Resource folder exists.
        if (withRecord) {
            QVERIFY(syncAppFolder(data, user).ok);
            write(data + "/Resource/TC001.zip", "set 1, second edition");
        } else {
            QVERIFY(QDir().mkpath(user + "/Resource"));
        }
        const QString entry = user + "/Resource/TC001.zip";
        const QString outside = tmp->path() + "/outside";
        write(outside, "the user's own file");
        // Removes the regular copy so the odd entry can take its name.
        QFile::remove(entry);
        const QByteArray entryName = QFile::encodeName(entry);
        if (kind == "link outside") {
            QVERIFY(QFile::link(outside, entry));
        } else if (kind == "fifo") {
            // Opening a FIFO for reading blocks until a writer appears, and reading /dev/zero
            // never ends; the time limit below catches a sync that opens or reads such an entry.
            QCOMPARE(::mkfifo(entryName.constData(), 0600), 0);
        } else if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), entry));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(outside + ".fifo").constData(), 0600), 0);
            QVERIFY(QFile::link(outside + ".fifo", entry));
        }
        QElapsedTimer clock;
        clock.start();
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
        QVERIFY(r.copied.contains(QStringLiteral("Resource/TC001.zip")));
        struct stat st {
        };
        // lstat does not follow links, so this proves the entry is now a regular file rather than
        // a link that was written through.
        QVERIFY(::lstat(entryName.constData(), &st) == 0 && S_ISREG(st.st_mode));
        QCOMPARE(read(entry), read(data + "/Resource/TC001.zip"));
        // The outside file keeps its content, so the link was replaced rather than followed.
        QCOMPARE(read(outside), QByteArray("the user's own file"));
    }

    // A folder of the per-user folder that is a link leads nowhere: nothing is written through it.
    void linkedFolderIsNotWrittenThrough()
    {
        const QString outside = tmp->path() + "/elsewhere";
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(user));
        // Resource is a link to a folder outside the per-user folder. The sync must fail and leave
        // the link target empty, hidden entries included.
        QVERIFY(QFile::link(outside, user + "/Resource"));
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(!r.ok);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A FIFO or a link to /dev/zero in place of the sync record is no record, and no reason to wait.
    void oddRecordIsIgnored_data()
    {
        // A FIFO blocks a reader, and /dev/zero never ends; either read as a record would stall
        // the sync.
        QTest::addColumn<bool>("fifo");
        QTest::newRow("fifo") << true;
        QTest::newRow("link to /dev/zero") << false;
    }
    void oddRecordIsIgnored()
    {
        QFETCH(bool, fifo);
        QVERIFY(QDir().mkpath(user));
        const QString record = user + QLatin1Char('/') + syncRecordName();
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        } else {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), record));
        }
        QElapsedTimer clock;
        clock.start();
        const SyncResult r = syncAppFolder(data, user);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY2(r.ok, qPrintable(r.errors.join('\n')));
        // After the sync the record must be a regular file in place of the odd entry, not a link.
        QVERIFY(QFileInfo(record).isFile() && !QFileInfo(record).isSymLink());
    }

    // A relative XDG_DATA_HOME is not valid and is ignored, for the per-user folder and for the drives alike.
    void relativeXdgIsIgnored()
    {
        // EnvDrives unsets ZELT_DRIVES for this scope, so drivesRoot also depends only on
        // XDG_DATA_HOME. Both fall back to folders under the home directory; cleanup restores
        // XDG_DATA_HOME.
        qputenv("XDG_DATA_HOME", "relative/data");
        const EnvDrives noDrives;
        QCOMPARE(perUserAppDir(), QDir::homePath() + QStringLiteral("/.local/share/zelt/app"));
        QCOMPARE(drivesRoot(), QDir::homePath() + QStringLiteral("/.local/share/zelt"));
    }
};

// Runs the tests with a console application object and no GUI. The class declares Q_OBJECT inside
// this .cpp, so the moc output is included right after.
QTEST_GUILESS_MAIN(AppFolderTest)
#include "tst_appfolder.moc"
