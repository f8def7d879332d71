#include "HttpRequestParser.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

HttpRequestParser::State HttpRequestParser::feed(const QByteArray& bytes)
{
    if (m_state != State::NeedMore)
        return m_state;
    m_buffer += bytes;
    if (!m_headersDone) {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_buffer.size() > MaxHeadBytes)
                return fail(400, u"request head too large"_s);
            return m_state;
        }
        if (parseHead(headEnd) == State::Bad)
            return m_state;
    }
    return checkBody();
}

HttpRequestParser::State HttpRequestParser::parseHead(qsizetype headEnd)
{
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return fail(400, u"malformed request line"_s);
    m_request.method = requestLine.at(0);
    m_request.target = requestLine.at(1);

    QByteArray target = m_request.target;
    // A proxy-style absolute target still routes by its path.
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype pathStart = target.indexOf('/', target.indexOf("//") + 2);
        target = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
    }
    const qsizetype queryStart = target.indexOf('?');
    m_request.query = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);
    const QByteArray rawPath = queryStart < 0 ? target : target.left(queryStart);
    m_request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return fail(400, u"malformed header line"_s);
        m_request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }

    if (m_request.headers.contains("transfer-encoding"))
        return fail(501, u"only Content-Length bodies are understood"_s);
    const QByteArray length = m_request.header("content-length");
    bool ok = true;
    m_contentLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || m_contentLength < 0)
        return fail(400, u"bad Content-Length"_s);
    if (m_contentLength > MaxBodyBytes)
        return fail(413, u"body too large"_s);

    m_headersDone = true;
    m_bodyStart = headEnd + 4;
    return m_state;
}

HttpRequestParser::State HttpRequestParser::checkBody()
{
    if (m_buffer.size() - m_bodyStart < m_contentLength)
        return m_state;
    m_request.body = m_buffer.mid(m_bodyStart, m_contentLength);
    m_buffer.clear();
    m_state = State::Complete;
    return m_state;
}

HttpRequestParser::State HttpRequestParser::fail(int status, const QString& reason)
{
    m_badStatus = status;
    m_badReason = reason;
    m_buffer.clear();
    m_state = State::Bad;
    return m_state;
}

} // namespace fakemarket
