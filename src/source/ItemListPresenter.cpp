/*
 * Turns the item-list window's commands into prompts and store changes for one list, chosen by
 * setList. Every store access is wrapped in guarded, so a database error is shown and ends the
 * command. Group commands take the filter's checked names and keep the saved selection in step
 * with renames and deletions. Row commands go through changeSelected: it warns on an empty
 * selection, asks for confirmation, then applies an ItemListStore method to the selected keys.
 * Each command returns an After value or an optional result for the window to act on.
 */
#include "source/ItemListPresenter.h"

#include "common/Clock.h"
#include "common/ListExport.h"
#include "common/Prompt.h"
#include "common/WebAddress.h"
#include "store/TADOMain.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString Quote = u"\""_s;

QString count(qsizetype n)
{
    return QString::number(n);
}
} // namespace

ItemListPresenter::ItemListPresenter(AppContext& ctx)
    : m_ctx(ctx)
{
}

// A fresh ItemListStore is built on each call, so it always uses the tag last set by setList.
ItemListStore ItemListPresenter::store() const
{
    return ItemListStore(m_ctx.store().db(), m_tag);
}

ItemListPresenter::ListTexts ItemListPresenter::textsFor(ListTag tag)
{
    // The source list's "lacks" filter compares against the target's download source and the
    // source list gets code generation. The target list gets setting codes empty, codes from
    // source titles and the on-sale download.
    const bool source = tag == ListTag::Source;
    ListTexts texts;
    texts.lacksFilter = source ? u"显示[配置目标店铺下载源]没有的宝贝"_s : u"显示[配置源下载源]没有的宝贝"_s;
    texts.searchAdd = source ? u"搜索添加宝贝链接(源店铺)"_s : u"搜索添加宝贝链接(目标店铺)"_s;
    texts.setCodeEmpty = !source;
    texts.generateCodes = source;
    texts.codesFromTitles = !source;
    texts.onsaleDownload = !source;
    return texts;
}

bool ItemListPresenter::hasSelection(const QList<SelectedRow>& rows, const QString& warning) const
{
    if (!rows.isEmpty())
        return true;
    m_ctx.prompt().warning(warning);
    return false;
}

QList<qint64> ItemListPresenter::keysOf(const QList<SelectedRow>& rows)
{
    QList<qint64> keys;
    for (const SelectedRow& row : rows)
        keys.append(row.key);
    return keys;
}

bool ItemListPresenter::acceptableName(const QString& name, const QString& emptyMessage) const
{
    if (name.isEmpty()) {
        m_ctx.prompt().info(emptyMessage);
        return false;
    }
    // The saved selection joins names with ",", so a name holding one could never be selected again.
    if (name.contains(u',')) {
        m_ctx.prompt().warning(u"组名不能包含\",\",请重新输入组名."_s);
        return false;
    }
    return true;
}

// ---- groups ------------------------------------------------------------------------------------------

std::optional<QString> ItemListPresenter::newGroup()
{
    // Cancelling the dialog returns nothing without a message. The answer is trimmed before every
    // check, so " A " is created as "A".
    const std::optional<QString> answer = m_ctx.prompt().input(u"新建组"_s, u"请输入新组名:"_s, QString());
    if (!answer)
        return std::nullopt;
    const QString name = answer->trimmed();
    if (!acceptableName(name, u"新建失败,组名不能为空."_s))
        return std::nullopt;
    // The existence test compares trimmed names without regard to letter case within this list, so
    // "abc" is refused while "ABC" exists.
    bool exists = false;
    if (!guarded([&] { exists = store().groupExists(name); }))
        return std::nullopt;
    if (exists) {
        m_ctx.prompt().warning(Quote + name + Quote + u"该组已存在,请重新输入组名."_s);
        return std::nullopt;
    }
    if (!guarded([&] { store().createGroup(name); }))
        return std::nullopt;
    m_ctx.prompt().info(u"新建组完成,请确认."_s);
    return name;
}

