#pragma once

#include "HttpMessage.h"

namespace fakemarket {

// Collects one HTTP/1.1 request from bytes arriving in arbitrary pieces. Only what the simulator's clients
// send is understood: a request line, headers and a Content-Length body (no chunked uploads).
class HttpRequestParser
{
public:
    enum class State { NeedMore, Complete, Bad };

    State feed(const QByteArray& bytes);
    State state() const { return m_state; }
    bool headersDone() const { return m_headersDone; }
    const HttpRequest& request() const { return m_request; }
    // Status to answer with when state() is Bad.
    int badStatus() const { return m_badStatus; }
    QString badReason() const { return m_badReason; }

private:
    State parseHead(qsizetype headEnd);
    State fail(int status, const QString& reason);
    State checkBody();

    static constexpr qsizetype MaxHeadBytes = 64 * 1024;
    static constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

    QByteArray m_buffer;
    HttpRequest m_request;
    State m_state = State::NeedMore;
    bool m_headersDone = false;
    qint64 m_contentLength = 0;
    qsizetype m_bodyStart = 0;
    int m_badStatus = 400;
    QString m_badReason;
};

} // namespace fakemarket
