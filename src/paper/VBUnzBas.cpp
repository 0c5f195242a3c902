#include "paper/VBUnzBas.h"

#include "paper/BankSettings.h"
#include "paper/ZipSupport.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>

namespace zelt::VBUnzBas
{

QString UnzZipFile;
QString UnzTargetDir;
qint16 UnzPromptOverwrite = 0;
qint16 UnzOverwrite = 0;
qint16 UnzShowComment = 0;
qint16 UnzListOnly = 0;
qint16 UnzKeepDirs = 0;
qint16 UnzPasswordSkip = 0;
QStringList UnzIncludeNames;
qint32 UnzIncludeCount = 0;
QStringList UnzExcludeNames;
qint32 UnzExcludeCount = 0;
QString UnzMessages;
UnzResult UnzLastResult = UnzResult::Ok;

namespace
{

constexpr qint32 maxNames = 100;
constexpr int maxConsecutiveHeaderFailures = 8;

void addMessage(const QString &text)
{
    if (text.startsWith(QLatin1Char('\n'))) {
        UnzMessages += QStringLiteral("\r\n") + text.mid(1);
    } else {
        UnzMessages += text;
    }
}

// Keeps the most serious outcome of one extraction.
class Outcome
{
  public:
    void wrongPassword() { m_wrongPassword = true; }
    void damaged() { m_damaged = true; }
    void cancelled() { m_cancelled = true; }
    UnzResult result() const
    {
        if (m_wrongPassword) {
            return UnzResult::WrongPassword;
        }
        if (m_damaged) {
            return UnzResult::Damaged;
        }
        return m_cancelled ? UnzResult::Cancelled : UnzResult::Ok;
    }

  private:
    bool m_wrongPassword = false;
    bool m_damaged = false;
    bool m_cancelled = false;
};

// Wildcard match of the stored name: "*" any run of characters (separators included), "?" one character.
bool wildcardMatch(QStringView pattern, QStringView name)
{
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
    const qsizetype n = qMin<qsizetype>(qMin<qsizetype>(count, maxNames), patterns.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (!patterns[i].isEmpty() && wildcardMatch(slashed(patterns[i]), name)) {
            return true;
        }
    }
    return false;
}

bool selected(const QString &name)
{
    if (UnzIncludeCount > 0 && !matchesAny(UnzIncludeNames, UnzIncludeCount, name)) {
        return false;
    }
    return !(UnzExcludeCount > 0 && matchesAny(UnzExcludeNames, UnzExcludeCount, name));
}

// The folder components of a stored name, or nothing when the name would leave the target folder:
// absolute, with a drive letter or stream designator, or with a ".." component (also as Windows reads it,
// with trailing dots and blanks dropped). "." and empty components are dropped.
std::optional<QStringList> safeComponents(const QString &name)
{
    const QString s = slashed(name);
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
        if (onlyDots && trimmed.size() >= 2) {
            return std::nullopt;
        }
        parts.append(part);
    }
    return parts;
}

// The existing or new folder for components below root, created as needed. Existing names are matched
// without regard to case; a symbolic link on the way is refused so nothing lands outside root.
std::optional<QString> makeFolders(const QString &root, const QStringList &components, QString &why)
{
    QString current = root;
    for (const QString &component : components) {
        const QString next = paths::hostPath(current + QLatin1Char('/') + component);
        const QFileInfo fi(next);
        if (fi.isSymLink()) {
            why = QStringLiteral("a link is in the way");
            return std::nullopt;
        }
        if (!fi.exists()) {
            if (!QDir().mkdir(next)) {
                why = QStringLiteral("cannot create folder");
                return std::nullopt;
            }
        } else if (!fi.isDir()) {
            why = QStringLiteral("a file is in the way");
            return std::nullopt;
        }
        current = next;
    }
    return current;
}

QString decodeName(const QByteArray &raw, const QSet<QByteArray> &utf8Names)
{
    return utf8Names.contains(raw) ? QString::fromUtf8(raw) : gbk::decode(raw);
}

// Text for the overwrite question: the target folder as the caller gave it, then the stored path.
QString displayPath(const QStringList &components)
{
    return paths::join(UnzTargetDir, components.join(QLatin1Char('\\')));
}

struct ArchiveCloser {
    void operator()(struct archive *a) const { archive_read_free(a); }
};

// Copies the data of the current entry into out. Returns an empty text, or libarchive's error.
QString copyData(struct archive *a, QSaveFile &out)
{
    static constexpr qsizetype chunk = 64 * 1024;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), static_cast<size_t>(buffer.size()));
        if (n == 0) {
            return QString();
        }
        if (n < 0) {
            const char *e = archive_error_string(a);
            return e ? QString::fromLocal8Bit(e) : QStringLiteral("read error");
        }
        if (out.write(buffer.constData(), n) != n) {
            return QStringLiteral("write error: ") + out.errorString();
        }
    }
}