ItemListPresenter::After ItemListPresenter::renameGroup(const QStringList& checked)
{
    if (checked.isEmpty()) {
        m_ctx.prompt().warning(u"请选择组.(如果选择多组,将以第一个组为准)"_s);
        return After::Nothing;
    }
    // Only the first checked group is renamed; the others are ignored, as the warning says.
    const QString oldName = checked.first();
    const std::optional<QString> answer
        = m_ctx.prompt().input(u"修改组名:"_s + Quote + oldName + Quote, u"请输入新组名:"_s, oldName);
    if (!answer)
        return After::Nothing;
    const QString name = answer->trimmed();
    // An identical name returns quietly. That comparison counts letter case, so "ABC" renamed to
    // "abc" goes on, and it passes the existence check because the old name is excluded there.
    if (name == oldName || !acceptableName(name, u"修改失败,组名不能为空."_s))
        return After::Nothing;
    bool exists = false;
    if (!guarded([&] { exists = store().groupExists(name, oldName); }))
        return After::Nothing;
    if (exists) {
        m_ctx.prompt().warning(Quote + name + Quote + u"该组已存在,请重新输入组名."_s);
        return After::Nothing;
    }
    // The rename and the selection update run in one guarded call. If the rename throws, the saved
    // selection is not touched.
    const bool done = guarded([&] {
        ItemListStore list = store();
        list.renameGroup(oldName, name);
        // The group stays checked under its new name.
        QStringList saved = list.savedSelection();
        // Only entries exactly equal to the old name, letter case included, are replaced.
        std::replace(saved.begin(), saved.end(), oldName, name);
        list.saveSelection(saved);
    });
    if (!done)
        return After::Nothing;
    m_ctx.prompt().info(u"修改组名完成,请确认."_s);
    return After::ReloadGroups;
}

ItemListPresenter::After ItemListPresenter::deleteGroups(const QStringList& checked)
{
    if (checked.isEmpty()) {
        m_ctx.prompt().warning(u"请选择组."_s);
        return After::Nothing;
    }
    const QString question = u"是否要删除所选组:"_s + Quote + checked.join(u',') + Quote + u"\r\n\r\n"_s
        + u"注意:删除组将会删除该组下所有人员,是否继续?"_s;
    if (!m_ctx.prompt().ask(question, Prompt::Icon::Warning))
        return After::Nothing;
    // The store's group deletion also removes the groups' items, which is why both the groups and
    // the list are reloaded.
    const bool done = guarded([&] {
        ItemListStore list = store();
        list.deleteGroups(checked);
        // A later group of the same name must not come back checked.
        QStringList saved = list.savedSelection();
        saved.removeIf([&](const QString& name) { return checked.contains(name); });
        list.saveSelection(saved);
    });
    if (!done)
        return After::Nothing;
    m_ctx.prompt().info(u"删除组完成,请确认."_s);
    return After::ReloadGroupsAndList;
}

void ItemListPresenter::saveSelection(const QStringList& checked)
{
    // A failure is only shown; the caller gets no result either way.
    guarded([&] { store().saveSelection(checked); });
}

std::optional<qint64> ItemListPresenter::groupToAddTo(const QStringList& checked, QString* name)
{
    if (checked.isEmpty()) {
        m_ctx.prompt().warning(u"使用搜索添加宝贝链接地址(URL)前,请先选择组.(如果选择多组,将以第一个组为准)"_s);
        return std::nullopt;
    }
    qint64 groupId = 0;
    // Only the first checked group is looked up, even when several are checked.
    if (!guarded([&] { groupId = store().groupId(checked.first()); }))
        return std::nullopt;
    if (name)
        *name = checked.first();
    return groupId;
}

// ---- rows --------------------------------------------------------------------------------------------

ItemListPresenter::After
ItemListPresenter::changeSelected(const QList<SelectedRow>& rows, const QString& noneWarning,
                                  const std::function<QString()>& question,
                                  const std::function<void(ItemListStore&, const QList<qint64>&)>& change, After done)
{
    // With no selection, FocusList reports that a warning was shown. A declined question or a
    // store failure returns Nothing, so done is returned only after a successful change.
    if (!hasSelection(rows, noneWarning))
        return After::FocusList;
    // The question is built only after the selection is known to be non-empty, so its text may
    // read rows.first().
    if (!m_ctx.prompt().ask(question()))
        return After::Nothing;
    return guarded([&] {
        ItemListStore list = store();
        change(list, keysOf(rows));
    })
        ? done
        : After::Nothing;
}

ItemListPresenter::After ItemListPresenter::deleteSelected(const QList<SelectedRow>& rows)
{
    return changeSelected(
        rows, u"请选择要删除的项"_s,
        [&] {
            // One row is named by its address; several are named by their count, e.g. three rows
            // ask about "选中的 3 个项".
            return rows.size() == 1 ? QString(u"是否要删除: "_s + rows.first().cell(UrlColumn))
                                    : QString(u"是否要删除选中的 "_s + count(rows.size()) + u" 个项?"_s);
        },
        &ItemListStore::deleteItems, After::ReloadList);
}

ItemListPresenter::After ItemListPresenter::clearCodes(const QList<SelectedRow>& rows)
{
    return changeSelected(
        rows, u"请选择要清除的项"_s,
        [&] {
            return rows.size() == 1
                ? QString(u"是否要对: "_s + rows.first().cell(UrlColumn) + u" 进行 \"清除商家编码\" 操作?"_s)
                : QString(u"是否要对选中的 "_s + count(rows.size()) + u" 个项进行 \"清除商家编码\" 操作?"_s);
        },
        &ItemListStore::clearCodes, After::ReloadList);
}

