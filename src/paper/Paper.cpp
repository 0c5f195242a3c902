/*
 * Opens a question-bank set: its archive is unpacked, the marker log is tested and consumed, and
 * the index file is read section by section into BuildSet objects, from which the three ClsSet
 * question sets are built. openWith carries the shared sequence and is given the build step.
 * openSet and openSetForTool store the sets in ExamState, setting ResTempFolder first, while
 * openSetAt builds into a local PaperSets and returns it. Every index path is checked by fullPath
 * and prefixed with the unpack folder, which must therefore end with its separator. Failures are
 * reported as a SetOpenError together with the extraction's or the build's description.
 */
#include "paper/Paper.h"

#include "paper/BankSettings.h"
#include "paper/QuestionSet.h"
#include "paper/VBUnzBas.h"
#include "platform/AppLayout.h"
#include "platform/Paths.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/IniFile.h"
#include "startup/Questions.h"

#include <QDir>
#include <QScopeGuard>

#include <functional>

#include <optional>

namespace zelt::paper
{

namespace
{

// An index path must stay inside the unpack folder; an empty list element is kept (it names the folder itself).
QString fullPath(const QString &unpackFolder, const QString &relative)
{
    // A path refused by isContainedRelative throws instead of being joined; the text is appended
    // as it is, so unpackFolder must end with its separator.
    if (!relative.isEmpty() && !platform::paths::isContainedRelative(relative)) {
        throw platform::Failure(QStringLiteral("题库索引中的路径越出解压文件夹: ") + relative);
    }
    return unpackFolder + relative;
}

QStringList fullPaths(const QString &unpackFolder, const QString &value)
{
    QStringList out;
    // Example: "a*b" gives two paths, unpackFolder+"a" and unpackFolder+"b"; "a**b" gives three,
    // the middle one being the unpack folder itself.
    const QStringList parts = value.split(QLatin1Char('*'));
    for (const QString &p : parts) {
        out.append(fullPath(unpackFolder, p));
    }
    return out;
}

SetFolders foldersOf(const startup::ExamState &state)
{
    return {state.ResTempFolder, state.DownloadIni(), state.MarkerFolder()};
}

void fillBuildSet(BuildSet &builder, const QString &section, const SetFolders &folders)
{
    const QString &ini = folders.indexFile;
    const auto text = [&](const QString &key) {
        const QString v = startup::ReadIni(section, key, ini);
        // Unlike a list element, an empty single value stays "" instead of naming the unpack
        // folder.
        return v.isEmpty() ? QString() : fullPath(folders.unpackFolder, v);
    };
    builder.setTestTM(text(QStringLiteral("tm")));
    builder.setTestDFD(text(QStringLiteral("dfd")));
    builder.setTestPX(text(QStringLiteral("px")));
    // A list key with no value calls no setter at all, so the builder's list stays unset.
    const QString twj = startup::ReadIni(section, QStringLiteral("twj"), ini);
    if (!twj.isEmpty()) {
        builder.setTestTWJ(fullPaths(folders.unpackFolder, twj));
    }
    const QString da = startup::ReadIni(section, QStringLiteral("da"), ini);
    if (!da.isEmpty()) {
        builder.setTestDA(fullPaths(folders.unpackFolder, da));
    }
    const QString fj = startup::ReadIni(section, QStringLiteral("fj"), ini);
    if (!fj.isEmpty()) {
        builder.setTestFJ(fullPaths(folders.unpackFolder, fj));
    }
}

bool markerFoundIn(const QString &markerFolder)
{
    const QString log = platform::paths::join(markerFolder, bank::markerLogName());
    if (!startup::FileExists(log)) {
        return false;
    }
    // The log is read before it is deleted; it is deleted whatever it holds and a failed deletion
    // is ignored, so a second test of the same folder returns false.
    const QString content = startup::ReadWholeFile(log);
    platform::continueOnError([&] { startup::DeleteFile(log); });
    return content.contains(bank::markerText());
}

// Builds the three question sets in paper order into sets; a failure leaves the sets built before it.
void buildSets(const SetFolders &folders, PaperSets &sets)
{
    // Slot i of sets follows the i-th entry of questions(); a throw while slot i is being built
    // leaves this slot and the later ones as they were.
    for (std::size_t i = 0; i < startup::questions().size(); ++i) {
        auto builder = std::make_shared<BuildSet>();
        fillBuildSet(*builder, startup::questions()[i].Section(), folders);
        auto set = std::make_shared<ClsSet>();
        set->BuildSets(builder);
        sets[i] = set;
    }
}

// Unpacks zip into targetDir, tests the marker log and reads the index of folders with build.
SetOpened openWith(const QString &zip, const QString &targetDir, const SetFolders &folders,
                   const std::function<void()> &build)
{
    if (zip.isEmpty() || !startup::FileExists(zip)) {
        return {SetOpenError::MissingArchive, {}};
    }
    const std::optional<VBUnzBas::UnzipFailure> failure =
        VBUnzBas::UnzipArchive(VBUnzBas::settingsForDraw(zip, targetDir)).failure;
    // The marker is tested even when extraction failed, so the log is consumed on every path that
    // reaches this far.
    const bool marker = markerFoundIn(folders.markerFolder);
    if (failure) {
        switch (failure->fault()) {
        case VBUnzBas::UnzFault::NoArchive:
            return {SetOpenError::MissingArchive, failure->description()};
        case VBUnzBas::UnzFault::WrongPassword:
            return {SetOpenError::WrongPassword, failure->description()};
        case VBUnzBas::UnzFault::NotAnArchive:
        case VBUnzBas::UnzFault::Damaged:
            return {SetOpenError::DamagedArchive, failure->description()};
        case VBUnzBas::UnzFault::Refused:
            return {SetOpenError::Refused, failure->description()};
        case VBUnzBas::UnzFault::OverLimit:
            return {SetOpenError::OverLimit, failure->description()};
        }
    }
    // The checks run in a fixed precedence: extraction fault, then marker, then index presence,
    // then the build.
    if (!marker) {
        return {SetOpenError::MarkerFailed, {}};
    }
    if (!startup::FileExists(folders.indexFile)) {
        return {SetOpenError::NoIndex, {}};
    }
    // A build failure is also NoIndex; it is told apart from a missing index by its non-empty
    // detail, as drawPaper does.
    if (const std::optional<QString> f = platform::failureOf(build)) {
        return {SetOpenError::NoIndex, *f};
    }
    return {};
}

} // namespace

void FillBuildSet(const startup::ExamState &state, BuildSet &builder, const QString &section)
{
    fillBuildSet(builder, section, foldersOf(state));
}

void ClearSets(startup::ExamState &state)
{
    state.BlankSet.reset();
    state.ModiSet.reset();
    state.ProgSet.reset();
}

bool MarkerFound(const startup::ExamState &state)
{
    return markerFoundIn(state.MarkerFolder());
}

void BuildAllSets(startup::ExamState &state)
{
    ClearSets(state);
    PaperSets sets;
    // The sets built before a failure stay in the state, as each is assigned once built.
    const auto assign = qScopeGuard([&] {
        for (std::size_t i = 0; i < startup::questions().size(); ++i) {
            state.*(startup::questions()[i].set) = sets[i];
        }
    });
    buildSets(foldersOf(state), sets);
}

QString describe(SetOpenError e)
{
    switch (e) {
    case SetOpenError::None:
        return QStringLiteral("ok");
    case SetOpenError::BadNumber:
        return QStringLiteral("the set number must be 1 to %1").arg(bank::setCount);
    case SetOpenError::MissingArchive:
        return QStringLiteral("the set's archive is missing");
    case SetOpenError::WrongPassword:
        return QStringLiteral("the set's archive cannot be read with the archive password (wrong password)");
    case SetOpenError::DamagedArchive:
        return QStringLiteral("the set's archive is damaged or not a ZIP archive");
    case SetOpenError::Refused:
        return QStringLiteral("the set's archive holds an entry that was refused as unsafe");
    case SetOpenError::OverLimit:
        return QStringLiteral("the set's archive was refused for crossing an extraction limit");
    case SetOpenError::MarkerFailed:
        return QStringLiteral("the set's marker log is missing or lacks the marker text");
    case SetOpenError::NoIndex:
        return QStringLiteral("the set's index file ") +
               QString(platform::layout::setIndexName()).replace(QLatin1Char('\\'), QLatin1Char('/')) +
               QStringLiteral(" is missing or unusable");
    }
    return QString();
}

QString SetOpened::description() const
{
    // Example: NoIndex with detail "x" gives the NoIndex line followed by ": x".
    return describe(error) + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

SetOpened openSet(startup::ExamState &state, const QString &zip, const QString &unpackFolder)
{
    // This is set before foldersOf reads the state, so foldersOf sees the new unpack folder.
    state.ResTempFolder = unpackFolder;
    return openWith(zip, unpackFolder, foldersOf(state), [&] { BuildAllSets(state); });
}

SetFolders SetFolders::inside(const QString &unpackFolder)
{
    // root ends with "/", as the plain concatenation in fullPath needs; the index name's
    // backslashes are converted for the host path.
    const QString root = unpackFolder + QLatin1Char('/');
    return {root, root + QString(platform::layout::setIndexName()).replace(QLatin1Char('\\'), QLatin1Char('/')),
            root + platform::layout::setInfoName()};
}

SetOpenedAt openSetAt(int n, const QString &bankFolder, const QString &unpackFolder)
{
    SetOpenedAt out;
    // The range is checked before anything is removed, so BadNumber leaves unpackFolder untouched.
    if (n < 1 || n > bank::setCount) {
        out.opened = {SetOpenError::BadNumber, {}};
        return out;
    }
    // The folder is emptied first so that files from an earlier opening cannot be taken for this
    // archive's marker log or index.
    QDir(unpackFolder).removeRecursively();
    QDir().mkpath(unpackFolder);
    const SetFolders folders = SetFolders::inside(unpackFolder);
    PaperSets sets;
    out.opened = openWith(bankFolder + QLatin1Char('/') + bank::archiveName(n), folders.unpackFolder, folders,
                          [&] { buildSets(folders, sets); });
    // The sets are handed back only on success; a failed build leaves out.sets all null even when
    // some slots were filled locally.
    if (out.opened.ok()) {
        out.sets = sets;
    }
    return out;
}

SetOpened openSetForTool(startup::ExamState &state, int n, const QString &bankFolder, const QString &unpackFolder)
{
    if (n < 1 || n > bank::setCount) {
        return {SetOpenError::BadNumber, {}};
    }
    QDir(unpackFolder).removeRecursively();
    QDir().mkpath(unpackFolder);
    // The added "/" gives the trailing separator that openSet requires.
    return openSet(state, bankFolder + QLatin1Char('/') + bank::archiveName(n), unpackFolder + QLatin1Char('/'));
}

} // namespace zelt::paper
