#pragma once

#include <QString>
#include <array>
#include <memory>

namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::paper
{

class BuildSet;
class ClsSet;

/// Fills builder from one section ("blank", "modi", "prog") of the index file state.DownloadIni(), with every path
/// prefixed by state.ResTempFolder. Keys without a value leave text fields "" and list fields unset.
void FillBuildSet(const startup::ExamState &state, BuildSet &builder, const QString &section);

/// Releases BlankSet, ModiSet and ProgSet.
void ClearSets(startup::ExamState &state);

/// True when the marker log state.MarkerFolder() + "\ZELT_FREE.log" exists and contains the marker text.
/// The log is deleted either way.
bool MarkerFound(const startup::ExamState &state);

/// ClearSets(), then builds BlankSet, ModiSet and ProgSet from the index file, in that order.
void BuildAllSets(startup::ExamState &state);

/// Why a set could not be opened by openSet(). Refused: an entry was unsafe (a path leaving the unpack
/// folder, a link, a device); OverLimit: the archive crossed an extraction limit.
enum class SetOpenError {
    None,
    BadNumber,
    MissingArchive,
    WrongPassword,
    DamagedArchive,
    Refused,
    OverLimit,
    MarkerFailed,
    NoIndex
};
QString describe(SetOpenError e); ///< one English line for tools

/// What openSet() came to: the reason and what the extraction or the index reading said about it.
struct SetOpened {
    SetOpenError error = SetOpenError::None;
    QString detail; ///< for example the entry that was refused; may be empty

    bool ok() const { return error == SetOpenError::None; }
    /// describe(error), followed by ": " and the detail when there is one.
    QString description() const;
};

/// Opens one set: makes unpackFolder (Windows or host path, ending with its separator) the state's ResTempFolder,
/// unpacks the archive zip (Windows or host path) into it with the settings of a draw, tests the marker log in
/// MarkerFolder() and builds BlankSet, ModiSet and ProgSet from the index file DownloadIni().
/// The draw and the tools open sets through this one function, so both refuse the same archives: a missing,
/// foreign, damaged or wrongly encrypted one, one holding an unsafe entry or crossing an extraction limit, one
/// without the marker text or without its index file. An index the sets cannot be built from is NoIndex with the
/// failure's description as detail.
SetOpened openSet(startup::ExamState &state, const QString &zip, const QString &unpackFolder);

/// Where an unpacked set lies: the unpack folder (host path ending with "/"), its index file and the folder of its
/// marker log.
struct SetFolders {
    QString unpackFolder;
    QString indexFile;
    QString markerFolder;

    /// The folders of a set unpacked into unpackFolder (host path).
    static SetFolders inside(const QString &unpackFolder);
};

/// The question sets of one set in paper order (fill-in, correction, design).
using PaperSets = std::array<std::shared_ptr<ClsSet>, 3>;

/// What openSetAt() came to: how the opening went and, on success, the three question sets.
struct SetOpenedAt {
    SetOpened opened;
    PaperSets sets;
};

/// Opens set n of the archives in bankFolder (host path) into unpackFolder (host path, emptied first) with the same
/// extraction, marker test and index reading as a draw, and returns the question sets as a value: no process-wide
/// state is read or changed, so an exam's paper and unpack folder stay as they are.
SetOpenedAt openSetAt(int n, const QString &bankFolder, const QString &unpackFolder);

/// For tools: unpacks set n of the archives in bankFolder (host path) into unpackFolder (host path, emptied
/// first) with the same extraction, marker test and index reading as a draw; on success the state's BlankSet,
/// ModiSet and ProgSet hold the set and its ResTempFolder is unpackFolder.
SetOpened openSetForTool(startup::ExamState &state, int n, const QString &bankFolder, const QString &unpackFolder);

} // namespace zelt::paper
