#include "top/TopJob.h"

#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/Timing.h"
#include "store/SqlUtil.h"
#include "top/AnswerText.h"
#include "top/ErrorAnswer.h"
#include "top/FlattenXml.h"
#include "top/JobRefusal.h"
#include "top/TopText.h"

#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int RetrySeconds = 10;
constexpr int MaxRetries = 5;

QString retryText(int seconds)
{
    return u"重试 = "_s + QString::number(seconds);
}

QString callLimitText(int seconds)
{
    return u"接口调用超限,"_s + QString::number(seconds) + u" 秒后继续"_s;
}

// The retry countdown where the busy panel's "重试 = N" has no panel around it.
QString retryLine(int seconds)
{
    return u"请求失败,"_s + QString::number(seconds) + u" 秒后重试"_s;
}

QString timeText(const QDateTime& when)
{
    return when.toString(u"yyyy/MM/dd HH:mm:ss"_s);
}

// Why a whole answer cannot be read as the answer of its method: not XML, cut off, or another document; empty
// when it can.
QString unreadableWhy(const QString& answer, const QString& expectedRoot)
{
    QXmlStreamReader reader(answer);
    QString root;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && root.isEmpty())
            root = reader.name().toString();
    }
    if (reader.hasError())
        return reader.errorString();
    if (root != expectedRoot)
        return u"不是 "_s + expectedRoot + u" 应答("_s + root + u')';
    return QString();
}

// The name of the answer's first element; empty when there is none.
QString rootOf(const QString& answer)
{
    QXmlStreamReader reader(answer);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}
} // namespace

