#pragma once

#include "source/CustomList.h"

#include <QWidget>

#include <functional>

class AppContext;
class ChunkedFill;
class CustomListCommands;
class CustomListImport;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportListModel;
class ReportListView;
struct ListRow;

// One custom-list tab of the source page control ("自宝义商品价格列表" or "自宝义商品库存列表"): its import,
// its search, its list with the running numbers, its count and its popup menu. The work is done by
// CustomListImport and CustomListCommands; the list is read by a ChunkedFill on the source busy panel.
class CustomListPage : public QWidget
{
    Q_OBJECT

public:
    CustomListPage(AppContext& ctx, CustomList::Kind kind, QWidget* parent);
    ~CustomListPage() override;

    CustomList::Kind kind() const { return m_kind; }
    ReportListModel* model() const { return m_model; }
    ReportListView* view() const { return m_view; }
    CustomListImport* importer() const { return m_import; }

    // GetData_TB_Source_Price / GetData_TB_Source_Stock: loads the list for a keyword; waits while the
    // source download, an import or another list of the source side runs.
    void load(const QString& keyword);
    // The keyword as "搜索" takes it: trimmed for the price list, as typed for the stock list.
    QString keyword() const;

private:
    QWidget* buildBar();
    void buildMenu();
    void addEditItem(const QString& caption, const QString& name, int column);
    // A slot that runs a command changing the list, unless the list is being read or imported.
    std::function<void()> edit(std::function<void()> command);
    void fill(const QString& keyword);
    void filled(QList<ListRow> rows);
    void showCount();

    AppContext& m_ctx;
    CustomList::Kind m_kind;
    ReportListModel* m_model;
    ReportListView* m_view = nullptr;
    ChunkedFill* m_fill;
    CustomListImport* m_import;
    CustomListCommands* m_commands;
    QCheckBox* m_append = nullptr;
    QCheckBox* m_notInTarget = nullptr;
    QLineEdit* m_keyword = nullptr;
    QLabel* m_count = nullptr;
};
