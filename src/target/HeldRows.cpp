#include "target/HeldRows.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace HeldRows {

QString doubtNote(const SendJournal::Entry& entry)
{
    QString note = u"上次上传未能确认是否已在店铺生效(上传前 "_s + entry.before + u", 应为 "_s + entry.intended;
    // An unknown entry's answer ends with what the reading found in the shop.
    if (entry.state == SendJournal::State::Unknown)
        note += u", "_s + entry.answer.section(u", "_s, -1);
    return note + u"),在重新下载目标店铺宝贝或在\"上传记录\"中确认之前不再增量上传"_s;
}

QString duplicateNote()
{
    return u"关联值不是唯一的:同一个SKU列出了多行,每次只上传第一行"_s;
}

QString guardNote()
{
    return u"同步计划暂停了上传:太多SKU的库存将变为0,请核对后手动上传"_s;
}

void mark(QList<ListRow>& rows, const QList<SendJournal::Entry>& doubts)
{
    QHash<qint64, const SendJournal::Entry*> byRow;
    for (const SendJournal::Entry& entry : doubts)
        byRow.insert(entry.rowKey, &entry);
    QSet<qint64> seen;
    for (ListRow& row : rows) {
        if (const SendJournal::Entry* doubt = byRow.value(row.key, nullptr))
            row.note = doubtNote(*doubt);
        else if (seen.contains(row.key))
            row.note = duplicateNote();
        seen.insert(row.key);
    }
}

} // namespace HeldRows
