#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace zelt
{

class ClsSet;

/// The result of grading one question. Lists are copied in and out. See the hand-in in grading/HandIn.h.
class TcScoreClss
{
  public:
    qint16 FullScore() const { return m_fullScore; }
    void setFullScore(const QVariant &v); ///< fails (type mismatch) unless v converts to a 16-bit integer
    qint16 PrsFullScore() const { return m_prsFullScore; }
    void setPrsFullScore(const QVariant &v);
    qint16 PrsScore() const { return m_prsScore; }
    void setPrsScore(const QVariant &v);
    QStringList ErrorStr() const { return m_errorStr; }
    void setErrorStr(const QVariant &v); ///< fails (type mismatch) unless v is a list of texts
    void BuildSets(std::shared_ptr<ClsSet> set) { m_set = std::move(set); }
    QString PrgPx() const; ///< TestPX of the set; fails (object not set) without one
    QString PrgTm() const; ///< TestTM of the set; fails (object not set) without one
    QString PrgNumber() const { return m_prgNumber; }
    void setPrgNumber(const QVariant &v);
    QStringList PrgDa() const { return m_prgDa; }
    void setPrgDa(const QVariant &v);
    QStringList OriError() const { return m_oriError; }
    void setOriError(const QVariant &v);

  private:
    std::shared_ptr<ClsSet> m_set;
    qint16 m_fullScore = 0;
    qint16 m_prsFullScore = 0;
    qint16 m_prsScore = 0;
    QStringList m_errorStr;
    QString m_prgNumber;
    QStringList m_prgDa;
    QStringList m_oriError;
};

} // namespace zelt
