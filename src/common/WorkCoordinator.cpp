#include "common/WorkCoordinator.h"

#include "common/Prompt.h"
#include "common/Timing.h"

using namespace Qt::StringLiterals;

namespace {
using Kind = WorkCoordinator::Kind;

// What a list load is called where the user is told about it.
QString nameOf(const WorkCoordinator::Work& work)
{
    if (!work.name.isEmpty())
        return work.name;
    return work.kind == Kind::ListLoad ? u"读取数据"_s : u"当前操作"_s;
}
} // namespace

WorkCoordinator::WorkCoordinator(Prompt& prompt, const Timing& timing, QObject* parent)
    : QObject(parent)
    , m_prompt(prompt)
    , m_timing(timing)
{
}

WorkCoordinator::~WorkCoordinator() = default;

QString WorkCoordinator::busyText(const QString& name)
{
    return u"正在执行\""_s + name + u"\",请稍候."_s;
}

WorkCoordinator::Decision WorkCoordinator::decide(const Work& work, Origin origin) const
{
    const Activity* job = nullptr; // the remote job that holds the network, if any
    const Activity* windingDown = nullptr;
    const Activity* jobInLane = nullptr; // a remote job working on work's lane
    const Activity* loadInLane = nullptr; // a load of another list of work's lane
    const Activity* editInLane = nullptr; // a list edit of work's lane, its question perhaps open
    for (const Activity& a : m_activities) {
        // A command asking again from inside itself (a job's command starting the job) is not in its own way.
        if (a.work.owner == work.owner && a.state == State::Reserved)
            continue;
        const bool sameLane = work.lane != Lane::None && a.work.lane == work.lane;
        if (a.work.kind == Kind::RemoteJob) {
            if (a.state == State::WindingDown) {
                windingDown = &a;
                continue;
            }
            job = &a;
            if (sameLane)
                jobInLane = &a;
        } else if (sameLane && a.work.kind == Kind::ListLoad) {
            // The same list asked again starts over.
            if (!(work.kind == Kind::ListLoad && a.work.owner == work.owner))
                loadInLane = &a;
        } else if (sameLane && a.work.kind == Kind::ListEdit) {
            editInLane = &a;
        }
    }

    const auto now = [] { return Decision{Verdict::RunsNow, QString()}; };
    const auto waitFor = [](const Activity* a) {
        return Decision{Verdict::Queued, nameOf(a->work), a->work.kind == Kind::ListEdit};
    };
    const auto refuse = [](const Activity* a) {
        return Decision{Verdict::Refused,
                        a->work.name.isEmpty() && a->work.kind == Kind::ListLoad ? u"正在读取数据,请稍候."_s
                                                                                 : busyText(nameOf(a->work))};
    };

    switch (work.kind) {
    case Kind::RemoteJob:
        if (job)
            return origin == Origin::Plan ? waitFor(job) : refuse(job);
        if (windingDown)
            return waitFor(windingDown);
        if (loadInLane)
            return waitFor(loadInLane);
        // The rows an edit asks about stay as they are until it is done.
        if (editInLane)
            return waitFor(editInLane);
        return now();
    case Kind::ListLoad:
        if (jobInLane || loadInLane || editInLane)
            return waitFor(jobInLane ? jobInLane : loadInLane ? loadInLane : editInLane);
        return now();
    case Kind::ListEdit:
        if (jobInLane)
            return refuse(jobInLane);
        if (loadInLane)
            return refuse(loadInLane);
        if (editInLane)
            return refuse(editInLane);
        return now();
    case Kind::Window:
        // A window of the job's own lane (the item-list window of its on-sale download) opens.
        if (job && (work.lane == Lane::None || job->work.lane != work.lane))
            return refuse(job);
        return now();
    }
    return now();
}

WorkCoordinator::Verdict WorkCoordinator::ask(const Work& work, Origin origin, std::function<void()> command)
{
    const Decision decision = decide(work, origin);
    switch (decision.verdict) {
    case Verdict::RunsNow:
        runHolding(work, command);
        break;
    case Verdict::Queued:
        Q_ASSERT(work.owner);
        // The newest request of the same work replaces the one that waits (a list asked for with another
        // keyword, say) - but never one of another origin: the user's command and the plan's both run.
        m_queue.removeIf([&](const Queued& q) {
            return q.work.owner == work.owner && q.work.kind == work.kind && q.origin == origin;
        });
        m_queue.append({work, origin, std::move(command), QPointer<QObject>(const_cast<QObject*>(work.owner))});
        updateNotice();
        break;
    case Verdict::Refused:
        m_prompt.info(decision.reason);
        break;
    }
    return decision.verdict;
}

bool WorkCoordinator::permits(const Work& work)
{
    Q_ASSERT(work.kind == Kind::ListEdit || work.kind == Kind::Window);
    const Decision decision = decide(work);
    if (decision.verdict == Verdict::Refused)
        m_prompt.info(decision.reason);
    return decision.verdict != Verdict::Refused;
}

bool WorkCoordinator::runOrRefuse(const Work& work, const std::function<void()>& command)
{
    if (!permits(work))
        return false;
    runHolding(work, command);
    return true;
}

