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
// hint, its picture cycles once a second while a run works and rests on icon 0 otherwise - or on the warning
// picture while a run that ended in trouble waits for the user to open the run log. Its menu runs the plan
// once now, opens the run log and cancels the plan. Clicking the icon does nothing: the window comes back
// only with the cancel. The plan's notices show as balloons; clicking one opens the run log. Without a
// notification area (no tray host) nothing is shown and the plan runs all the same.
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
    QAction* runNowAction() const { return m_runNow; }
    QAction* runLogAction() const { return m_runLog; }
    // A run ended in trouble that the user has not looked at in the run log yet.
    bool showsWarning() const { return m_warning; }
    // The run log was opened: the warning picture goes.
    void troubleSeen();

    // The picture shown now (0: idle).
    int iconIndex() const { return m_index; }
    bool isAnimating() const;
    // The plan wants the icon shown (whether or not there is a notification area to show it in).
    bool isShown() const { return m_shown; }

signals:
    // The user asked for the run log (the menu; a notice's balloon: with the entry of its run, else 0).
    void runLogRequested(qint64 runLogId);

private:
    void setShown(bool shown);
    void setAnimating(bool animating);
    void showHint(const QString& hint);
    void TimerAnimateTimer();
    void showIcon(int index);
    void showTrouble();

    QList<QIcon> m_icons;
    QSystemTrayIcon* m_tray;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_cancel;
    QAction* m_runNow;
    QAction* m_runLog;
    QIcon m_warningIcon;
    bool m_warning = false;
    qint64 m_noticeRun = 0; // the run of the balloon shown last
    QTimer* m_animation;
    int m_index = 0;
    bool m_shown = false;
};
