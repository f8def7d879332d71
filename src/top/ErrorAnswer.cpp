#include "top/ErrorAnswer.h"

#include <QStringList>

#include "top/TopText.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
bool isCallLimit(const QString& code, const QString& subCode)
{
    static const QStringList limitCodes{u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    return limitCodes.contains(code) || subCode.startsWith(u"accesscontrol"_s, Qt::CaseInsensitive);
}

bool mayHaveApplied(const QString& code, const QString& subCode)
{
    return code == u"10"_s || subCode.startsWith(u"isp."_s, Qt::CaseInsensitive);
}

qint64 unitSeconds(const QString& unit)
{
    const QString u = unit.toLower();
    if (u.startsWith(u"min"_s) || u == u"分钟"_s)
        return 60;
    if (u.startsWith(u'h') || u == u"小时"_s)
        return 3600;
    if (u.startsWith(u'd') || u == u"天"_s)
        return 24 * 3600;
    return 1;
}
} // namespace

ErrorAnswer::ErrorAnswer(QString code, QString msg, QString subCode, QString subMsg)
    : m_code(std::move(code))
    , m_msg(std::move(msg))
    , m_subCode(std::move(subCode))
    , m_subMsg(std::move(subMsg))
{
    const QString trimmedCode = m_code.trimmed();
    const QString trimmedSubCode = m_subCode.trimmed();
    // A limit first: a call limit with an isp sub code was still turned away before it ran.
    if (isCallLimit(trimmedCode, trimmedSubCode)) {
        m_kind = Kind::CallLimit;
        const qint64 named = std::max(secondsIn(m_subMsg), secondsIn(m_msg));
        m_banSeconds = named > 0 ? int(named) : DefaultBanSeconds;
    } else if (mayHaveApplied(trimmedCode, trimmedSubCode)) {
        m_kind = Kind::MayHaveApplied;
    }
}

ErrorAnswer ErrorAnswer::of(const QString& answer)
{
    using TopText::TextBetween;
    return ErrorAnswer(TextBetween(answer, u"<code>"_s, u"</code>"_s), TextBetween(answer, u"<msg>"_s, u"</msg>"_s),
                       TextBetween(answer, u"<sub_code>"_s, u"</sub_code>"_s),
                       TextBetween(answer, u"<sub_msg>"_s, u"</sub_msg>"_s));
}

bool ErrorAnswer::needsSeller() const
{
    // 11 and 12: the app or the user lacks the permission; 25: the signature (the app secret); 26 and 27: the
    // session; 28 and 29: the app key.
    static const QStringList codes{u"11"_s, u"12"_s, u"25"_s, u"26"_s, u"27"_s, u"28"_s, u"29"_s};
    const QString subCode = m_subCode.trimmed();
    return codes.contains(m_code.trimmed()) || subCode.startsWith(u"isv.session"_s)
        || subCode.startsWith(u"isv.invalid-session"_s);
}

QString ErrorAnswer::reason() const
{
    if (m_msg.isEmpty() && m_subCode.isEmpty() && m_subMsg.isEmpty())
        return u"错误代码 "_s + m_code + u",,"_s;
    return m_msg + u',' + m_subCode + u',' + m_subMsg;
}

qint64 ErrorAnswer::secondsIn(const QString& text)
{
    // The number right before its unit; "more" may stand between them in the gateway's English.
    static const QRegularExpression length(
        u"(\\d+)\\s*(?:more\\s+)?(seconds?|secs?|minutes?|mins?|hours?|hrs?|days?|秒钟|秒|分钟|小时|天)(?![a-z])"_s,
        QRegularExpression::CaseInsensitiveOption);
    qint64 longest = 0;
    for (QRegularExpressionMatchIterator it = length.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        qint64 number = match.captured(1).toLongLong(&ok);
        // Digits beyond what a number holds are a ban longer than any.
        if (!ok)
            number = LongestBanSeconds;
        const qint64 seconds = std::min<qint64>(number, LongestBanSeconds) * unitSeconds(match.captured(2));
        longest = std::max(longest, std::min<qint64>(seconds, LongestBanSeconds));
    }
    return longest;
}