void WorkCoordinator::runHolding(const Work& work, const std::function<void()>& command)
{
    // A window may stay open a long time: the queue goes on under it. Other commands keep queued work out
    // while their questions are open, and a job's command holds the network and its list meanwhile.
    if (work.kind == Kind::Window) {
        command();
        return;
    }
    // A list edit holds its lane too: no load reads the list again under its question, so the rows it asks
    // about are the rows it changes.
    const bool hold = (work.kind == Kind::RemoteJob || work.kind == Kind::ListEdit) && indexOf(work.owner) < 0;
    if (hold)
        m_activities.append({work, State::Reserved});
    ++m_commandsRunning;
    command();
    --m_commandsRunning;
    if (hold) {
        const int index = indexOf(work.owner);
        if (index >= 0 && m_activities.at(index).state == State::Reserved)
            m_activities.removeAt(index);
    }
    // What an edit asked for meanwhile (its list read again) starts with it, before anything else runs.
    if (work.kind == Kind::ListEdit && m_commandsRunning == 0 && !m_queue.isEmpty())
        dispatch();
    else
        scheduleDispatch();
}

int WorkCoordinator::indexOf(const QObject* owner) const
{
    for (qsizetype i = 0; i < m_activities.size(); ++i) {
        if (m_activities.at(i).work.owner == owner)
            return static_cast<int>(i);
    }
    return -1;
}

void WorkCoordinator::begin(const Work& work)
{
    Q_ASSERT(work.owner);
    const bool wasLoading = isMainListLoading();
    const int index = indexOf(work.owner);
    if (index >= 0) {
        m_activities[index] = {work, State::Active};
    } else {
        m_activities.append({work, State::Active});
    }
    // Work whose owner goes away is forgotten without a word: its windows are going away with it.
    if (!m_watched.contains(work.owner)) {
        m_watched.insert(work.owner);
        connect(work.owner, &QObject::destroyed, this, [this, owner = work.owner] {
            m_watched.remove(owner);
            if (const int index = indexOf(owner); index >= 0)
                m_activities.removeAt(index);
        });
    }
    changed(wasLoading);
    emit begun(work.owner);
}

void WorkCoordinator::windDown(const QObject* owner)
{
    const int index = indexOf(owner);
    if (index < 0)
        return;
    m_activities[index].state = State::WindingDown;
    scheduleDispatch();
}

void WorkCoordinator::end(const QObject* owner)
{
    const int index = indexOf(owner);
    if (index < 0)
        return;
    const bool wasLoading = isMainListLoading();
    m_activities.removeAt(index);
    changed(wasLoading);
    scheduleDispatch();
}

void WorkCoordinator::withdraw(Origin origin)
{
    if (m_queue.removeIf([origin](const Queued& q) { return q.origin == origin; }) > 0)
        updateNotice();
}

bool WorkCoordinator::isRunning(const QObject* owner) const
{
    const int index = indexOf(owner);
    return index >= 0 && m_activities.at(index).state != State::Reserved;
}

bool WorkCoordinator::isMainListLoading() const
{
    for (const Activity& a : m_activities) {
        if (a.work.kind == Kind::ListLoad && a.state == State::Active
            && (a.work.lane == Lane::Source || a.work.lane == Lane::Target))
            return true;
    }
    return false;
}

void WorkCoordinator::changed(bool wasLoading)
{
    const bool loading = isMainListLoading();
    if (loading != wasLoading)
        emit mainListLoadingChanged(loading);
}

void WorkCoordinator::scheduleDispatch()
{
    if (m_dispatchScheduled || m_queue.isEmpty())
        return;
    m_dispatchScheduled = true;
    m_timing.singleShot(0, this, [this] { dispatch(); });
}

void WorkCoordinator::dispatch()
{
    m_dispatchScheduled = false;
    // Under a command's open question: the command schedules the queue again when it is done.
    if (m_commandsRunning > 0)
        return;
    for (qsizetype i = 0; i < m_queue.size();) {
        if (!m_queue.at(i).guard) {
            m_queue.removeAt(i);
            continue;
        }
        // A command once queued is never refused afterwards: it waits until it can run.
        if (decide(m_queue.at(i).work, m_queue.at(i).origin).verdict != Verdict::RunsNow) {
            ++i;
            continue;
        }
        const Queued next = m_queue.takeAt(i);
        updateNotice();
        runHolding(next.work, next.command);
        // The command may have queued or withdrawn others: look again from the start.
        i = 0;
    }
    updateNotice();
}

void WorkCoordinator::updateNotice()
{
    // The user's first waiting command is named for as long as it waits - not an edit's own follow-up, which
    // runs as soon as the edit is done; the plan's steps are the plan's hint's business.
    QString text;
    for (const Queued& q : std::as_const(m_queue)) {
        if (q.origin != Origin::User || !q.guard)
            continue;
        const Decision decision = decide(q.work, q.origin);
        if (!decision.behindEdit)
            text = queuedText(q.work, decision.reason);
        break;
    }
    if (text == m_notice)
        return;
    m_notice = text;
    if (text.isEmpty())
        emit queueEmptied();
    else
        emit commandQueued(text);
}

QString WorkCoordinator::queuedText(const Work& work, const QString& blocker) const
{
    if (work.kind == Kind::ListLoad)
        return u"列表将在\""_s + blocker + u"\"结束后刷新."_s;
    return u"\""_s + work.name + u"\"将在\""_s + blocker + u"\"结束后开始."_s;
}
