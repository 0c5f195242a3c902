/*
 * Unpacks a ZIP archive with libarchive into a target folder. It refuses links, non-files and
 * paths that leave the target, and refuses the whole archive once it crosses the name, depth,
 * entry-count or byte limits. UnzipArchive checks the archive file, opens it with the bank
 * password and passes each readable header to Extraction::entry, which filters and validates it
 * and then either makes a folder through folderFor or calls writeFile. writeFile streams the data
 * through copyData into a temporary file and renames it into place. Folder caches a case-folded
 * listing of each folder visited, and Outcome collects faults so the most serious one is reported.
 */
#include "paper/VBUnzBas.h"

#include "paper/BankSettings.h"
#include "paper/ZipSupport.h"
#include "platform/CtypeLocale.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelt::paper::VBUnzBas
{

namespace
{

// Caps how many include or exclude patterns are tried, whatever the count fields say.
constexpr qint32 maxNames = 100;
// After this many unreadable headers in a row the read loop gives up.
constexpr int maxConsecutiveHeaderFailures = 8;

void addMessage(QString &messages, const QString &text)
{
    // A leading newline becomes CRLF, so a text that starts with a newline before "abc" appends
    // CR, LF, "abc"; any other text is appended unchanged.
    if (text.startsWith(QLatin1Char('\n'))) {
        messages += QStringLiteral("\r\n") + text.mid(1);
    } else {
        messages += text;
    }
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Keeps the first description of each fault an extraction met; the most serious one is reported.
class Outcome
{
  public:
    // Keeps only the first description of each fault kind, but every note raises m_count, and
    // failure() reports that count when it is above one.
    void note(UnzFault fault, const QString &description)
    {
        std::optional<QString> &first = m_first[static_cast<std::size_t>(fault)];
        if (!first) {
            first = description;
        }
        ++m_count;
    }
    int count() const { return m_count; }
    /// The most serious fault noted, if any.
    std::optional<UnzipFailure> failure() const
    {
        // Checks WrongPassword first, then Damaged, then Refused; slots of any other kind are
        // never looked at here.
        for (const UnzFault f : {UnzFault::WrongPassword, UnzFault::Damaged, UnzFault::Refused}) {
            if (const std::optional<QString> &first = m_first[static_cast<std::size_t>(f)]) {
                QString text = *first;
                if (m_count > 1) {
                    // The count covers every note, so two damaged entries and one refused entry
                    // give the first damaged description followed by "(3 entries failed or were
                    // refused in all)".
                    text += QStringLiteral(" (%1 entries failed or were refused in all)").arg(m_count);
                }
                return UnzipFailure(f, text);
            }
        }
        return std::nullopt;
    }

  private:
    // Has one slot per UnzFault value up to OverLimit, indexed by the enum's integer value.
    std::array<std::optional<QString>, static_cast<std::size_t>(UnzFault::OverLimit) + 1> m_first;
    int m_count = 0;
};

// Wildcard match of the stored name: "*" any run of characters (separators included), "?" one character.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    // Greedy match with one backtrack point. starP remembers the last star and starN where its
    // match began; on a mismatch the star takes one more character. Example: pattern "a*c" with
    // name "abc": the star is seen at n=1, "c" fails against "b", the match backtracks to n=2, "c"
    // matches, and the result is true.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == pattern.size();
}

QString slashed(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

bool matchesAny(const QStringList &patterns, qint32 count, const QString &name)
{
    // Tries the first count patterns, but never more than maxNames nor more than the list holds.
    // Empty patterns are passed over.
    const qsizetype n = qMin<qsizetype>(qMin<qsizetype>(count, maxNames), patterns.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Backslashes in a pattern are turned into slashes, so a pattern with a backslash matches
        // the stored name with a slash.
        if (!patterns[i].isEmpty() && wildcardMatch(slashed(patterns[i]), name)) {
            return true;
        }
    }
    return false;
}

bool selected(const UnzSettings &s, const QString &name)
{
    // A positive include count means the name must match some include pattern. After that, a
    // positive exclude count drops it if any exclude pattern matches. A zero count turns its list
    // off, as settingsForDraw sets both.
    if (s.UnzIncludeCount > 0 && !matchesAny(s.UnzIncludeNames, s.UnzIncludeCount, name)) {
        return false;
    }
    return !(s.UnzExcludeCount > 0 && matchesAny(s.UnzExcludeNames, s.UnzExcludeCount, name));
}

// The folder components of a stored name, or nothing when the name would leave the target folder:
// absolute, with a drive letter or stream designator, or with a ".." component (also as Windows reads it,
// with trailing dots and blanks dropped). "." and empty components are dropped.
std::optional<QStringList> safeComponents(const QString &name)
{
    const QString s = slashed(name);
    // A leading slash means an absolute path. Any colon covers both a drive letter such as "C:"
    // and a stream designator such as "a.txt:s".
    if (s.startsWith(QLatin1Char('/')) || s.contains(QLatin1Char(':'))) {
        return std::nullopt;
    }
    QStringList parts;
    const QStringList raw = s.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : raw) {
        if (part == QLatin1String(".")) {
            continue;
        }
        QString trimmed = part;
        while (trimmed.endsWith(QLatin1Char(' '))) {
            trimmed.chop(1);
        }
        bool onlyDots = !trimmed.isEmpty();
        for (const QChar c : trimmed) {
            onlyDots = onlyDots && c == QLatin1Char('.');
        }
        // After trailing blanks are dropped, any component of two or more dots alone is refused:
        // "..", ".. " and "..." all count.
        if (onlyDots && trimmed.size() >= 2) {
            return std::nullopt;
        }
        // Keeps the component untrimmed, so the name on disk is built from it exactly as stored.
        parts.append(part);
    }
    return parts;
}

QString decodeName(const QByteArray &raw, const QSet<QByteArray> &utf8Names)
{
    // utf8Names holds the raw names the archive flags as UTF-8; every other name is decoded as
    // GBK.
    return utf8Names.contains(raw) ? QString::fromUtf8(raw) : platform::gbk::decode(raw);
}

// Text for the overwrite question: the target folder as the caller gave it, then the stored path.
QString displayPath(const QString &targetDir, const QStringList &components)
{
    // Joins with backslashes, so the question shows a Windows-style path.
    return platform::paths::join(targetDir, components.join(QLatin1Char('\\')));
}

// Names on disk are matched without regard to letter case, as Windows does.
QString folded(const QString &name)
{
    return name.toCaseFolded();
}

struct ArchiveCloser {
    // Frees the libarchive reader when its unique_ptr leaves scope, on every return path of
    // UnzipArchive.
    void operator()(struct archive *a) const { archive_read_free(a); }
};

bool isPasswordError(struct archive *a)
{
    const char *e = archive_error_string(a);
    // A read error counts as a wrong password when libarchive's message contains "passphrase", in
    // any letter case.
    return e && QByteArray(e).toLower().contains("passphrase");
}

QString archiveError(struct archive *a, const char *fallback)
{
    const char *e = archive_error_string(a);
    // Uses the fallback text only when libarchive gives no message.
    return e ? QString::fromLocal8Bit(e) : QString::fromLatin1(fallback);
}

// One folder below (or at) the target folder as this extraction knows it. Its names are listed from disk once,
// at the first visit, and kept up to date by the extraction, so no entry rescans a folder.
struct Folder {
    QString host;
    bool listed = false;
    bool created = false; // made by this extraction
    bool stored = false;  // named by a folder entry of the archive
    // exact holds names as listed, for an exact lookup; names maps each folded name to its
    // spelling on disk.
    QSet<QString> exact;
    QHash<QString, QString> names; // folded name -> name on disk
    // Child folders already seen, keyed by folded component, so folderFor finds them without
    // touching the disk.
    std::unordered_map<QString, std::unique_ptr<Folder>> sub;

    void list()
    {
        if (listed) {
            return;
        }
        // Set before listing; a folder this extraction created starts with listed true and is
        // never read from disk.
        listed = true;
        const QStringList entries =
            QDir(host).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            add(entry);
        }
    }
    void add(const QString &name)
    {
        exact.insert(name);
        names.insert(folded(name), name);
    }
    /// The name on disk for name (the exact one preferred), or an empty text when nothing of that name exists.
    QString lookup(const QString &name)
    {
        list();
        // An exact match wins; otherwise the match ignores case, so "Readme.TXT" finds
        // "README.txt". When several names fold alike, the one added last is returned.
        return exact.contains(name) ? name : names.value(folded(name));
    }
};

// Why writing an entry's data stopped.
enum class Copy { Done, ReadError, WriteError, OverTotal, OverStated };

struct Extraction {
    // Holds references to the caller's settings and result, so both must outlive the Extraction.
    Extraction(const UnzSettings &settings, UnzResult &result) : s(settings), r(result) {}

    const UnzSettings &s;
    UnzResult &r;
    struct archive *a = nullptr;
    std::unique_ptr<Folder> root;
    QSet<QByteArray> utf8Names;
    // Set once the candidate cancels an overwrite question. After that no question is asked and
    // existing files are kept.
    bool replaceNoMore = false;
    Outcome outcome;
    // Bytes written across all entries, checked against UnzLimits.totalBytes.
    qint64 written = 0;
    // Kept in creation order, so the reverse walks below remove children before their parents.
    std::vector<Folder *> createdFolders; // in creation order
    QStringList createdFiles;             // host paths
    // Once set, the header loop in UnzipArchive stops and removeCreated undoes the extraction.
    std::optional<QString> overLimit;     // set once the archive crossed a limit

    void entry(struct archive_entry *e);
    void writeFile(struct archive_entry *e, const QString &name, const QStringList &components);
    Folder *folderFor(const QStringList &components, QString &why);
    Copy copyData(QFile &out, qint64 stated, QString &error);
    void refuseArchive(const QString &description);
    void removeCreated();
    void removeEmptyFolders();
    void message(const QString &text) { addMessage(r.UnzMessages, text); }
    void fail(UnzFault fault, const QString &text, const QString &description)
    {
        message(text);
        outcome.note(fault, description);
    }
};

void Extraction::refuseArchive(const QString &description)
{
    // Sends the message to the result; the description becomes part of the OverLimit failure text.
    message(QStringLiteral("refused: %1\n").arg(description));
    overLimit = description;
}

// The existing or new folder for components below the target folder, created as needed. A symbolic link on the
// way is refused so nothing lands outside the target.
Folder *Extraction::folderFor(const QStringList &components, QString &why)
{
    Folder *current = root.get();
    for (const QString &component : components) {
        const QString key = folded(component);
        const auto known = current->sub.find(key);
        if (known != current->sub.end()) {
            current = known->second.get();
            continue;
        }
        auto child = std::make_unique<Folder>();
        // lookup lists the parent on first use, so an existing folder whose name differs only in
        // case is reused.
        const QString onDisk = current->lookup(component);
        if (!onDisk.isEmpty()) {
            child->host = current->host + QLatin1Char('/') + onDisk;
            const QFileInfo fi(child->host);
            // Tested before isDir, because QFileInfo follows links and a link to a folder would
            // pass isDir.
            if (fi.isSymLink()) {
                why = QStringLiteral("a link is in the way");
                return nullptr;
            }
            if (!fi.isDir()) {
                why = QStringLiteral("a file is in the way");
                return nullptr;
            }
        } else {
            child->host = current->host + QLatin1Char('/') + component;
            // mkdir makes one level only; the parent was found or made in the step before.
            if (!QDir().mkdir(child->host)) {
                why = QStringLiteral("cannot create folder");
                return nullptr;
            }
            // A new folder is empty, so it is marked listed. The parent learns the name, so later
            // lookups find it.
            child->created = true;
            child->listed = true;
            current->add(component);
            createdFolders.push_back(child.get());
        }
        Folder *next = child.get();
        current->sub.emplace(key, std::move(child));
        current = next;
    }
    return current;
}

// Copies the data of the current entry into out, never past the archive's byte limit nor past the size the
// entry's header states (when it states one).
Copy Extraction::copyData(QFile &out, qint64 stated, QString &error)
{
    static constexpr qsizetype chunk = 64 * 1024;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 entryBytes = 0;
    for (;;) {
        // Reads up to 64 KiB of the current entry per call; a return of 0 marks the entry's end.
        const la_ssize_t n = archive_read_data(a, buffer.data(), static_cast<size_t>(buffer.size()));
        if (n == 0) {
            return Copy::Done;
        }
        if (n < 0) {
            error = archiveError(a, "read error");
            return Copy::ReadError;
        }
        // Checked before writing, so no part of the chunk that crosses the stated size is written:
        // with a stated size of 100 and a first chunk of 120 bytes, nothing is written.
        if (stated >= 0 && entryBytes + n > stated) {
            return Copy::OverStated;
        }
        // written includes earlier entries, so the limit applies to the archive as a whole.
        if (written + n > s.UnzLimits.totalBytes) {
            return Copy::OverTotal;
        }
        if (out.write(buffer.constData(), n) != n) {
            error = QStringLiteral("write error: ") + out.errorString();
            return Copy::WriteError;
        }
        entryBytes += n;
        written += n;
    }
}

void Extraction::entry(struct archive_entry *e)
{
    const char *rawName = archive_entry_pathname(e);
    // A header without a readable pathname counts as damaged, and its data is skipped.
    if (!rawName) {
        fail(UnzFault::Damaged, QStringLiteral("skipped: entry name cannot be read\n"),
             QStringLiteral("an entry name cannot be read"));
        archive_read_data_skip(a);
        return;
    }
    const QString name = decodeName(QByteArray(rawName), utf8Names);
    // An overlong name refuses the whole archive. The name in the message is cut to the limit and
    // followed by "...".
    if (name.size() > s.UnzLimits.nameLength) {
        refuseArchive(QStringLiteral("the name of entry %1 is longer than %2 characters")
                          .arg(quoted(name.left(s.UnzLimits.nameLength) + QStringLiteral("...")))
                          .arg(s.UnzLimits.nameLength));
        return;
    }
    const QString stored = slashed(name);
    // Filtering uses the slashed name, so patterns always see forward slashes.
    if (!selected(s, stored)) {
        archive_read_data_skip(a);
        return;
    }
    // List-only mode reports each selected entry's size, right-aligned in ten characters, and its
    // name, and writes nothing.
    if (s.UnzListOnly != 0) {
        message(QStringLiteral("%1  %2\n").arg(archive_entry_size(e), 10).arg(name));
        archive_read_data_skip(a);
        return;
    }
    const auto type = archive_entry_filetype(e);
    // An entry counts as a folder either by its type or by a trailing slash in its name.
    const bool folder = type == AE_IFDIR || stored.endsWith(QLatin1Char('/'));
    // Symbolic and hard links are refused whatever their type field says.
    if (type == AE_IFLNK || archive_entry_symlink(e) || archive_entry_hardlink(e)) {
        fail(UnzFault::Refused, QStringLiteral("refused (link): %1\n").arg(name),
             QStringLiteral("entry %1 refused: it is a link").arg(quoted(name)));
        archive_read_data_skip(a);
        return;
    }
    // Type 0 (no type recorded) passes as a file; any type that is neither folder nor regular file
    // is refused.
    if (!folder && type != AE_IFREG && type != 0) {
        fail(UnzFault::Refused, QStringLiteral("refused (not a file): %1\n").arg(name),
             QStringLiteral("entry %1 refused: it is not a file").arg(quoted(name)));
        archive_read_data_skip(a);
        return;
    }
    const std::optional<QStringList> components = safeComponents(name);
    if (!components) {
        fail(UnzFault::Refused, QStringLiteral("refused (path leaves the target folder): %1\n").arg(name),
             QStringLiteral("entry %1 refused: its path leaves the target folder").arg(quoted(name)));
        archive_read_data_skip(a);
        return;
    }
    // Depth counts components after "." and empty parts were dropped. The message shows at most
    // the first three.
    if (components->size() > s.UnzLimits.depth) {
        refuseArchive(QStringLiteral("entry %1 is more than %2 levels deep")
                          .arg(quoted(components->mid(0, 3).join(QLatin1Char('/')) + QStringLiteral("/...")))
                          .arg(s.UnzLimits.depth));
        return;
    }
    if (folder) {
        archive_read_data_skip(a);
        // When folders are not kept, or the name reduces to nothing (such as "./"), a folder entry
        // makes nothing.
        if (s.UnzKeepDirs == 0 || components->isEmpty()) {
            return;
        }
        QString why;
        if (Folder *f = folderFor(*components, why)) {
            // Marks the folder as named by the archive, so removeEmptyFolders leaves it even when
            // it is empty.
            f->stored = true;
            message(QStringLiteral("   creating: %1\n").arg(name));
        } else {
            fail(UnzFault::Damaged, QStringLiteral("failed (%1): %2\n").arg(why, name),
                 QStringLiteral("entry %1 cannot be written: %2").arg(quoted(name), why));
        }
        return;
    }
    if (components->isEmpty()) {
        fail(UnzFault::Refused, QStringLiteral("refused (no file name): %1\n").arg(name),
             QStringLiteral("entry %1 refused: it has no file name").arg(quoted(name)));
        archive_read_data_skip(a);
        return;
    }
    // Without kept folders only the last component is used, so "a/b/c.txt" lands as "c.txt"
    // directly in the target folder.
    writeFile(e, name, s.UnzKeepDirs != 0 ? *components : QStringList{components->last()});
}

void Extraction::writeFile(struct archive_entry *e, const QString &name, const QStringList &components)
{
    const auto cannot = [&](const QString &why) {
        fail(UnzFault::Damaged, QStringLiteral("failed (%1): %2\n").arg(why, name),
             QStringLiteral("entry %1 cannot be written: %2").arg(quoted(name), why));
    };
    QString why;
    // All components but the last form the folder path; an empty path returns the root folder
    // itself.
    Folder *folder = folderFor(components.mid(0, components.size() - 1), why);
    if (!folder) {
        cannot(why);
        archive_read_data_skip(a);
        return;
    }
    const QString fileName = components.last();
    const QString onDisk = folder->lookup(fileName);
    // An existing name in another letter case is reused, so the file on disk keeps its spelling.
    const QString dest = folder->host + QLatin1Char('/') + (onDisk.isEmpty() ? fileName : onDisk);
    if (!onDisk.isEmpty()) {
        const QFileInfo existing(dest);
        // A real folder blocks the file; a link, even one to a folder, is replaced by the rename
        // below.
        if (existing.isDir() && !existing.isSymLink()) {
            cannot(QStringLiteral("a folder is in the way"));
            archive_read_data_skip(a);
            return;
        }
        // UnzOverwrite replaces without asking. Otherwise the candidate is asked, unless prompting
        // is off or was cancelled earlier.
        bool replace = s.UnzOverwrite != 0;
        if (!replace && s.UnzPromptOverwrite != 0 && !replaceNoMore) {
            const platform::Dialogs::Answer answer = platform::dialogs().message(
                QStringLiteral("Overwrite ") + displayPath(s.UnzTargetDir, components) + QStringLiteral("?"),
                QStringLiteral("VBUnZip32 - File Already Exists!"), platform::Dialogs::Buttons::YesNoCancel,
                platform::Dialogs::Icon::Warning);
            // No and Cancel both keep the existing file; Cancel also stops every later question.
            replace = answer == platform::Dialogs::Answer::Yes;
            if (answer == platform::Dialogs::Answer::Cancel) {
                replaceNoMore = true;
                message(QStringLiteral("replacing cancelled\n"));
            }
        }
        if (!replace) {
            message(QStringLiteral("skipped (exists): %1\n").arg(name));
            ++r.skipped;
            archive_read_data_skip(a);
            return;
        }
    }
    // The entry goes to a temporary file beside its destination and replaces it only when it read completely,
    // so a wrong password or damaged data never leaves a partial file. A link in the way is replaced itself,
    // never written through. The file is not forced to disk: the unpack folder is made afresh by every draw.
    QTemporaryFile out(folder->host + QStringLiteral("/.unz-XXXXXX"));
    if (!out.open()) {
        cannot(QStringLiteral("cannot write"));
        archive_read_data_skip(a);
        return;
    }
    // -1 means the header states no size; copyData then checks only the archive total.
    const qint64 stated = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
    QString error;
    switch (copyData(out, stated, error)) {
    case Copy::Done:
        break;
    // Refusals return before the rename, so the QTemporaryFile removes its file when it leaves
    // scope.
    case Copy::OverStated:
        refuseArchive(QStringLiteral("entry %1 holds more data than the %2 bytes its header states")
                          .arg(quoted(name))
                          .arg(stated));
        return;
    case Copy::OverTotal:
        refuseArchive(QStringLiteral("entry %1 takes the archive over %2 bytes in total")
                          .arg(quoted(name))
                          .arg(s.UnzLimits.totalBytes));
        return;
    case Copy::ReadError:
        if (isPasswordError(a)) {
            fail(UnzFault::WrongPassword, QStringLiteral("failed (wrong password): %1\n").arg(name),
                 QStringLiteral("entry %1 cannot be decrypted (wrong password)").arg(quoted(name)));
        } else {
            fail(UnzFault::Damaged, QStringLiteral("failed (%1): %2\n").arg(error, name),
                 QStringLiteral("entry %1 cannot be read: %2").arg(quoted(name), error));
        }
        return;
    case Copy::WriteError:
        cannot(error);
        return;
    }
    // Sets owner read and write and read-only for group and others, whatever the archive recorded.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                       QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (archive_entry_mtime_is_set(e)) {
        out.setFileTime(QDateTime::fromSecsSinceEpoch(archive_entry_mtime(e)), QFileDevice::FileModificationTime);
    }
    out.close();
    std::error_code ec;
    // The rename swaps the finished file in under the destination name, replacing any file or link
    // already there.
    std::filesystem::rename(QFile::encodeName(out.fileName()).toStdString(), QFile::encodeName(dest).toStdString(), ec);
    if (ec) {
        cannot(QStringLiteral("cannot write"));
        return;
    }
    // The temporary name is now the destination, so automatic removal is turned off only after the
    // rename succeeded.
    out.setAutoRemove(false);
    // Only new files are recorded for removal; a file that was replaced stays even if the archive
    // is later refused.
    if (onDisk.isEmpty()) {
        folder->add(fileName);
        createdFiles.append(dest);
    }
    ++r.extracted;
    message(QStringLiteral(" extracting: %1\n").arg(name));
}

