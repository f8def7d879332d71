#include "XmlAnswer.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace fakemarket {

XmlAnswer::XmlAnswer(const QString& rootName)
    : m_writer(std::make_unique<QXmlStreamWriter>(&m_body))
{
    open(rootName);
}

XmlAnswer::~XmlAnswer() = default;

void XmlAnswer::open(const QString& name, bool list)
{
    m_writer->writeStartElement(name);
    if (list)
        m_writer->writeAttribute(u"list"_s, u"true"_s);
    ++m_depth;
}

void XmlAnswer::close()
{
    if (m_depth == 0)
        return;
    // Empty text ends the start tag: an element never closes itself ("<x/>").
    m_writer->writeCharacters(QString());
    m_writer->writeEndElement();
    --m_depth;
}

void XmlAnswer::element(const QString& name, const QString& text)
{
    m_writer->writeStartElement(name);
    m_writer->writeCharacters(xmlText(text));
    m_writer->writeEndElement();
}

QByteArray XmlAnswer::finish()
{
    while (m_depth > 0)
        close();
    // The gateway's own declaration, which QXmlStreamWriter would write differently.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>") + m_body;
}

QByteArray XmlAnswer::error(const QString& code, const QString& msg, const QString& subCode, const QString& subMsg)
{
    XmlAnswer answer(u"error_response"_s);
    answer.element(u"code"_s, code);
    answer.element(u"msg"_s, msg);
    // The real gateway leaves the sub-elements out when there is no detail.
    if (!subCode.isEmpty())
        answer.element(u"sub_code"_s, subCode);
    if (!subMsg.isEmpty())
        answer.element(u"sub_msg"_s, subMsg);
    return answer.finish();
}

QByteArray XmlAnswer::missingParameter(const QString& name)
{
    return error(u"40"_s, u"Missing required arguments"_s, u"isv.missing-parameter:"_s + name,
                 u"Missing parameter "_s + name);
}

QByteArray XmlAnswer::invalidArgument(const QString& name, const QString& value)
{
    return error(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:"_s + name,
                 u"Invalid parameter "_s + name + u": "_s + value);
}

QString XmlAnswer::now()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString XmlAnswer::changeTime()
{
    static QDateTime last;
    QDateTime time = QDateTime::currentDateTime();
    time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    if (last.isValid() && time <= last)
        time = last.addSecs(1);
    last = time;
    return time.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString XmlAnswer::xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            out += c;
    }
    return out;
}

} // namespace fakemarket
