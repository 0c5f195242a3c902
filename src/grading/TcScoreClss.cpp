#include "grading/TcScoreClss.h"

#include "grading/Integer16.h"
#include "paper/QuestionSet.h"
#include "platform/Convert.h"
#include "platform/Failure.h"

namespace zelt
{

namespace
{

// A text as it is; numbers and booleans in their text form.
QString text(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        throw Failure(errors::typeMismatch());
    }
}

} // namespace

void TcScoreClss::setFullScore(const QVariant &v)
{
    m_fullScore = integer16::fromVariant(v);
}

void TcScoreClss::setPrsFullScore(const QVariant &v)
{
    m_prsFullScore = integer16::fromVariant(v);
}

void TcScoreClss::setPrsScore(const QVariant &v)
{
    m_prsScore = integer16::fromVariant(v);
}

void TcScoreClss::setErrorStr(const QVariant &v)
{
    m_errorStr = textList(v);
}

QString TcScoreClss::PrgPx() const
{
    if (!m_set) {
        throw Failure(errors::objectNotSet());
    }
    return m_set->TestPX();
}

QString TcScoreClss::PrgTm() const
{
    if (!m_set) {
        throw Failure(errors::objectNotSet());
    }
    return m_set->TestTM();
}

void TcScoreClss::setPrgNumber(const QVariant &v)
{
    m_prgNumber = text(v);
}

void TcScoreClss::setPrgDa(const QVariant &v)
{
    m_prgDa = textList(v);
}

void TcScoreClss::setOriError(const QVariant &v)
{
    m_oriError = textList(v);
}

} // namespace zelt
