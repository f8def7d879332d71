#pragma once

#include "source/ListTag.h"

#include <QWidget>

class AppContext;
class ChunkedFill;
class QAction;
class QToolBar;
class SourceArea;
class SourceDownloadJob;
struct ListRow;

// The source side of the main window: the source toolbar "下载宝贝库存" and the source page control with
// the downloaded source list, its popup menu, its fill and the source download. The main window hosts the
// pane and puts the pane's menu entries into its menus.
class SourcePane : public QWidget
{
    Q_OBJECT

public:
    SourcePane(AppContext& ctx, QWidget* parent);
    ~SourcePane() override;

    SourceArea* area() const { return m_area; }
    QToolBar* toolbar() const { return m_toolbar; }
    SourceDownloadJob& downloadJob() const { return *m_downloadJob; }

    // The entries of the main menu: "显示源宝贝表列表(&V)" (视图), "配置源下载源(&C)..." and
    // "下载源宝贝库存数据(&D)" (操作).
    QAction* showSourceMenuAction() const { return m_showSourceMenu; }
    QAction* configMenuAction() const { return m_configMenu; }
    QAction* downloadMenuAction() const { return m_downloadMenu; }

    bool isListShown() const;
    // The toolbar and the page control (the main window's EnableControl).
    void setControlsEnabled(bool enabled);
    // The committed association value, which "仅显示目标店铺没有的宝贝" compares by.
    void setAssociation(int index) { m_association = index; }

    // Before the main window is first shown: the list collapsed, the simple SKU option from its setting.
    void prepareFirstShow();
    // The first load: the list when it is shown, the totals and the update time.
    void firstLoad();

    // Fills the list for the chosen filter and the keyword. A fill asked while one runs replaces it; one
    // asked while the download or another list of this side runs waits for it.
    void GetData_TB_Source(const QString& keyword);
    void GetTotal_Source();

signals:
    void configListRequested(ListTag list);
    // "源与目标宝贝检查统计工具" / "商家编码计数对比工具" and "关联值自动检查工具".
    void totalToolRequested();
    void uniqueToolRequested();
    // The toolbar's "在线升级".
    void upgradeRequested();
    // The target list is to be refilled (after the download, after a cancel).
    void targetRefreshRequested();

private:
    QAction* newAction(const QString& caption, const QString& name);
    QToolBar* buildToolbar();
    void buildListMenu();

    void ShowSourceClick();
    void fill(const QString& keyword);
    void BusyCancelClick();
    void SimpleSkuClick(bool checked);
    void DeleteSourceRowsClick();
    void ClearSourceClick();
    void sourceListFilled(const QList<ListRow>& rows);
    void sourceListFailed(const QString& error);
    void setTotalsText(const QString& text);

    AppContext& m_ctx;
    QToolBar* m_toolbar = nullptr;
    SourceArea* m_area = nullptr;
    ChunkedFill* m_fill = nullptr;
    SourceDownloadJob* m_downloadJob = nullptr;
    QAction* m_showSourceButton = nullptr;
    QAction* m_showSourceMenu = nullptr;
    QAction* m_refresh = nullptr;
    QAction* m_configMenu = nullptr;
    QAction* m_downloadMenu = nullptr;
    int m_association = 0;
};