bool isPasswordError(struct archive *a)
{
    const char *e = archive_error_string(a);
    return e && QByteArray(e).toLower().contains("passphrase");
}

void setModificationTime(const QString &file, struct archive_entry *entry)
{
    if (!archive_entry_mtime_is_set(entry)) {
        return;
    }
    QFile f(file);
    if (f.open(QIODevice::Append)) {
        f.setFileTime(QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry)), QFileDevice::FileModificationTime);
    }
}

struct Extraction {
    struct archive *a = nullptr;
    QString targetRoot; // host path of the target folder
    QSet<QByteArray> utf8Names;
    bool replaceNoMore = false;
    Outcome outcome;

    void entry(struct archive_entry *e);
    void writeFile(struct archive_entry *e, const QString &name, const QStringList &components);
};

void Extraction::entry(struct archive_entry *e)
{
    const char *rawName = archive_entry_pathname(e);
    if (!rawName) {
        addMessage(QStringLiteral("skipped: entry name cannot be read\n"));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    const QString name = decodeName(QByteArray(rawName), utf8Names);
    const QString stored = slashed(name);
    if (!selected(stored)) {
        archive_read_data_skip(a);
        return;
    }
    if (UnzListOnly != 0) {
        addMessage(QStringLiteral("%1  %2\n").arg(archive_entry_size(e), 10).arg(name));
        archive_read_data_skip(a);
        return;
    }
    const auto type = archive_entry_filetype(e);
    const bool folder = type == AE_IFDIR || stored.endsWith(QLatin1Char('/'));
    if (type == AE_IFLNK || archive_entry_symlink(e) || archive_entry_hardlink(e)) {
        addMessage(QStringLiteral("refused (link): %1\n").arg(name));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    if (!folder && type != AE_IFREG && type != 0) {
        addMessage(QStringLiteral("refused (not a file): %1\n").arg(name));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    const std::optional<QStringList> components = safeComponents(name);
    if (!components) {
        addMessage(QStringLiteral("refused (path leaves the target folder): %1\n").arg(name));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    if (folder) {
        archive_read_data_skip(a);
        if (UnzKeepDirs == 0 || components->isEmpty()) {
            return;
        }
        QString why;
        if (makeFolders(targetRoot, *components, why)) {
            addMessage(QStringLiteral("   creating: %1\n").arg(name));
        } else {
            addMessage(QStringLiteral("failed (%1): %2\n").arg(why, name));
            outcome.damaged();
        }
        return;
    }
    if (components->isEmpty()) {
        addMessage(QStringLiteral("refused (no file name): %1\n").arg(name));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    writeFile(e, name, UnzKeepDirs != 0 ? *components : QStringList{components->last()});
}

void Extraction::writeFile(struct archive_entry *e, const QString &name, const QStringList &components)
{
    QString why;
    const std::optional<QString> folder = makeFolders(targetRoot, components.mid(0, components.size() - 1), why);
    if (!folder) {
        addMessage(QStringLiteral("failed (%1): %2\n").arg(why, name));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    const QString dest = paths::hostPath(*folder + QLatin1Char('/') + components.last());
    const QFileInfo existing(dest);
    if (existing.isDir() && !existing.isSymLink()) {
        addMessage(QStringLiteral("failed (a folder is in the way): %1\n").arg(name));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    if (existing.exists() || existing.isSymLink()) {
        bool replace = UnzOverwrite != 0;
        if (!replace && UnzPromptOverwrite != 0 && !replaceNoMore) {
            const Dialogs::Answer answer =
                dialogs().message(QStringLiteral("Overwrite ") + displayPath(components) + QStringLiteral("?"),
                                  QStringLiteral("VBUnZip32 - File Already Exists!"), Dialogs::Buttons::YesNoCancel,
                                  Dialogs::Icon::Warning);
            replace = answer == Dialogs::Answer::Yes;
            if (answer == Dialogs::Answer::Cancel) {
                replaceNoMore = true;
                outcome.cancelled();
            }
        }
        if (!replace) {
            addMessage(QStringLiteral("skipped (exists): %1\n").arg(name));
            archive_read_data_skip(a);
            return;
        }
        // A link is replaced itself, never written through.
        if (existing.isSymLink()) {
            QFile::remove(dest);
        }
    }
    // The entry goes to a temporary file beside its destination and replaces it only when it read completely,
    // so a wrong password or damaged data never leaves a partial file.
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly)) {
        addMessage(QStringLiteral("failed (cannot write): %1\n").arg(name));
        outcome.damaged();
        archive_read_data_skip(a);
        return;
    }
    const QString error = copyData(a, out);
    if (!error.isEmpty()) {
        out.cancelWriting();
        if (isPasswordError(a)) {
            addMessage(QStringLiteral("failed (wrong password): %1\n").arg(name));
            outcome.wrongPassword();
        } else {
            addMessage(QStringLiteral("failed (%1): %2\n").arg(error, name));
            outcome.damaged();
        }
        return;
    }
    if (!out.commit()) {
        addMessage(QStringLiteral("failed (cannot write): %1\n").arg(name));
        outcome.damaged();
        return;
    }
    setModificationTime(dest, e);
    addMessage(QStringLiteral(" extracting: %1\n").arg(name));
}

} // namespace

void resetSettings()
{
    UnzZipFile.clear();
    UnzTargetDir.clear();
    UnzPromptOverwrite = 0;
    UnzOverwrite = 0;
    UnzShowComment = 0;
    UnzListOnly = 0;
    UnzKeepDirs = 0;
    UnzPasswordSkip = 0;
    UnzIncludeNames.clear();
    UnzIncludeCount = 0;
    UnzExcludeNames.clear();
    UnzExcludeCount = 0;
    UnzMessages.clear();
    UnzLastResult = UnzResult::Ok;
}

void prepareForDraw(const QString &zipFile, const QString &targetDir)
{
    UnzZipFile = zipFile;
    UnzTargetDir = targetDir;
    UnzKeepDirs = 1;
    UnzPromptOverwrite = 1;
    UnzOverwrite = 0;
    UnzShowComment = 0;
    UnzListOnly = 0;
    UnzPasswordSkip = 0;
    UnzIncludeNames = QStringList{QString()};
    UnzIncludeCount = 0;
    UnzExcludeNames = QStringList{QString()};
    UnzExcludeCount = 0;
    UnzMessages.clear();
}

void UnzipArchive()
{
    UnzLastResult = UnzResult::NoArchive;
    if (UnzZipFile.isEmpty()) {
        return;
    }
    const QString zipHost = paths::hostPath(UnzZipFile);
    if (!QFileInfo(zipHost).isFile()) {
        addMessage(QStringLiteral("archive not found: %1\n").arg(UnzZipFile));
        return;
    }

    Extraction x;
    x.targetRoot = paths::hostPath(UnzTargetDir);
    if (UnzListOnly == 0 && !QDir().mkpath(x.targetRoot)) {
        addMessage(QStringLiteral("cannot create the target folder\n"));
        UnzLastResult = UnzResult::Damaged;
        return;
    }
    x.utf8Names = zipsupport::utf8NamedEntries(zipHost);

    // Names without the UTF-8 flag come through as raw bytes (decoded from GBK here); flagged names stay
    // UTF-8 because the conversion target is pinned to UTF-8.
    const zipsupport::ScopedCtypeLocale utf8(("C.UTF-8"));
    std::unique_ptr<struct archive, ArchiveCloser> reader(archive_read_new());
    x.a = reader.get();
    archive_read_support_format_zip(x.a);
    if (UnzPasswordSkip == 0) {
        QByteArray password = bank::archivePassword();
        if (!password.isEmpty()) {
            archive_read_add_passphrase(x.a, password.constData());
        }
        password.fill('\0');
    }
    if (archive_read_open_filename(x.a, QFile::encodeName(zipHost).constData(), 64 * 1024) != ARCHIVE_OK) {
        addMessage(QStringLiteral("not a ZIP archive: %1\n").arg(UnzZipFile));
        UnzLastResult = UnzResult::NotAnArchive;
        return;
    }

    bool anyEntry = false;
    int failuresInRow = 0;
    for (;;) {
        struct archive_entry *e = nullptr;
        const int r = archive_read_next_header(x.a, &e);
        if (r == ARCHIVE_EOF) {
            break;
        }
        if (r == ARCHIVE_FATAL) {
            const char *why = archive_error_string(x.a);
            addMessage(QStringLiteral("archive cannot be read further: %1\n")
                           .arg(why ? QString::fromLocal8Bit(why) : QString()));
            if (!anyEntry) {
                UnzLastResult = UnzResult::NotAnArchive;
                return;
            }
            x.outcome.damaged();
            break;
        }
        if (r < ARCHIVE_WARN) {
            addMessage(QStringLiteral("entry header cannot be read\n"));
            x.outcome.damaged();
            if (++failuresInRow >= maxConsecutiveHeaderFailures) {
                break;
            }
            continue;
        }
        failuresInRow = 0;
        anyEntry = true;
        x.entry(e);
    }
    UnzLastResult = x.outcome.result();
}

} // namespace zelt::VBUnzBas
