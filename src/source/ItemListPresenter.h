#pragma once

#include "common/AppContext.h"
#include "source/ItemListStore.h"
#include "store/StoreGuard.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The rules of the item-list window (TfrmFromDownload) apart from its widgets: the captions of each list,
// group names, which rows a command takes, the questions and messages, and the store changes. The window
// hands over the rows the user selected and shows what a command returns.
class ItemListPresenter
{
public:
    // The list columns, in order.
    enum Column { CodeColumn, NumIidColumn, TitleColumn, UrlColumn, StatusColumn, NickColumn };

    // A selected row as the list shows it.
    struct SelectedRow
    {
        qint64 key = 0; // TB_URL Uniqid
        QStringList cells;

        QString cell(int column) const { return cells.value(column); }
    };

    // What the window shows after a command.
    enum class After {
        Nothing,
        FocusList, // a warning about the selection was shown
        ReloadList,
        ReloadGroups,
        ReloadGroupsAndList,
        ClearCodeCells, // the selected rows' codes are empty now
    };

    // Captions and commands that differ between the two lists.
    struct ListTexts
    {
        QString lacksFilter;
        QString searchAdd;
        bool setCodeEmpty = false;
        bool generateCodes = false;
        bool codesFromTitles = false;
        bool onsaleDownload = false;
    };

    explicit ItemListPresenter(AppContext& ctx);

    void setList(ListTag tag) { m_tag = tag; }
    ListTag list() const { return m_tag; }
    ItemListStore store() const;
    static ListTexts textsFor(ListTag tag);

    // Runs a store step; a failure is shown and false returned.
    template<typename Work>
    bool guarded(Work&& work) const
    {
        return StoreGuard::run(m_ctx.prompt(), std::forward<Work>(work));
    }

    // ---- groups (checked: the checked names of the group filter, in filter order)
    // Asks for a name and creates the group; the new name, or nothing.
    std::optional<QString> newGroup();
    After renameGroup(const QStringList& checked);
    After deleteGroups(const QStringList& checked);
    void saveSelection(const QStringList& checked);
    // The group items are added to by "搜索添加宝贝链接": the first checked one. Nothing (after a warning)
    // when none is checked. name receives its name.
    std::optional<qint64> groupToAddTo(const QStringList& checked, QString* name);

    // ---- rows
    After deleteSelected(const QList<SelectedRow>& rows);
    After clearCodes(const QList<SelectedRow>& rows);
    After setCodesEmpty(const QList<SelectedRow>& rows);
    // Asks for the focused row's custom code; the code column's new text, or nothing.
    std::optional<QString> customCode(const SelectedRow& focused);
    After generateCodes(const QList<SelectedRow>& rows);
    After codesFromTitles(const QList<SelectedRow>& rows);
    // The keys of the rows to move to another group; empty (after a warning) when none is selected.
    QList<qint64> rowsToMove(const QList<SelectedRow>& rows) const;
    // Stores the check marks of every row; true after the completion message.
    bool saveConfig(const QList<std::pair<qint64, bool>>& checks);
    // The column's texts of the rows joined by CR LF; empty when every text is empty.
    static QString copyText(const QList<SelectedRow>& rows, int column);
    // Asks for a file and writes the rows' texts to it as CSV.
    void saveAs(const QList<SelectedRow>& rows);
    // The page to open for a row: only a web page address; invalid (after a warning) otherwise.
    QUrl pageToOpen(const SelectedRow& row) const;

private:
    // "请选择..." when nothing is selected.
    bool hasSelection(const QList<SelectedRow>& rows, const QString& warning) const;
    // A command that changes the selected rows: the warning when none is selected, the question, then
    // the change of their store rows; done when it went through.
    After changeSelected(const QList<SelectedRow>& rows, const QString& noneWarning,
                         const std::function<QString()>& question,
                         const std::function<void(ItemListStore&, const QList<qint64>&)>& change, After done);
    static QList<qint64> keysOf(const QList<SelectedRow>& rows);
    // The checks a new or renamed group name must pass; false after the message.
    bool acceptableName(const QString& name, const QString& emptyMessage) const;

    AppContext& m_ctx;
    ListTag m_tag = ListTag::Source;
};
