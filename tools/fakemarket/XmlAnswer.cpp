#include "XmlAnswer.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

XmlAnswer::XmlAnswer(const QString& rootName)
    : m_text(u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>"_s)
{
    open(rootName);
}

void XmlAnswer::open(const QString& name, bool list)
{
    m_text += u'<' + name + (list ? u" list=\"true\">"_s : u">"_s);
    m_open.append(name);
}

void XmlAnswer::close()
{
    if (!m_open.isEmpty())
        m_text += u"</"_s + m_open.takeLast() + u'>';
}

void XmlAnswer::element(const QString& name, const QString& text)
{
    m_text += u'<' + name + u'>' + escaped(text) + u"</"_s + name + u'>';
}

QByteArray XmlAnswer::finish()
{
    while (!m_open.isEmpty())
        close();
    return m_text.toUtf8();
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

QString XmlAnswer::escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        default:
            // Control characters other than tab and line breaks would make the document unreadable.
            if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
                out += c;
        }
    }
    return out;
}

} // namespace fakemarket
