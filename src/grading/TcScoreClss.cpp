#include "grading/TcScoreClss.h"

#include "paper/QuestionSet.h"
#include "platform/Failure.h"

namespace zelt
{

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

} // namespace zelt
