#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/Failure.h"
#include <memory>
#include <optional>

namespace zelt::paper
{

/// Writable description of one question of the drawn paper: where its files lie in the unpack folder.
/// A list field is unset (no list) until written, which differs from an empty list.
class BuildSet
{
  public:
    QString TestTM() const { return m_tm; }
    void setTestTM(const QString &v) { m_tm = v; }

    QStringList TestTWJ() const; ///< a copy; fails (subscript out of range) when unset
    void setTestTWJ(const QStringList &v) { m_twj = v; }
    void setTestTWJ(const QVariant &v); ///< fails (type mismatch) unless v is a list of texts
    qint16 TestTWJCnt() const;          ///< last index of TestTWJ, not its length

    QStringList TestDA() const;
    void setTestDA(const QStringList &v) { m_da = v; }
    void setTestDA(const QVariant &v);
    qint16 TestDACnt() const;

    QString TestDFD() const { return m_dfd; }
    void setTestDFD(const QString &v) { m_dfd = v; }

    QString TestPX() const { return m_px; }
    void setTestPX(const QString &v) { m_px = v; }

    QStringList TestFJ() const;
    void setTestFJ(const QStringList &v) { m_fj = v; }
    void setTestFJ(const QVariant &v);
    qint16 TestFJCnt() const;

    bool hasTestTWJ() const { return m_twj.has_value(); }
    bool hasTestDA() const { return m_da.has_value(); }
    bool hasTestFJ() const { return m_fj.has_value(); }

  private:
    QString m_tm, m_dfd, m_px;
    std::optional<QStringList> m_twj, m_da, m_fj;
};

/// Read-only view of a BuildSet; every read is forwarded to the attached builder.
/// Any read before BuildSets() was assigned fails (object not set).
class ClsSet
{
  public:
    QString TestTM() const { return b().TestTM(); }
    QStringList TestTWJ() const { return b().TestTWJ(); }
    qint16 TestTWJCnt() const { return b().TestTWJCnt(); }
    QStringList TestDA() const { return b().TestDA(); }
    qint16 TestDACnt() const { return b().TestDACnt(); }
    QString TestDFD() const { return b().TestDFD(); }
    QString TestPX() const { return b().TestPX(); }
    QStringList TestFJ() const { return b().TestFJ(); }
    qint16 TestFJCnt() const { return b().TestFJCnt(); }

    void BuildSets(std::shared_ptr<BuildSet> builder) { m_builder = std::move(builder); }

  private:
    const BuildSet &b() const;
    std::shared_ptr<BuildSet> m_builder;
};

} // namespace zelt::paper
