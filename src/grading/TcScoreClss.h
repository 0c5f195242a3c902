#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace zelt::paper
{
class ClsSet;
} // namespace zelt::paper

namespace zelt::grading
{

/// The result of grading one question, as the hand-in fills it (grading/HandIn.h) and the results and explanation
/// windows read it. A new record holds 0, empty texts and lists, and no question set.
class TcScoreClss
{
  public:
    qint16 FullScore() const { return m_fullScore; } ///< full marks of the paper
    void setFullScore(qint16 v) { m_fullScore = v; }
    qint16 PrsFullScore() const { return m_prsFullScore; } ///< full marks of the question
    void setPrsFullScore(qint16 v) { m_prsFullScore = v; }
    qint16 PrsScore() const { return m_prsScore; } ///< marks earned
    void setPrsScore(qint16 v) { m_prsScore = v; }
    /// Per scoring point: empty when earned, else its error text (which may be empty too: see earned()).
    QStringList ErrorStr() const { return m_errorStr; }
    void setErrorStr(const QStringList &v) { m_errorStr = v; }
    QList<qint16> PointScores() const { return m_pointScores; } ///< per scoring point: the marks earned on it
    void setPointScores(const QList<qint16> &v) { m_pointScores = v; }
    QList<bool> PointEarned() const { return m_pointEarned; } ///< per scoring point: the engine matched it
    void setPointEarned(const QList<bool> &v) { m_pointEarned = v; }
    /// Whether scoring point `point` (from 0) was earned: the one answer every part of the program gives. It is what
    /// the grading engine recorded, that the candidate's answer matched the point, and neither the marks nor the
    /// error text: a matched point whose marks field reads 0 (or no number) is earned with 0 marks, and a missed point
    /// whose error-text field is empty (or missing, or a design point after "结果文件…不存在") is missed without a
    /// text. A point the record does not hold was not earned.
    bool earned(qsizetype point) const { return m_pointEarned.value(point, false); }
    void BuildSets(std::shared_ptr<paper::ClsSet> set) { m_set = std::move(set); }
    QString PrgPx() const;                            ///< TestPX of the set; fails (object not set) without one
    QString PrgTm() const;                            ///< TestTM of the set; fails (object not set) without one
    QString PrgNumber() const { return m_prgNumber; } ///< "1", "2" or "3"
    void setPrgNumber(const QString &v) { m_prgNumber = v; }
    QStringList PrgDa() const { return m_prgDa; } ///< the correct answer lines
    void setPrgDa(const QStringList &v) { m_prgDa = v; }
    QStringList OriError() const { return m_oriError; } ///< the candidate's answer lines
    void setOriError(const QStringList &v) { m_oriError = v; }

  private:
    std::shared_ptr<paper::ClsSet> m_set;
    qint16 m_fullScore = 0;
    qint16 m_prsFullScore = 0;
    qint16 m_prsScore = 0;
    QStringList m_errorStr;
    QList<qint16> m_pointScores;
    QList<bool> m_pointEarned;
    QString m_prgNumber;
    QStringList m_prgDa;
    QStringList m_oriError;
};

} // namespace zelt::grading
