#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "grading/HandIn.h"
#include "startup/ExamState.h"

// The rules of the results and explanation windows: the score grid, the exam total and the question pages. The
// windows only show what these return.
namespace zelt::review
{

/// Widths of the score grid's four columns and the height of each of its rows, in twips.
inline constexpr std::array<int, 4> gridColumnTwips{1200, 500, 800, 800};
inline constexpr int gridRowTwips = 230;

/// The score grid's texts, [row][column]: titles in row 0 and column 0, then per question its number, full marks
/// and marks earned. The marks of a question without a score record stay empty.
using ScoreGridTexts = std::array<std::array<QString, 4>, 4>;
ScoreGridTexts ScoreGrid(const grading::GradedPaper &paper);

/// The exam total: marks earned added in order in 16-bit arithmetic. Nothing when a sum on the way leaves
/// -32768..32767.
std::optional<qint16> ExamTotal(const QList<qint16> &marks);

/// The exam total of the three score records of paper. Nothing when a record is missing or the sum does not fit
/// into 16 bits.
std::optional<qint16> ExamTotal(const grading::GradedPaper &paper);

/// The error information of one question as its page shows it, lines ended by CR LF. A point is missed when the
/// record says it was not earned (TcScoreClss::earned()). For every missed scoring point of a fill-in or
/// correction question: its error text (no line when it has none), "您做的答案是：" with the candidate's line and
/// "正确的答案是：" with the correct line (a line that was not collected shows as empty). For the design question,
/// for every missed group whose expected text the record holds (its result file was read): the error text,
/// "应写出的结果：" with the expected text and "程序写出的是：" with the line the program wrote in its place, the
/// first differing character marked 「」 in both, and the position ("（第12个字符起不同）"); without such
/// texts only the first non-empty error text. Empty when every point was earned.
QString ErrorInformation(const grading::TcScoreClss &record);

/// The position (from 0) of the first character in which written differs from expected; the length of the
/// shorter one when one starts the other.
qsizetype differenceAt(const QString &expected, const QString &written);

/// True when some scoring point of record was missed (TcScoreClss::earned()).
bool HasMissedPoints(const grading::TcScoreClss &record);

/// A text file loaded for reading (GBK), or "" when it cannot be read.
QString LoadPlainText(const QString &path);

/// What the question page of the results window shows.
struct QuestionPage {
    int page = 1;         ///< 1, 2 or 3
    QString indicator;    ///< "1/3", "2/3", "3/3"
    QString fullMarks;    ///< full marks of the question
    QString marks;        ///< marks earned on it
    QString questionText; ///< the question text, "" when unreadable
    QString errorText;    ///< ErrorInformation() of the record on display
    bool missed = false;  ///< some point of the question was missed (HasMissedPoints())
    bool previousEnabled = false;
    bool nextEnabled = true;
};

/// The question page of record shown as page (1, 2 or 3), as the results window shows it.
QuestionPage PageOf(const grading::TcScoreClss &record, int page);

/// The paging of the results window over the records of a graded paper: page 1 shows question 1 (程序填空), page 2
/// question 2, page 3 question 3. It keeps the page and the record on display; a question without a record shows
/// as an empty record.
class ResultsPages
{
  public:
    explicit ResultsPages(std::array<std::shared_ptr<grading::TcScoreClss>, 3> records) : m_records(std::move(records))
    {
    }
    /// Page 1, as the window opens.
    QuestionPage Open();
    /// One page on ("下一题"); on page 3 the page stays.
    QuestionPage Next();
    /// One page back ("上一题"); on page 1 the page stays.
    QuestionPage Previous();
    int page() const { return m_page; }
    /// The record on the page on display (unset for a question without one).
    std::shared_ptr<grading::TcScoreClss> record() const;

  private:
    QuestionPage show(int page);
    std::array<std::shared_ptr<grading::TcScoreClss>, 3> m_records;
    int m_page = 1;
};

/// caption followed by " - 套题编号：" and set.
QString CaptionWithSet(const QString &caption, int set);

/// What the explanation window shows for one question of one set.
struct ConstrueView {
    int set = 0;          ///< the set number of the caption
    QString prgNumber;    ///< "1", "2" or "3": the question type line
    QString questionText; ///< the question text (TM)
    QString explanation;  ///< the explanation (PX)
};

/// The explanation of record (none: an empty record) in set; texts that cannot be read are "".
ConstrueView ConstrueOf(const grading::TcScoreClss *record, int set);

/// What the results window shows: the graded paper and the set it was drawn from.
struct ResultsView {
    int set = 0; ///< the set number of the caption (PaperNO)
    grading::GradedPaper paper;
};

/// The results view of paper, graded on the paper of state.
ResultsView resultsView(const startup::ExamState &state, const grading::GradedPaper &paper);

/// The explanations of the graded questions of view in paper order, and the place of shown among them. When shown
/// is none of them, only its own explanation.
std::pair<QList<ConstrueView>, qsizetype> GradedConstrue(const ResultsView &view,
                                                         const std::shared_ptr<grading::TcScoreClss> &shown);

/// The question type line of the explanation window for question number prgNumber ("考试内容:  程序填空");
/// nothing for a number that is not "1", "2" or "3".
std::optional<QString> ConstrueTypeLine(const QString &prgNumber);

} // namespace zelt::review