// Undoes a refused archive: the files and folders this extraction created go again (files it replaced stay).
void Extraction::removeCreated()
{
    for (const QString &file : std::as_const(createdFiles)) {
        QFile::remove(file);
    }
    for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it) {
        // Reverse creation order removes deeper folders first; rmdir leaves any folder that is not
        // empty.
        QDir().rmdir((*it)->host);
    }
}

// Folders that were made only to hold files that then could not be written (wrong password, damaged data).
void Extraction::removeEmptyFolders()
{
    for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it) {
        // Folders named by the archive itself stay, even when empty.
        if (!(*it)->stored) {
            QDir().rmdir((*it)->host); // fails, as it should, when the folder holds anything
        }
    }
}

} // namespace

// Settings for unpacking a drawn set: keep folders, ask before replacing, use the bank password
// and take every entry.
UnzSettings settingsForDraw(const QString &zipFile, const QString &targetDir)
{
    UnzSettings s;
    s.UnzZipFile = zipFile;
    s.UnzTargetDir = targetDir;
    s.UnzKeepDirs = 1;
    s.UnzPromptOverwrite = 1;
    s.UnzOverwrite = 0;
    s.UnzShowComment = 0;
    s.UnzListOnly = 0;
    s.UnzPasswordSkip = 0;
    // A single empty pattern with a count of zero, so nothing is filtered.
    s.UnzIncludeNames = QStringList{QString()};
    s.UnzIncludeCount = 0;
    s.UnzExcludeNames = QStringList{QString()};
    s.UnzExcludeCount = 0;
    return s;
}

