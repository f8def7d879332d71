#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class Prompt;
class Timing;

// Knows what runs - the one remote job and the list loads of each side - and decides, from one table, what
// a command may do now: run, wait until what blocks it has ended (queued, never lost), or be refused with a
// reason the user is shown. No piece of work ever stops another: a job ends by its own end, its own cancel
// or a question the user answered.
//
// Work announces itself: a job or a load calls begin() when it starts, end() when it is over, and a
// cancelled job whose answer is still on its way calls windDown(): it keeps the network until the answer
// is in, but no longer holds its list. While a command runs (its questions are asked inside it) nothing
// queued starts; a job's command holds the network and its list from the start, so that no other job
// slips in under its open question, and a list edit holds its list, so that no load reads it again under
// the edit's question.
//
// Queued commands run in the order they were asked, on the turn of the event loop after what blocked them
// has ended, so that the reloads a job's end asks for go before a queued job that needs them.
class WorkCoordinator : public QObject
{
    Q_OBJECT

public:
    // Where work acts: the main window's source side (source list, custom lists), its target side (target
    // list, warehouse list, both on the target panel), and the item-list window.
    enum class Lane { None, Source, Target, ItemList };
    enum class Kind {
        RemoteJob, // talks to the marketplace; one at a time
        ListLoad, // reads a list into its view, or imports into it; the same list asked again starts over
        ListEdit, // changes a list's rows or what they are compared by, from a command the user gave
        Window, // opens a configuration, account or app key window, or the login
    };
    // The user is told why a job cannot start; the sync plan's jobs wait instead.
    enum class Origin { User, Plan };
    enum class Verdict { RunsNow, Queued, Refused };

    struct Work
    {
        Kind kind = Kind::RemoteJob;
        Lane lane = Lane::None;
        // What the user knows it by (a command's caption); a list load may have none.
        QString name;
        // The job, the load or the pane: the same owner asking again is the same work.
        const QObject* owner = nullptr;
    };

    static Work listLoad(Lane lane, const QObject* owner, const QString& name = QString())
    {
        return {Kind::ListLoad, lane, name, owner};
    }
    static Work listEdit(Lane lane, const QObject* owner) { return {Kind::ListEdit, lane, QString(), owner}; }
    // Lane::ItemList for the item-list window, which its own job does not keep shut.
    static Work window(Lane lane = Lane::None) { return {Kind::Window, lane, QString(), nullptr}; }

    struct Decision
    {
        Verdict verdict = Verdict::RunsNow;
        // Refused: the text the user sees; queued: the name of what it waits for.
        QString reason;
        // Queued behind a list edit: the edit's own follow-up (its list read again), started when it is done.
        bool behindEdit = false;
    };

    WorkCoordinator(Prompt& prompt, const Timing& timing, QObject* parent = nullptr);
    ~WorkCoordinator() override;

    // The table: what work may do while the work announced so far runs.
    Decision decide(const Work& work, Origin origin = Origin::User) const;

    // Runs command now, queues it, or shows the refusal. A queued command is dropped when its owner goes.
    Verdict ask(const Work& work, Origin origin, std::function<void()> command);
    // For work that never waits (list edits, windows): true when it may run now; otherwise the refusal is
    // shown and false returned.
    bool permits(const Work& work);
    // For work that never waits: runs command and returns true, or shows the refusal.
    bool runOrRefuse(const Work& work, const std::function<void()>& command);
    // A slot for a signal (QAction::triggered, say) that runs command through runOrRefuse().
    template<typename Command>
    auto guarded(Work work, Command command)
    {
        return [this, work = std::move(work), command = std::move(command)](auto&&...) { runOrRefuse(work, command); };
    }

    void begin(const Work& work);
    void windDown(const QObject* owner);
    void end(const QObject* owner);
    // Drops the queued commands of an origin (the sync plan is cancelled).
    void withdraw(Origin origin);

    // The owner's work has begun and not ended (winding down included).
    bool isRunning(const QObject* owner) const;
    // A list of the main window is being loaded: its controls are off meanwhile.
    bool isMainListLoading() const;
    // Nothing runs and nothing waits.
    bool isIdle() const { return m_activities.isEmpty() && m_queue.isEmpty(); }
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

    static QString busyText(const QString& name);

signals:
    // Work has begun (a list load starting over included).
    void begun(const QObject* owner);
    // The main window's lists started or stopped loading.
    void mainListLoadingChanged(bool loading);
    // A command the user gave waits: the text says for what (the status bar shows it until the next notice).
    // Sent again when the first of the user's waiting commands or what it waits for changes.
    void commandQueued(const QString& text);
    // No command of the user waits any more: the last has run (or was dropped).
    void queueEmptied();

private:
    enum class State { Reserved, Active, WindingDown };
    struct Activity
    {
        Work work;
        State state = State::Active;
    };
    struct Queued
    {
        Work work;
        Origin origin = Origin::User;
        std::function<void()> command;
        QPointer<QObject> guard;
    };

    int indexOf(const QObject* owner) const;
    void runHolding(const Work& work, const std::function<void()>& command);
    void changed(bool wasLoading);
    void scheduleDispatch();
    void dispatch();
    QString queuedText(const Work& work, const QString& blocker) const;
    // Tells the status bar about the user's first waiting command, or that none waits.
    void updateNotice();

    Prompt& m_prompt;
    const Timing& m_timing;
    QList<Activity> m_activities;
    QList<Queued> m_queue;
    QSet<const QObject*> m_watched;
    bool m_dispatchScheduled = false;
    int m_commandsRunning = 0; // commands (not windows) running, their questions open
    QString m_notice; // the waiting notice last told
};
