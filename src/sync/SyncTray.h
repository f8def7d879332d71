#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

#include <memory>

class AppContext;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class SyncPlan;

// The sync plan in the notification area: a thin adapter over the plan's state. Its hint is the plan's
// hint, its picture cycles once a second while a run works and rests on icon 0 otherwise, and its one menu
// item cancels the plan. Clicking the icon does nothing: the window comes back only with the cancel. The
// plan's notices (a run stopped or failed) show as balloons. Without a notification area (no tray host)
// nothing is shown and the plan runs all the same.
class SyncTray : public QObject
{
    Q_OBJECT

public:
    SyncTray(AppContext& ctx, SyncPlan& plan, QObject* parent);
    ~SyncTray() override;

    // Whether the desktop has a notification area to show the icon in.
    static bool isAvailable();
    static int iconCount();

    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* menu() const { return m_menu.get(); }
    QAction* cancelAction() const { return m_cancel; }
    // The picture shown now (0: idle).
    int iconIndex() const { return m_index; }
    bool isAnimating() const;
    // The plan wants the icon shown (whether or not there is a notification area to show it in).
    bool isShown() const { return m_shown; }

private:
    void setShown(bool shown);
    void setAnimating(bool animating);
    void showHint(const QString& hint);
    void TimerAnimateTimer();
    void showIcon(int index);

    QList<QIcon> m_icons;
    QSystemTrayIcon* m_tray;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_cancel;
    QTimer* m_animation;
    int m_index = 0;
    bool m_shown = false;
};
