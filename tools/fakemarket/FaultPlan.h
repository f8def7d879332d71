#pragma once

#include "TopTypes.h"

#include <QList>
#include <QString>

#include <optional>

namespace fakemarket {

// The faults a test has scheduled. A request gets at most one fault: a fault for its exact call number
// wins over the queue of "next requests" faults, which is consumed in the order it was filled.
class FaultPlan
{
public:
    void failCall(const QString& topMethod, int callNumber, const Fault& fault);
    // An empty method matches every request.
    void failNext(int count, const Fault& fault, const QString& topMethod);
    void clear();

    // The fault for this request, if any; it is used up.
    std::optional<Fault> take(const QString& topMethod, int callNumber);

private:
    struct ByCall
    {
        QString method;
        int callNumber;
        Fault fault;
    };
    struct Next
    {
        QString method;
        int remaining;
        Fault fault;
    };

    QList<ByCall> m_byCall;
    QList<Next> m_next;
};

} // namespace fakemarket
