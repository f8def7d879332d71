#pragma once

#include "common/ListExport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppContext;
class QAction;
class QMenu;
class ReportListView;

// The popup items that hand a list's selected rows to the outside world: the "复制文本" submenu,
// "选中项另存为...", "复制URL链接" and "打开所选项网页地址", as each list has them. The work is ListExport's.
class ListTools : public QObject
{
    Q_OBJECT

public:
    struct Copy
    {
        QString caption;
        int column; // model column, 0 the row caption
    };
    struct Config
    {
        QList<Copy> copies;
        std::optional<ListExport::SaveAs> saveAs;
        int numIidColumn = -1; // the item id's column, for the two address items; -1: neither
        bool copyAddresses = false;
        // "复制URL链接" as the last item of "复制文本" rather than an item of its own.
        bool addressesInCopyMenu = false;
    };

    ListTools(AppContext& ctx, ReportListView* view, Config config, QObject* parent);

    // The items, in menu order, for the caller's popup.
    QList<QAction*> actions() const { return m_actions; }
    // Single items, for a popup that places others between them; null where the list has no such item.
    QAction* copyMenu() const { return m_copyMenuAction; }
    QAction* saveAs() const { return m_saveAs; }
    QAction* openPage() const { return m_openPage; }

    // How a page is opened; the system's handler unless a test replaces it.
    static void setUrlOpener(std::function<void(const QUrl&)> opener);

private:
    QAction* add(const QString& caption, const QString& name);
    void copyColumn(int column);

    AppContext& m_ctx;
    ReportListView* m_view;
    Config m_config;
    QList<QAction*> m_actions;
    QMenu* m_copyMenu = nullptr;
    QAction* m_copyMenuAction = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_openPage = nullptr;
};