ItemListPresenter::After ItemListPresenter::setCodesEmpty(const QList<SelectedRow>& rows)
{
    // This returns ClearCodeCells rather than ReloadList. outer_id2 becomes the null marker, which
    // displayedCode shows as empty, so the window can blank the code cells without reading the
    // list again.
    return changeSelected(
        rows, u"请选择项"_s, [&] { return u"是否要将选中的 "_s + count(rows.size()) + u" 个项主商家编码设为空?"_s; },
        &ItemListStore::setCodesEmpty, After::ClearCodeCells);
}

std::optional<QString> ItemListPresenter::customCode(const SelectedRow& focused)
{
    // The dialog starts with the row's current code cell.
    const std::optional<QString> answer = m_ctx.prompt().input(u"自定义商家编码 URL:"_s + focused.cell(UrlColumn),
                                                               u"请输入商家编码:"_s, focused.cell(CodeColumn));
    if (!answer)
        return std::nullopt;
    const QString code = answer->trimmed();
    if (code.isEmpty()) {
        m_ctx.prompt().warning(u"自定义商家编码不能为空,请重新输入."_s);
        return std::nullopt;
    }
    bool taken = false;
    // The check excludes the focused row itself, so entering its own current code again is
    // allowed.
    if (!guarded([&] { taken = store().customCodeTaken(focused.key, code); }))
        return std::nullopt;
    if (taken) {
        m_ctx.prompt().warning(u"自定义商家编码失败,原因:"_s + Quote + code + Quote + u"商家编码已存在."_s);
        return std::nullopt;
    }
    if (!guarded([&] { store().setCustomCode(focused.key, code); }))
        return std::nullopt;
    // The returned text goes through displayedCode, as a stored row would. A code entered as
    // "NULL" is stored as typed but shown as empty.
    ItemListRow changed;
    changed.outerId = code;
    changed.outerId2 = code;
    return changed.displayedCode();
}

ItemListPresenter::After ItemListPresenter::generateCodes(const QList<SelectedRow>& rows)
{
    return changeSelected(
        rows, u"请选择项"_s, [&] { return u"是否要将选中的 "_s + count(rows.size()) + u" 个项批量生成主商家编码?"_s; },
        &ItemListStore::generateCodes, After::ReloadList);
}

ItemListPresenter::After ItemListPresenter::codesFromTitles(const QList<SelectedRow>& rows)
{
    return changeSelected(
        rows, u"请选择项"_s,
        [&] { return u"是否要将选中的 "_s + count(rows.size()) + u" 个项-与源标题关联生成自定义商家编码?"_s; },
        &ItemListStore::codesFromSourceTitles, After::ReloadList);
}

QList<qint64> ItemListPresenter::rowsToMove(const QList<SelectedRow>& rows) const
{
    if (!hasSelection(rows, u"请选择要移动到组的项"_s))
        return {};
    return keysOf(rows);
}

bool ItemListPresenter::saveConfig(const QList<std::pair<qint64, bool>>& checks)
{
    if (!guarded([&] { store().saveChecks(checks); }))
        return false;
    m_ctx.prompt().info(u"保存配置下载源完成,请确认"_s);
    return true;
}

QString ItemListPresenter::copyText(const QList<SelectedRow>& rows, int column)
{
    QStringList texts;
    // any records whether some cell has text. A selection whose cells are all empty gives an empty
    // result rather than bare line breaks, while cells "a" and "" give "a\r\n".
    bool any = false;
    for (const SelectedRow& row : rows) {
        texts.append(row.cell(column));
        any = any || !texts.last().isEmpty();
    }
    return any ? texts.join(u"\r\n"_s) : QString();
}

void ItemListPresenter::saveAs(const QList<SelectedRow>& rows)
{
    // The suggested name ends in fourteen digits of the current time, from year down to second.
    const QString suggested = u"urlExport"_s + m_ctx.clock().now().toString(u"yyyyMMddhhmmss"_s);
    QList<QStringList> lines;
    for (const SelectedRow& row : rows)
        lines.append(row.cells);
    ListExport::saveCsv(m_ctx.prompt(), suggested, lines);
}

QUrl ItemListPresenter::pageToOpen(const SelectedRow& row) const
{
    // A stored address is outside input: only a web page address is handed to the system.
    const QUrl url = WebAddress::webPageUrl(row.cell(UrlColumn));
    // The invalid url is still returned after the warning, so the caller has to test isValid
    // before opening it.
    if (!url.isValid())
        m_ctx.prompt().warning(u"宝贝链接地址不是网页地址(http/https),不能打开."_s);
    return url;
}
