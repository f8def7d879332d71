#include "FaultPlan.h"

namespace fakemarket {

void FaultPlan::failCall(const QString& topMethod, int callNumber, const Fault& fault)
{
    m_byCall.append({topMethod, callNumber, fault});
}

void FaultPlan::failNext(int count, const Fault& fault, const QString& topMethod)
{
    if (count > 0)
        m_next.append({topMethod, count, fault});
}

void FaultPlan::clear()
{
    m_byCall.clear();
    m_next.clear();
}

std::optional<Fault> FaultPlan::take(const QString& topMethod, int callNumber)
{
    for (qsizetype i = 0; i < m_byCall.size(); ++i) {
        if (m_byCall.at(i).method == topMethod && m_byCall.at(i).callNumber == callNumber)
            return m_byCall.takeAt(i).fault;
    }
    for (qsizetype i = 0; i < m_next.size(); ++i) {
        Next& next = m_next[i];
        if (!next.method.isEmpty() && next.method != topMethod)
            continue;
        const Fault fault = next.fault;
        if (--next.remaining == 0)
            m_next.removeAt(i);
        return fault;
    }
    return std::nullopt;
}

} // namespace fakemarket
