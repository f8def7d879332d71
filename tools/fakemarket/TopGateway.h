#pragma once

#include "Catalogue.h"
#include "FaultPlan.h"
#include "HttpMessage.h"
#include "TopTypes.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

namespace fakemarket {

// The REST gateway: gathers parameters, logs the request, applies a scheduled fault or runs the checks
// the real gateway makes (app, timestamp, fixed arguments, signature, method, session) and dispatches to
// the method's handler.
class TopGateway : public QObject
{
    Q_OBJECT

public:
    explicit TopGateway(Catalogue& catalogue, QObject* parent = nullptr);

    HttpResponse handle(const HttpRequest& request);

    void registerMethod(const QString& topMethod, MethodHandler handler, SessionRule rule);
    FaultPlan& faults() { return m_faults; }
    void setStallMs(int ms) { m_stallMs = ms; }
    // Answers in this charset, declared in the Content-Type and the XML declaration; empty: UTF-8.
    void setAnswerCharset(const QByteArray& charset) { m_charset = charset; }

    QList<LoggedRequest> requests() const { return m_log; }
    // Also restarts the per-method call numbers that failCall counts.
    void clearLog();

    static bool isTimestamp(const QString& text);

signals:
    void requestReceived(const fakemarket::LoggedRequest& request);

private:
    struct Method
    {
        MethodHandler handler;
        SessionRule sessionRule;
    };

    LoggedRequest record(const HttpRequest& request) const;
    std::optional<QByteArray> refusal(const LoggedRequest& request) const;
    HttpResponse faultResponse(const Fault& fault) const;
    // Faults that let the request be handled first (and change the catalogue) and then shape its answer.
    static bool handlesFirst(const Fault& fault);
    // A taobao.skus.quantity.update answer with only the SKUs the fault keeps in its <skus> list.
    static QByteArray keepSkus(const QByteArray& utf8Xml, const Fault& fault);
    HttpResponse answer(const QByteArray& utf8Xml) const;

    Catalogue& m_catalogue;
    FaultPlan m_faults;
    QHash<QString, Method> m_methods;
    QHash<QString, int> m_callCounts;
    QList<LoggedRequest> m_log;
    int m_stallMs = 30000;
    QByteArray m_charset;
};

} // namespace fakemarket
