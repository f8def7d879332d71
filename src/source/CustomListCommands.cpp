/*
 * Wraps CustomList with the prompt layer: each command asks or reads input, then runs its store
 * change inside StoreGuard::run while a StoreWrites::Scope for CustomLists is held, then reports
 * the result. editCell changes the model's cell only when the store write succeeded.
 * mergeDuplicates and clear return true as soon as the user has confirmed, so the page reloads
 * whether or not the store step worked.
 */
#include "source/CustomListCommands.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "common/StoreWrites.h"
#include "common/TypedNumber.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

CustomListCommands::CustomListCommands(AppContext& ctx, CustomList::Kind kind)
    : m_ctx(ctx)
    , m_list(ctx.store().db(), kind)
{
}

void CustomListCommands::editCell(ReportListModel& list, const QList<int>& selected, int column,
                                  const QString& menuCaption)
{
    Prompt& prompt = m_ctx.prompt();
    if (selected.isEmpty()) {
        prompt.warning(u"请选择要修改的项."_s);
        return;
    }
    // Only the first selected row is edited, even when several are selected.
    const int row = selected.first();
    const QString old = list.row(row).cells.value(column);
    // The box starts with the old text; a cancelled box gives no value and changes nothing.
    const std::optional<QString> typed = prompt.input(menuCaption + u":\""_s + old + u'"', u"请输入新值:"_s, old);
    if (!typed)
        return;
    QString value = *typed;
    const bool price = m_list.kind() == CustomList::Kind::Price && column == CustomList::PriceValue;
    const bool quantity = m_list.kind() == CustomList::Kind::Stock && column == CustomList::StockQuantity;
    if (price || quantity) {
        // Blank text is refused only for number columns; a text column can be set to empty.
        if (value.trimmed().isEmpty())
            return; // nothing typed: nothing to change
        // A quantity must be a whole number (readWhole), while a price may have decimals.
        const TypedNumber::Reading reading = quantity ? TypedNumber::readWhole(value) : TypedNumber::read(value);
        if (!reading.ok()) {
            prompt.warning((reading.message.isEmpty() ? TypedNumber::refusedText(value) : reading.message) + u'.');
            return;
        }
        // Negatives are refused here, although the store's own check would accept values down to
        // minus the cap.
        if (reading.value < 0) {
            prompt.warning(u"\""_s + value + u"\"是负数,请输入0或更大的数."_s);
            return;
        }
        // The list shows the value as the store keeps it; one beyond what the marketplace takes is refused.
        if (quantity) {
            if (reading.value > double(CustomList::MaxQuantity)) {
                prompt.warning(CustomList::quantityRangeText() + u'.');
                return;
            }
            // The typed text is replaced by the value's canonical text, which is both stored and
            // compared with the old cell, so retyping the same number in another form changes
            // nothing.
            value = QString::number(qint64(reading.value));
        } else {
            if (reading.value > CustomList::MaxPrice) {
                prompt.warning(CustomList::priceRangeText() + u'.');
                return;
            }
            value = SqlUtil::moneyText(reading.value);
        }
    }
    // An unchanged value does no store write.
    if (value == old)
        return;
    const qint64 key = list.row(row).key;
    const bool stored = StoreGuard::run(prompt, [&] {
        StoreWrites::Scope writing(m_ctx.storeWrites(), StoreWrites::CustomLists);
        m_list.updateCell(key, column, value);
    });
    if (stored)
        list.setCell(row, column, value);
}

QString CustomListCommands::mergeKeptText(int groups)
{
    // The 999999999 in this text is CustomList::MaxQuantity.
    return u"有 %1 组重复行的数量合计超过 999999999,这些行未合并."_s.arg(groups);
}

bool CustomListCommands::mergeDuplicates()
{
    if (!m_ctx.prompt().ask(u"是否要合并重复行?"_s))
        return false;
    int kept = 0;
    const bool merged = StoreGuard::run(m_ctx.prompt(), [&] {
        StoreWrites::Scope writing(m_ctx.storeWrites(), StoreWrites::CustomLists);
        kept = m_list.mergeDuplicates();
    });
    // The warning about groups left unmerged comes before the completion message, and neither is
    // shown after a failure.
    if (merged && kept > 0)
        m_ctx.prompt().warning(mergeKeptText(kept));
    if (merged)
        m_ctx.prompt().info(u"完成合并重复行,请确认"_s);
    // Returns true even after a failed merge, so the caller reloads whatever the store now holds.
    return true;
}

bool CustomListCommands::clear()
{
    const bool price = m_list.kind() == CustomList::Kind::Price;
    if (!m_ctx.prompt().ask(price ? u"是否执行清空自定义商品价格表?"_s : u"是否执行清空自定义商品库存列表?"_s))
        return false;
    const bool cleared = StoreGuard::run(m_ctx.prompt(), [&] {
        StoreWrites::Scope writing(m_ctx.storeWrites(), StoreWrites::CustomLists);
        m_list.deleteAll();
    });
    if (cleared)
        m_ctx.prompt().info(price ? u"完成清空自定义商品价格表."_s : u"完成清空自定义商品库存列表."_s);
    return true;
}
