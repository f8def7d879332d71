/*
 * Validates pasted item page addresses one line at a time. A line is accepted only when it starts,
 * letter case ignored, with one of the two prefixes (page address plus "?id="), and the whole rest
 * after the prefix passes ItemNumber::isValid. lines splits the text; failures and items both trim
 * each line and decide through itemId. The two warnings quote the same prefixes to show the
 * expected form.
 */
#include "source/ItemAddressCheck.h"

#include "common/ItemNumber.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ItemAddressCheck::ItemAddressCheck(QString itemUrl, QString mallItemUrl)
    : m_itemPrefix(std::move(itemUrl) + u"?id="_s)
    , m_mallPrefix(std::move(mallItemUrl) + u"?id="_s)
{
}

QStringList ItemAddressCheck::lines(const QString& text)
{
    // CR LF is replaced before a lone CR, so a Windows line end makes one break, not two. For
    // example, "a\r\nb\r\n" becomes "a\nb\n", which splits into {a, b, ""}, and the trailing empty
    // entry is dropped.
    QString normalised = text;
    normalised.replace(u"\r\n"_s, u"\n"_s);
    normalised.replace(u'\r', u'\n');
    QStringList list = normalised.split(u'\n');
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
    return list;
}

QString ItemAddressCheck::itemId(const QString& line) const
{
    QString rest;
    // The item prefix is tried before the mall prefix. Everything after the matched prefix must be
    // the number, because nothing is cut off after it.
    if (line.startsWith(m_itemPrefix, Qt::CaseInsensitive))
        rest = line.mid(m_itemPrefix.size());
    else if (line.startsWith(m_mallPrefix, Qt::CaseInsensitive))
        rest = line.mid(m_mallPrefix.size());
    return ItemNumber::isValid(rest) ? rest : QString();
}

QList<ItemAddressCheck::Failure> ItemAddressCheck::failures(const QStringList& lines) const
{
    QList<Failure> list;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.isEmpty() && itemId(line).isEmpty())
            list.append({i + 1, line});
    }
    return list;
}

QList<ItemListStore::NewItem> ItemAddressCheck::items(const QStringList& lines) const
{
    QList<ItemListStore::NewItem> list;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const QString id = itemId(line);
        if (!id.isEmpty())
            list.append({id, line});
    }
    return list;
}

QString ItemAddressCheck::emptyListWarning() const
{
    return u"请输入淘宝的宝贝链接地址.格式如:"_s + m_itemPrefix + u"数字"_s + u"或 "_s + m_mallPrefix + u"数字"_s
        + u"\r\n(提示:可添加多个宝贝链接地址,一行一个宝贝链接地址)"_s;
}

QString ItemAddressCheck::failuresWarning(const QList<Failure>& failures) const
{
    QString text = u"以下淘宝宝贝链接地址格式不正确,请重新输入.格式如: "_s + m_itemPrefix + u"数字"_s + u"\r\n或 "_s
        + m_mallPrefix + u"数字"_s + u"\""_s + u"\r\n\r\n"_s;
    // A box listing thousands of lines would be taller than any screen.
    const qsizetype listed = std::min<qsizetype>(failures.size(), MaxListedFailures);
    for (qsizetype i = 0; i < listed; ++i)
        text += u"第 "_s + QString::number(failures.at(i).line) + u" 行:"_s + failures.at(i).text + u"\r\n\r\n"_s;
    if (failures.size() > listed)
        text += u"另有 "_s + QString::number(failures.size() - listed) + u" 行格式不正确,未列出."_s;
    return text;
}
