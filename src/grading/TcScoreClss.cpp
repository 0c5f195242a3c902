/*
 * Both set accessors go through platform::required on the set given by BuildSets, then read TestPX
 * or TestTM.
 */
#include "grading/TcScoreClss.h"

#include "paper/QuestionSet.h"
#include "platform/Failure.h"

namespace zelt::grading
{

QString TcScoreClss::PrgPx() const
{
    return platform::required(m_set).TestPX();
}

QString TcScoreClss::PrgTm() const
{
    return platform::required(m_set).TestTM();
}

} // namespace zelt::grading
