#include "sync/NoticeTarget.h"

#include "common/WebAddress.h"

using namespace Qt::StringLiterals;

NoticeKind NoticeTarget::kindOf(const QString& setting)
{
    bool ok = false;
    const int number = setting.trimmed().toInt(&ok);
    if (!ok || number < static_cast<int>(NoticeKind::None) || number > static_cast<int>(NoticeKind::Json))
        return NoticeKind::None;
    return static_cast<NoticeKind>(number);
}

QString NoticeTarget::settingOf(NoticeKind kind)
{
    return QString::number(static_cast<int>(kind));
}

QString NoticeTarget::problem() const
{
    if (kind == NoticeKind::None)
        return u"请先选择通知方式."_s;
    const QString address = addressProblem();
    return address.isEmpty() ? secretProblem() : address;
}

QString NoticeTarget::addressProblem() const
{
    const QString typed = address.trimmed();
    if (typed.isEmpty())
        return u"请输入通知地址."_s;
    if (!WebAddress::webPageUrl(typed).isValid())
        return u"通知地址不正确,应是以 http:// 或 https:// 开头的完整网址."_s;
    return QString();
}

QString NoticeTarget::secretProblem() const
{
    // DingTalk shows its signing secret with this prefix; anything else pasted here is not one.
    const QString key = secret.trimmed();
    if (kind == NoticeKind::DingTalk && !key.isEmpty() && !key.startsWith(u"SEC"_s))
        return u"钉钉机器人的加签密钥应以 SEC 开头."_s;
    return QString();
}

NoticeTarget NoticeTarget::trimmed() const
{
    return {kind, address.trimmed(), takesSecret(kind) ? secret.trimmed() : QString()};
}
