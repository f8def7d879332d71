#include "top/TopJob.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/Prompt.h"
#include "app/Timing.h"
#include "top/TopChannel.h"
#include "top/TopText.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int RetrySeconds = 10;
constexpr int MaxRetries = 5;
} // namespace

TopJob::TopJob(AppContext& ctx, Settings settings, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_settings(settings)
    , m_channel(new TopChannel(ctx.timing(), settings.timeoutMs, this))
    , m_jobTimer(ctx.timing().makeTimer(this, settings.timerMs, true))
    , m_retryTimer(ctx.timing().makeTimer(this, 1000, false))
{
    connect(m_channel, &TopChannel::answered, this, &TopJob::onAnswered);
    connect(m_channel, &TopChannel::failed, this, &TopJob::onFailed);
    connect(m_jobTimer, &QTimer::timeout, this, &TopJob::onJobTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &TopJob::onRetryTick);
}

TopJob::~TopJob()
{
    if (m_ctx.job().RetryTarget == this)
        m_ctx.job().RetryTarget = nullptr;
}

QString TopJob::networkErrorText()
{
    return u"网络通讯错误,请稍候重试."_s;
}

BusyPanel& TopJob::panel() const
{
    return m_settings.panel == Panel::First ? m_ctx.busy1() : m_ctx.busy2();
}

int TopJob::percentDone() const
{
    const JobState& job = m_ctx.job();
    return TopText::roundedPercent(job.JobDone, job.JobDone + job.JobList.size());
}

bool TopJob::start()
{
    if (m_ctx.isBusy())
        return false;
    JobState& job = m_ctx.job();
    job.CancelFlag = false;
    const QStringList list = buildJobList();
    if (list.isEmpty())
        return false;
    prepare();
    job.JobList = list;
    job.JobStamp = m_ctx.clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
    job.JobDone = 0;
    job.CancelFlag = false;
    job.RetryCount = 0;
    BusyPanel& busy = panel();
    busy.setRetryVisible(false);
    if (m_settings.panel == Panel::First)
        busy.setCancelVisible(true);
    busy.show(progressCaption(0));
    sendHead();
    return true;
}

void TopJob::sendHead()
{
    TTBAPP& app = m_ctx.app();
    app.ResponseText.clear();
    const TopRequest request = TopSigner::build(app, m_ctx.clock().now(), callFor(m_ctx.job().JobList.first()));
    m_channel->post(app.RestURL, app.RestReferer, request.body);
}

void TopJob::onJobTimer()
{
    m_jobTimer->stop();
    if (m_ctx.job().CancelFlag || m_ctx.job().JobList.isEmpty())
        return;
    panel().setCaption(progressCaption(percentDone()));
    beforeTimedSend();
    sendHead();
}

void TopJob::onAnswered(const QByteArray& body)
{
    TTBAPP& app = m_ctx.app();
    app.ResponseText += QString::fromUtf8(body);
    m_ctx.debugLog().appendIfVisible(app.ResponseText);

    if (app.ResponseText.contains(u"<error_response>"_s)) {
        const QString reason = TopText::TextBetween(app.ResponseText, u"<msg>"_s, u"</msg>"_s) + u','
            + TopText::TextBetween(app.ResponseText, u"<sub_code>"_s, u"</sub_code>"_s) + u','
            + TopText::TextBetween(app.ResponseText, u"<sub_msg>"_s, u"</sub_msg>"_s);
        m_ctx.prompt().error(errorPrefix(reason) + u"\r\n错误原因: "_s + reason);
        panel().hide();
        emit halted();
        return;
    }

    if (!processAnswer()) {
        emit halted();
        return;
    }

    JobState& job = m_ctx.job();
    ++job.JobDone;
    if (!job.JobList.isEmpty())
        job.JobList.removeFirst();
    if (!job.JobList.isEmpty()) {
        m_jobTimer->start();
        return;
    }
    finish();
    emit completed();
}

void TopJob::onFailed(const QString&)
{
    switch (m_settings.retry) {
    case RetryPolicy::Countdown:
        retryWithCountdown();
        break;
    case RetryPolicy::Immediate:
        retryImmediately();
        break;
    case RetryPolicy::None:
        stopWithoutRetry();
        break;
    }
}

void TopJob::retryWithCountdown()
{
    m_channel->replace();
    if (m_settings.stopsTrayOnFailure)
        m_ctx.syncPlan().stopTrayAnimation();
    JobState& job = m_ctx.job();
    if (job.RetryCount >= MaxRetries) {
        m_ctx.prompt().error(networkErrorText());
        m_ctx.busy1().hide();
        m_ctx.busy2().hide();
        emit halted();
        return;
    }
    job.RetryTarget = this;
    m_countdown = RetrySeconds;
    panel().setRetryText(u"重试 = "_s + QString::number(m_countdown));
    panel().setRetryVisible(true);
    m_retryTimer->start();
}

void TopJob::onRetryTick()
{
    --m_countdown;
    panel().setRetryText(u"重试 = "_s + QString::number(m_countdown));
    if (m_countdown > 0)
        return;
    m_retryTimer->stop();
    panel().setRetryVisible(false);
    JobState& job = m_ctx.job();
    if (job.CancelFlag) {
        emit halted();
        return;
    }
    if (TopJob* target = job.RetryTarget) {
        target->panel().show();
        ++job.RetryCount;
        target->resumeAfterRetry();
    }
}

void TopJob::resumeAfterRetry()
{
    m_jobTimer->start();
}

void TopJob::retryImmediately()
{
    m_ctx.busy1().hide();
    m_ctx.busy2().hide();
    m_ctx.syncPlan().stopTrayAnimation();
    JobState& job = m_ctx.job();
    const int before = job.RetryCount++;
    const bool planRuns = m_ctx.syncPlan().isRunning();
    if (before == MaxRetries - 1 && !planRuns)
        m_ctx.prompt().error(networkErrorText());
    if (planRuns)
        m_ctx.syncPlan().restartInterval();
    m_channel->replace();
    if (job.RetryCount < MaxRetries) {
        panel().show();
        m_jobTimer->start();
    } else {
        emit halted();
    }
}

void TopJob::stopWithoutRetry()
{
    if (m_settings.noRetryHidesBothPanels)
        m_ctx.busy1().hide();
    m_ctx.busy2().hide();
    m_ctx.prompt().error(networkErrorText());
    m_channel->replace();
    emit halted();
}
