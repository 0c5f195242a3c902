/*
 * Implements BuildSet's list reads and variant writes and ClsSet's builder lookup. Every list
 * getter goes through listOf or lastIndex, and both throw a Failure while the field has never been
 * written.
 */
#include "paper/QuestionSet.h"

#include "platform/Convert.h"
#include "platform/Failure.h"

namespace zelt::paper
{

namespace
{

QStringList listOf(const std::optional<QStringList> &l)
{
    if (!l) {
        throw platform::Failure(platform::errors::subscriptOutOfRange());
    }
    return *l;
}

// Returns size minus one, so an empty list gives -1 and a three-item list gives 2. A last index
// above 32767 throws overflow instead of wrapping inside qint16.
qint16 lastIndex(const std::optional<QStringList> &l)
{
    if (!l) {
        throw platform::Failure(platform::errors::subscriptOutOfRange());
    }
    const qsizetype last = l->size() - 1;
    if (last > 32767) {
        throw platform::Failure(platform::errors::overflow());
    }
    return static_cast<qint16>(last);
}

} // namespace

QStringList BuildSet::TestTWJ() const
{
    return listOf(m_twj);
}
qint16 BuildSet::TestTWJCnt() const
{
    return lastIndex(m_twj);
}
// If platform::textList throws, the assignment never happens, so the field keeps its earlier
// state.
void BuildSet::setTestTWJ(const QVariant &v)
{
    m_twj = platform::textList(v);
}

QStringList BuildSet::TestDA() const
{
    return listOf(m_da);
}
qint16 BuildSet::TestDACnt() const
{
    return lastIndex(m_da);
}
void BuildSet::setTestDA(const QVariant &v)
{
    m_da = platform::textList(v);
}

QStringList BuildSet::TestFJ() const
{
    return listOf(m_fj);
}
qint16 BuildSet::TestFJCnt() const
{
    return lastIndex(m_fj);
}
void BuildSet::setTestFJ(const QVariant &v)
{
    m_fj = platform::textList(v);
}

// platform::required supplies the attached builder, or the failure, for every read that ClsSet
// forwards.
const BuildSet &ClsSet::b() const
{
    return platform::required(m_builder);
}

} // namespace zelt::paper
