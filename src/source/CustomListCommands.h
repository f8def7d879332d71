#pragma once

#include "source/CustomList.h"

class AppContext;
class ReportListModel;

// The popup and button commands of a custom list that change it: a cell edit through an input box, the
// merge of duplicate stock rows and clearing the list. Each asks and tells through the prompt layer; a
// store failure is shown and leaves the list as it was.
class CustomListCommands
{
public:
    CustomListCommands(AppContext& ctx, CustomList::Kind kind);

    // Edits the column of the first selected row; menuCaption is the edit item's caption. A price or a
    // quantity is read as TypedNumber reads it (a decimal comma, full-width digits); one that is no number,
    // negative, beyond the list's cap or (a quantity) not whole is refused with a message. The list's cell
    // follows the store.
    void editCell(ReportListModel& list, const QList<int>& selected, int column, const QString& menuCaption);
    // "合并重复行"; true when the list is to be loaded anew. Groups whose sum passes the cap are named.
    bool mergeDuplicates();
    static QString mergeKeptText(int groups);
    // "清空自定义商品价格表" / "清空自定义商品库存列表"; true when the list is to be loaded anew.
    bool clear();

private:
    AppContext& m_ctx;
    CustomList m_list;
};
