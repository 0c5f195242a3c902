#pragma once

#include "startup/FixedPaths.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace zelt
{

class SetTime;
class GetTime;
class ClsSet;

/// The state of one exam run: the edition, the candidate, the paper (its set, its unpack folder, its question sets)
/// and the clock. The scores of a graded hand-in are not kept here: the hand-in returns them as a value. The exam
/// session owns one; each flow is given the state it reads and writes, and a test or tool builds its own.
struct ExamState {
    QString Edition;   ///< "发行版" (release) or "测试版" (test)
    QString ResFolder; ///< app folder + "\Resource"
    QString
        ResTempFolder; ///< the unpack folder of the paper, ending with its separator (app folder + "\Resource\TEMP\")
    bool HasOldPaper = false;
    bool StateSaved = false;
    QString TestName;
    QString TestNumber;
    QString LoginKey; ///< "", "yuf" (new draw) or "qoj" (resume)
    /// The set number of the paper, 1 to 10 (0: none): the set the last draw chose and the set of the paper in the
    /// examinee folder, one value since a draw opens the paper it chose; saved and resumed.
    qint16 PaperNO = 0;
    /// When the paper in the examinee folder was drawn (UTC). With the ticket and the set it tells this paper from
    /// every other one, so that the history counts each graded hand-in of it (after 返回 on the results window, or
    /// resumed with the keyword) as one exam. Set at a new draw; saved and resumed with the exam. Invalid for a
    /// paper saved before it was kept: its first graded hand-in then gives it one.
    QDateTime PaperDrawn;
    std::shared_ptr<SetTime> ExamClock;
    std::shared_ptr<GetTime> ClockReader;
    std::shared_ptr<ClsSet> BlankSet;
    std::shared_ptr<ClsSet> ModiSet;
    std::shared_ptr<ClsSet> ProgSet;

    /// The unpacked set's index file: ResTempFolder + "Resource\download.ini".
    QString DownloadIni() const;
    /// Where the unpacked set's marker log lies: ResTempFolder + "Resource".
    QString MarkerFolder() const;
    /// Whether ResFolder names a folder; a blank one would put what lies in it in the root of a drive.
    bool hasResFolder() const;
    /// Fails with "资源文件夹未设置，" + what unless hasResFolder(); what says what cannot be done without it.
    void requireResFolder(const QString &what) const;
};

} // namespace zelt
