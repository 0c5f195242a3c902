#include "grading/TcScoreClss.h"

#include "paper/QuestionSet.h"
#include "platform/Failure.h"

namespace zelt
{

QString TcScoreClss::PrgPx() const
{
    return required(m_set).TestPX();
}

QString TcScoreClss::PrgTm() const
{
    return required(m_set).TestTM();
}

} // namespace zelt
