#pragma once

#include <QString>
#include <memory>

namespace zelt
{

class SetTime;
class GetTime;
class ClsSet;
class TcScoreClss;

/// The process-wide state. Every window and routine reads and writes these fields directly.
struct GlobalState {
    QString Edition;       ///< "发行版" (release) or "测试版" (test)
    QString ResTempFolder; ///< app folder + "\Resource\TEMP\" (unpack folder, ends with "\")
    QString DownloadIni;   ///< app folder + "\Resource\TEMP\Resource\download.ini"
    QString ResFolder;     ///< app folder + "\Resource"
    QString MarkerFolder;  ///< app folder + "\Resource\Temp\Resource"
    bool HasOldPaper = false;
    bool StateSaved = false;
    QString TestName;
    QString TestNumber;
    QString LoginKey; ///< "", "yuf" (new draw) or "qoj" (resume)
    /// The set number of the paper, 1 to 10 (0: none): the set the last draw chose (DrawNO) and the set of the paper
    /// in the examinee folder (PaperNO), one value since a draw opens the paper it chose; saved and resumed.
    qint16 PaperNO = 0;
    std::shared_ptr<SetTime> ExamClock;
    std::shared_ptr<GetTime> ClockReader;
    std::shared_ptr<ClsSet> BlankSet;
    std::shared_ptr<ClsSet> ModiSet;
    std::shared_ptr<ClsSet> ProgSet;
    std::shared_ptr<TcScoreClss> gScoreBlank;
    std::shared_ptr<TcScoreClss> gScoreModi;
    std::shared_ptr<TcScoreClss> gScoreProg;
    std::shared_ptr<TcScoreClss> gScoreView;
};

/// The one process-wide state.
GlobalState &G();

/// Empties the state as at process start (for tests).
void resetGlobals();

/// Fixed paths of the program.
namespace fixed
{
inline QString wexam()
{
    return QStringLiteral("C:\\WEXAM");
}
inline QString examineeFolder()
{
    return QStringLiteral("C:\\WEXAM\\24010001");
}
inline QString vomp()
{
    return QStringLiteral("C:\\vomp");
}
inline QString appTitle()
{
    return QStringLiteral("ZELT二级C公益版");
}
inline QString releaseEdition()
{
    return QStringLiteral("发行版");
}
inline QString testEdition()
{
    return QStringLiteral("测试版");
}
} // namespace fixed

} // namespace zelt
