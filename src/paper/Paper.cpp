#include "paper/Paper.h"

#include "paper/BankSettings.h"
#include "paper/QuestionSet.h"
#include "paper/VBUnzBas.h"
#include "platform/Paths.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/IniFile.h"
#include "startup/Questions.h"

#include <QDir>

#include <optional>

namespace zelt
{

namespace
{

// An index path must stay inside the unpack folder; an empty list element is kept (it names the folder itself).
QString fullPath(const ExamState &state, const QString &relative)
{
    if (!relative.isEmpty() && !paths::isContainedRelative(relative)) {
        throw Failure(QStringLiteral("题库索引中的路径越出解压文件夹: ") + relative);
    }
    return state.ResTempFolder + relative;
}

QStringList fullPaths(const ExamState &state, const QString &value)
{
    QStringList out;
    const QStringList parts = value.split(QLatin1Char('*'));
    for (const QString &p : parts) {
        out.append(fullPath(state, p));
    }
    return out;
}

} // namespace

void FillBuildSet(const ExamState &state, BuildSet &builder, const QString &section)
{
    const QString ini = state.DownloadIni();
    const auto text = [&](const QString &key) {
        const QString v = ReadIni(section, key, ini);
        return v.isEmpty() ? QString() : fullPath(state, v);
    };
    builder.setTestTM(text(QStringLiteral("tm")));
    builder.setTestDFD(text(QStringLiteral("dfd")));
    builder.setTestPX(text(QStringLiteral("px")));
    const QString twj = ReadIni(section, QStringLiteral("twj"), ini);
    if (!twj.isEmpty()) {
        builder.setTestTWJ(fullPaths(state, twj));
    }
    const QString da = ReadIni(section, QStringLiteral("da"), ini);
    if (!da.isEmpty()) {
        builder.setTestDA(fullPaths(state, da));
    }
    const QString fj = ReadIni(section, QStringLiteral("fj"), ini);
    if (!fj.isEmpty()) {
        builder.setTestFJ(fullPaths(state, fj));
    }
}

void ClearSets(ExamState &state)
{
    state.BlankSet.reset();
    state.ModiSet.reset();
    state.ProgSet.reset();
}

bool MarkerFound(const ExamState &state)
{
    const QString log = paths::join(state.MarkerFolder(), bank::markerLogName());
    if (!FileExists(log)) {
        return false;
    }
    const QString content = ReadWholeFile(log);
    continueOnError([&] { DeleteFile(log); });
    return content.contains(bank::markerText());
}

void BuildAllSets(ExamState &state)
{
    ClearSets(state);
    for (const QuestionInfo &q : questions()) {
        auto builder = std::make_shared<BuildSet>();
        FillBuildSet(state, *builder, q.Section());
        auto set = std::make_shared<ClsSet>();
        set->BuildSets(builder);
        state.*(q.set) = set;
    }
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
        return QStringLiteral("the set's index file Resource/download.ini is missing or unusable");
    }
    return QString();
}

QString SetOpened::description() const
{
    return describe(error) + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

SetOpened openSet(ExamState &state, const QString &zip, const QString &unpackFolder)
{
    state.ResTempFolder = unpackFolder;
    if (zip.isEmpty() || !FileExists(zip)) {
        return {SetOpenError::MissingArchive, {}};
    }
    const std::optional<VBUnzBas::UnzipFailure> failure =
        VBUnzBas::UnzipArchive(VBUnzBas::settingsForDraw(zip, unpackFolder)).failure;
    const bool marker = MarkerFound(state);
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
    if (!marker) {
        return {SetOpenError::MarkerFailed, {}};
    }
    if (!FileExists(state.DownloadIni())) {
        return {SetOpenError::NoIndex, {}};
    }
    if (const std::optional<QString> f = failureOf([&] { BuildAllSets(state); })) {
        return {SetOpenError::NoIndex, *f};
    }
    return {};
}

SetOpened openSetForTool(ExamState &state, int n, const QString &bankFolder, const QString &unpackFolder)
{
    if (n < 1 || n > bank::setCount) {
        return {SetOpenError::BadNumber, {}};
    }
    QDir(unpackFolder).removeRecursively();
    QDir().mkpath(unpackFolder);
    return openSet(state, bankFolder + QLatin1Char('/') + bank::archiveName(n), unpackFolder + QLatin1Char('/'));
}

} // namespace zelt