TopJob::TopJob(AppContext& ctx, Settings settings, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_settings(settings)
    , m_channel(new TopChannel(ctx.timing(), settings.timeoutMs, settings.resend, this))
    , m_jobTimer(ctx.timing().makeTimer(this, settings.timerMs, true))
    , m_retryTimer(ctx.timing().makeTimer(this, 1000, false))
{
    Q_ASSERT(m_settings.panel);
    connect(m_channel, &TopChannel::answered, this, &TopJob::onAnswered);
    connect(m_channel, &TopChannel::failed, this, &TopJob::onFailed);
    connect(m_jobTimer, &QTimer::timeout, this, &TopJob::onJobTimer);
    connect(m_retryTimer, &QTimer::timeout, this, &TopJob::onRetryTick);
}

TopJob::~TopJob() = default;

QString TopJob::networkErrorText()
{
    return u"网络通讯错误,请稍候重试."_s;
}

QString TopJob::answerRoot(const QString& method)
{
    QString root = method;
    if (root.startsWith(u"taobao."_s))
        root = root.mid(7);
    return root.replace(u'.', u'_') + u"_response"_s;
}

int TopJob::percentDone() const
{
    return TopText::roundedPercent(JobDone, JobDone + remaining());
}

WorkCoordinator::Work TopJob::work() const
{
    return {WorkCoordinator::Kind::RemoteJob, m_settings.lane, m_settings.name, this};
}

bool TopJob::isQuiet() const
{
    return m_settings.quietWhilePlanRuns && m_ctx.syncPlan().isRunning();
}

Prompt& TopJob::prompt() const
{
    if (reportsToPlan() && m_ctx.syncPlan().isRunning())
        return m_ctx.syncPlan().runPrompt();
    return m_ctx.prompt();
}

bool TopJob::start(Origin origin)
{
    return command(origin, [this] { return launch(); });
}

bool TopJob::command(Origin origin, std::function<bool()> body)
{
    // A queued command runs later: what it reports then is not this call's.
    auto started = std::make_shared<bool>(false);
    const WorkCoordinator::Verdict verdict
        = m_ctx.coordinator().ask(work(), origin, [this, origin, body = std::move(body), started] {
              m_origin = origin;
              m_planJoined = false;
              *started = body();
          });
    return verdict == WorkCoordinator::Verdict::Queued || (verdict == WorkCoordinator::Verdict::RunsNow && *started);
}

bool TopJob::launch()
{
    // The coordinator lets no second run of a job begin while one runs or winds down.
    if (m_running)
        return false;
    m_inFlight = 0;
    CancelFlag = false;
    m_stopReason = {};
    bool ready = loadJobList();
    if (ready) {
        StoreWrites::Scope writing(m_ctx.storeWrites(), writesWhileRunning());
        ready = prepare();
        if (!ready)
            clearJobList();
    }
    if (!ready) {
        emit notStarted();
        return false;
    }
    JobStamp = m_ctx.clock().now().toString(u"yyyy/MM/dd HH:mm:ss"_s);
    JobDone = 0;
    RetryCount = 0;
    m_running = true;
    m_ctx.coordinator().begin(work());
    BusyPanel& busy = panel();
    busy.setRetryVisible(false);
    if (m_settings.showsCancel)
        busy.setCancelVisible(true);
    busy.show(startCaption());
    emit started();
    sendHead();
    return true;
}

void TopJob::cancel()
{
    if (!m_running)
        return;
    // From here on the panel is no longer the job's: a list fill may show it at once.
    CancelFlag = true;
    m_stopReason = {StopReason::Kind::Cancelled, u"已取消"_s, {}};
    panel().hide();
    stopCountdown();
    // With nothing on its way, nothing more will come: the run ends now. Otherwise the answer is awaited
    // and processed; meanwhile the job no longer holds its list, only the network.
    if (m_inFlight == 0)
        stop();
    else
        m_ctx.coordinator().windDown(this);
}

void TopJob::stop()
{
    if (m_stopReason.kind == StopReason::Kind::None)
        m_stopReason.kind = StopReason::Kind::Failure;
    m_running = false;
    m_inFlight = 0;
    m_jobTimer->stop();
    stopCountdown();
    {
        StoreWrites::Scope writing(m_ctx.storeWrites(), writesWhileRunning());
        discard();
    }
    m_ctx.coordinator().end(this);
    emit halted();
}

void TopJob::stopWithError(const QString& message, StopReason::Kind kind)
{
    m_stopReason = {kind, message, {}, kind == StopReason::Kind::ErrorResponse && m_refusalNeedsSeller};
    hidePanel();
    stop();
    // The sync plan's own run: the plan tries again at its next interval and says why in its notice - a box
    // nobody closes at night would keep every later run from starting.
    if (kind == StopReason::Kind::NetworkGiveUp && m_origin == Origin::Plan && isQuiet())
        return;
    prompt().error(message);
}

void TopJob::hidePanel()
{
    if (!CancelFlag)
        panel().hide();
}

void TopJob::showCaption(const QString& caption)
{
    if (!CancelFlag)
        panel().setCaption(caption);
}

void TopJob::showProgressCaption(const QString& caption)
{
    if (!CancelFlag)
        panel().setProgressCaption(caption);
}

QString TopJob::startCaption() const
{
    return progressCaption(0);
}

void TopJob::sendHead()
{
    const TTBAPP& app = m_ctx.app();
    TopCall call;
    TopRequest request;
    // Building a call may read the store and a shop-changing request is journaled before it leaves: a failed
    // store step ends the job before anything is sent.
    if (!storeStep([&] {
            call = headCall();
            request = TopSigner::build(app, m_ctx.clock().now(), call);
            requestLeaving(request);
        }))
        return;
    m_inFlightMethod = call.method;
    m_inFlight = m_channel->post(app.RestURL, app.RestReferer, request.body);
}

void TopJob::onJobTimer()
{
    m_jobTimer->stop();
    if (!m_running || remaining() == 0)
        return;
    if (CancelFlag) {
        stop();
        return;
    }
    const QString caption = progressCaption(percentDone());
    panel().setCaption(caption);
    emit progressShown(caption);
    beforeTimedSend();
    if (const int delay = sendDelayMs(); delay > 0) {
        m_ctx.timing().singleShot(delay, this, [this] { onJobTimer(); });
        return;
    }
    bool settled = false;
    if (!storeStep([&] { settled = settledWithoutRequest(); }))
        return;
    if (settled) {
        advance();
        return;
    }
    sendHead();
}

bool TopJob::accepts(quint64 ticket)
{
    if (!m_running || ticket == 0 || ticket != m_inFlight)
        return false;
    m_inFlight = 0;
    return true;
}

void TopJob::dropped(const QString& what)
{
    // A request the HTTP client gave up on and that was sent again: its answer would apply twice.
    m_ctx.debugLog().append(u"已丢弃一个不再等待的请求的应答(该请求已重发或作业已结束),未应用的内容:\r\n"_s + what);
}

void TopJob::onAnswered(quint64 ticket, const QByteArray& body, const QString& contentType)
{
    if (!accepts(ticket)) {
        dropped(QString::fromUtf8(body));
        return;
    }
    QString error;
    const std::optional<QString> text = AnswerText::decode(body, contentType, &error);
    if (!text) {
        unreadable(u"返回的数据无法读取: "_s + error, error + u"\r\n"_s + QString::fromUtf8(body));
        return;
    }
    m_ctx.debugLog().appendIfVisible(*text);
    handleAnswer(*text);
}

void TopJob::handleAnswer(const QString& text)
{
    if (text.contains(u"<error_response>"_s)) {
        handleErrorAnswer(ErrorAnswer::of(text));
        return;
    }
    const QString expected = answerRoot(m_inFlightMethod);
    if (changesShop()) {
        // Only a whole answer of the method says what the shop did; a cut-off one may follow a change as well.
        if (const QString why = unreadableWhy(text, expected); !why.isEmpty()) {
            unreadable(u"返回的数据无法读取: "_s + why, why + u"\r\n"_s + text);
            return;
        }
    } else {
        // A well-formed page that is not this method's answer (a proxy's HTML page, say) is unreadable too.
        const QString root = rootOf(text);
        if (!root.isEmpty() && root != expected) {
            unreadable(u"返回的数据无法读取: 不是 "_s + expected + u" 应答("_s + root + u')', text);
            return;
        }
    }
    m_keepHead = false;
    if (!storeStep([&] { processAnswer(text); }))
        return;
    if (std::exchange(m_keepHead, false)) {
        m_jobTimer->start();
        return;
    }
    advance();
}

void TopJob::handleErrorAnswer(const ErrorAnswer& error)
{
    const QString reason = error.reason();
    // A failure on the platform's side may come after the change was made: the request is left as sent, as one
    // whose answer was lost, and the retry policy goes on from there (the stock upload reads the shop first).
    if (error.kind() == ErrorAnswer::Kind::MayHaveApplied && changesShop()) {
        failedAfterSending(reason, errorMessage(reason));
        return;
    }
    m_goOn = false;
    m_keepHead = false;
    m_refusalIsCallLimit = error.kind() == ErrorAnswer::Kind::CallLimit;
    m_refusalSubCode = error.subCode();
    m_refusalNeedsSeller = error.needsSeller();
    if (!storeStep([&] { refusedByShop(reason); }))
        return;
    // The app is banned for a while: the same entry goes again when the ban is over.
    if (error.kind() == ErrorAnswer::Kind::CallLimit) {
        waitForCallLimit(reason, error.banSeconds());
        return;
    }
    // The job takes the refusal in its stride: the head again, or the next entry.
    if (std::exchange(m_goOn, false)) {
        if (std::exchange(m_keepHead, false))
            m_jobTimer->start();
        else
            advance();
        return;
    }
    if (m_settings.errorResponse == ErrorResponse::Stops) {
        stopWithError(errorMessage(reason), StopReason::Kind::ErrorResponse);
        return;
    }
    errorResponseRecorded(reason);
    advance();
}

QString TopJob::errorMessage(const QString& reason) const
{
    return errorPrefix(reason) + u"\r\n错误原因: "_s + reason;
}

void TopJob::unreadable(const QString& reason, const QString& debugDetail)
{
    if (!changesShop()) {
        failWith(reason, debugDetail);
        return;
    }
    m_ctx.debugLog().append(debugDetail);
    failedAfterSending(reason, errorMessage(reason));
}

void TopJob::advance()
{
    ++JobDone;
    dropHead();
    if (remaining() == 0) {
        complete();
    } else if (CancelFlag) {
        stop();
    } else {
        m_jobTimer->start();
    }
}

void TopJob::failWith(const QString& reason, const QString& debugDetail)
{
    m_ctx.debugLog().append(debugDetail);
    stopWithError(errorMessage(reason), StopReason::Kind::Failure);
}

bool TopJob::storeStep(const std::function<void()>& step, StoreWrites::Tables tables)
{
    try {
        StoreWrites::Scope writing(m_ctx.storeWrites(), tables);
        step();
        return true;
    } catch (const FlattenXml::XmlError& e) {
        failWith(u"返回的数据无法读取: "_s + e.message, e.message + u"\r\nFlattenXml"_s);
    } catch (const SqlUtil::SqlError& e) {
        failWith(u"保存数据失败: "_s + e.message, e.message + u"\r\n"_s + e.statement);
    } catch (const JobRefusal& e) {
        m_stopReason = {StopReason::Kind::Failure, e.message, {}};
        hidePanel();
        stop();
        prompt().warning(e.message);
    }
    return false;
}

void TopJob::complete()
{
    if (!storeStep([this] { finish(); }, writesAtFinish()))
        return;
    m_running = false;
    m_ctx.coordinator().end(this);
    hidePanel();
    emit completed();
    // The one hand-over to a running sync plan, of its own runs only (and of a run it joined): it goes on
    // by itself. While it runs no message waits for a click.
    if (reportsToPlan() && m_ctx.syncPlan().isRunning())
        emit handedToSyncPlan();
    if (isQuiet())
        return;
    const QString message = completionMessage();
    if (!message.isEmpty())
        prompt().info(message);
}

void TopJob::onFailed(quint64 ticket, const QString& error)
{
    if (!accepts(ticket)) {
        dropped(error);
        return;
    }
    m_ctx.debugLog().appendIfVisible(error);
    failedAfterSending(error, networkErrorText());
}

void TopJob::failedAfterSending(const QString& error, const QString& message)
{
    m_failureMessage = message;
    if (CancelFlag && m_settings.retry != RetryPolicy::None) {
        // A cancelled job is not retried and says nothing: the user has already let it go.
        m_channel->replace();
        stop();
        return;
    }
    switch (m_settings.retry) {
    case RetryPolicy::Countdown:
        retryWithCountdown();
        break;
    case RetryPolicy::Immediate:
        retryImmediately();
        break;
    case RetryPolicy::MessageOnly:
        stopWithMessage();
        break;
    case RetryPolicy::None:
        transportFailed(error);
        break;
    }
}

void TopJob::retryWithCountdown()
{
    m_channel->replace();
    if (m_settings.failureStopsTrayAnimation)
        m_ctx.syncPlan().stopTrayAnimation();
    if (RetryCount >= MaxRetries) {
        // Only the job's own panel: the other may show a list load of the other side.
        stopWithError(m_failureMessage, StopReason::Kind::NetworkGiveUp);
        return;
    }
    startCountdown(Countdown::Retry, RetrySeconds);
}

void TopJob::waitForCallLimit(const QString& reason, int seconds)
{
    // Not a failure of the network: the retries are not counted and a cancelled job is not resumed.
    if (CancelFlag) {
        stop();
        return;
    }
    if (seconds > longestCallLimitWait()) {
        stopForCallLimit(reason, seconds);
        return;
    }
    startCountdown(Countdown::CallLimit, seconds);
}

int TopJob::longestCallLimitWait() const
{
    // A job that waits holds the network: the plan's next run would wait behind it.
    const qint64 interval = qint64(m_ctx.app().SyncInterval) * 60;
    if (m_ctx.syncPlan().isRunning() && interval > 0)
        return int(std::min<qint64>(interval, LongestCallLimitWaitSeconds));
    return LongestCallLimitWaitSeconds;
}

void TopJob::stopForCallLimit(const QString& reason, int seconds)
{
    const QDateTime until = m_ctx.clock().now().addSecs(seconds);
    const QString message
        = errorMessage(reason) + u"\r\n接口调用超限,需等到 "_s + timeText(until) + u" 之后才能继续."_s;
    m_stopReason = {StopReason::Kind::CallLimit, message, until};
    hidePanel();
    stop();
    // The sync plan's own run: the plan says it in its notice and waits for the ban's end by itself.
    if (m_origin == Origin::Plan && isQuiet())
        return;
    prompt().error(message);
}

void TopJob::startCountdown(Countdown kind, int seconds)
{
    m_countdownKind = kind;
    m_countdown = seconds;
    panel().setRetryText(countdownText());
    panel().setRetryVisible(true);
    showCountdown();
    m_retryTimer->start();
}

QString TopJob::countdownText() const
{
    return m_countdownKind == Countdown::Retry ? retryText(m_countdown) : callLimitText(m_countdown);
}

void TopJob::showCountdown()
{
    emit countdownChanged(m_countdownKind == Countdown::Retry ? retryLine(m_countdown) : callLimitText(m_countdown));
}

void TopJob::onRetryTick()
{
    --m_countdown;
    // The retry label counts down to "重试 = 0"; a call limit's last second is not worth a "0 秒后继续".
    if (m_countdownKind == Countdown::Retry || m_countdown > 0)
        panel().setRetryText(countdownText());
    if (m_countdown > 0) {
        showCountdown();
        return;
    }
    m_retryTimer->stop();
    panel().setRetryVisible(false);
    emit countdownChanged(QString());
    panel().show();
    if (m_countdownKind == Countdown::Retry) {
        ++RetryCount;
        beforeRetry();
    }
    m_jobTimer->start();
}

void TopJob::stopCountdown()
{
    m_retryTimer->stop();
    if (m_countdown > 0) {
        m_countdown = 0;
        panel().setRetryVisible(false);
        emit countdownChanged(QString());
    }
}

void TopJob::retryImmediately()
{
    panel().hide();
    m_ctx.syncPlan().stopTrayAnimation();
    const int before = RetryCount++;
    const bool planRuns = m_ctx.syncPlan().isRunning();
    if (planRuns)
        m_ctx.syncPlan().restartInterval();
    m_channel->replace();
    const bool again = RetryCount < MaxRetries;
    if (!again) {
        m_stopReason = {StopReason::Kind::NetworkGiveUp, m_failureMessage, {}};
        stop();
    }
    if (before == MaxRetries - 1 && !planRuns)
        prompt().error(m_failureMessage);
    if (again) {
        panel().show();
        m_jobTimer->start();
    }
}

void TopJob::stopWithMessage()
{
    m_channel->replace();
    stopWithError(m_failureMessage, StopReason::Kind::NetworkGiveUp);
}