UnzResult UnzipArchive(const UnzSettings &s)
{
    UnzResult result;
    const auto failed = [&result](UnzFault fault, const QString &description) {
        result.failure = UnzipFailure(fault, description);
        return result;
    };
    // Each early check returns a result with only the failure set, plus a message when the archive
    // path is wrong.
    if (s.UnzZipFile.isEmpty()) {
        return failed(UnzFault::NoArchive, QStringLiteral("no archive to unpack"));
    }
    const QString zipHost = platform::paths::hostPath(s.UnzZipFile);
    const QFileInfo zipInfo(zipHost);
    if (!zipInfo.isFile()) {
        const QString why = zipInfo.exists() ? QStringLiteral("archive is not a regular file: %1")
                                             : QStringLiteral("archive not found: %1");
        addMessage(result.UnzMessages, why.arg(s.UnzZipFile) + QLatin1Char('\n'));
        return failed(UnzFault::NoArchive, why.arg(s.UnzZipFile));
    }

    Extraction x(s, result);
    x.root = std::make_unique<Folder>();
    x.root->host = platform::paths::hostPath(s.UnzTargetDir);
    // In list-only mode no target folder is made.
    if (s.UnzListOnly == 0 && !QDir().mkpath(x.root->host)) {
        x.message(QStringLiteral("cannot create the target folder\n"));
        return failed(UnzFault::Damaged, QStringLiteral("cannot create the target folder %1").arg(s.UnzTargetDir));
    }
    // Collected before the read starts, so decodeName knows which raw names are UTF-8.
    x.utf8Names = zipsupport::utf8NamedEntries(zipHost);

    // Names without the UTF-8 flag come through as raw bytes (decoded from GBK here); flagged names stay
    // UTF-8 because the conversion target is pinned to UTF-8.
    const platform::ScopedCtypeLocale utf8(("C.UTF-8"));
    std::unique_ptr<struct archive, ArchiveCloser> reader(archive_read_new());
    x.a = reader.get();
    archive_read_support_format_zip(x.a);
    if (s.UnzPasswordSkip == 0) {
        // The password is applied only when it is not empty, and the local buffer is filled with
        // zeros once libarchive has been given it.
        QByteArray password = bank::archivePassword();
        if (!password.isEmpty()) {
            archive_read_add_passphrase(x.a, password.constData());
        }
        password.fill('\0');
    }
    // Opens the reader with a 64 KiB block size; a failure here reports the file as not a ZIP
    // archive.
    if (archive_read_open_filename(x.a, QFile::encodeName(zipHost).constData(), 64 * 1024) != ARCHIVE_OK) {
        x.message(QStringLiteral("not a ZIP archive: %1\n").arg(s.UnzZipFile));
        return failed(UnzFault::NotAnArchive, QStringLiteral("not a ZIP archive: %1").arg(s.UnzZipFile));
    }

    bool anyEntry = false;
    int failuresInRow = 0;
    qint64 entries = 0;
    // The loop ends at the end of the archive, on a limit, on a fatal read or after too many
    // header failures in a row.
    while (!x.overLimit) {
        struct archive_entry *e = nullptr;
        const int r = archive_read_next_header(x.a, &e);
        if (r == ARCHIVE_EOF) {
            break;
        }
        // Counts every header read, failed ones included; with a limit of 1000, the 1001st header
        // refuses the archive.
        if (++entries > s.UnzLimits.entries) {
            x.refuseArchive(QStringLiteral("the archive holds more than %1 entries").arg(s.UnzLimits.entries));
            break;
        }
        if (r == ARCHIVE_FATAL) {
            const QString why = archiveError(x.a, "");
            x.message(QStringLiteral("archive cannot be read further: %1\n").arg(why));
            // A fatal error before any good entry reports a file that is not a ZIP. After a good
            // entry, the entries so far stand and the rest is noted as damaged.
            if (!anyEntry) {
                return failed(UnzFault::NotAnArchive, QStringLiteral("not a ZIP archive: %1").arg(s.UnzZipFile));
            }
            x.outcome.note(UnzFault::Damaged, QStringLiteral("the archive cannot be read further: %1").arg(why));
            break;
        }
        // Only codes below ARCHIVE_WARN, such as ARCHIVE_FAILED, skip the header here;
        // ARCHIVE_WARN itself goes on to entry().
        if (r < ARCHIVE_WARN) {
            x.fail(UnzFault::Damaged, QStringLiteral("entry header cannot be read\n"),
                   QStringLiteral("an entry header cannot be read"));
            if (++failuresInRow >= maxConsecutiveHeaderFailures) {
                break;
            }
            continue;
        }
        // A good header resets the run of header failures.
        failuresInRow = 0;
        anyEntry = true;
        x.entry(e);
    }
    // failed counts every fault noted, refused entries included.
    result.failed = x.outcome.count();
    if (x.overLimit) {
        // A crossed limit undoes everything this extraction created; files it replaced are not
        // restored.
        x.removeCreated();
        return failed(UnzFault::OverLimit, QStringLiteral("archive %1 refused: %2").arg(s.UnzZipFile, *x.overLimit));
    }
    // Otherwise extracted files stay and only empty folders the archive did not name are removed;
    // the most serious fault becomes the failure.
    x.removeEmptyFolders();
    result.failure = x.outcome.failure();
    return result;
}

} // namespace zelt::paper::VBUnzBas
