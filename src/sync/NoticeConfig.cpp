#include "sync/NoticeConfig.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/TADOMain.h"
#include "sync/NoticeSender.h"
#include "sync/SyncSettings.h"

#include <QPointer>

using namespace Qt::StringLiterals;

NoticeConfig::NoticeConfig(AppContext& ctx)
    : m_ctx(ctx)
{
}

QString NoticeConfig::readFailedMessage(const QString& reason)
{
    return u"无法读取保存的同步通知设置,请重新输入.\r\n原因: "_s + reason;
}

QString NoticeConfig::testSentMessage()
{
    return u"测试通知已发送,请查看是否收到."_s;
}

NoticeConfig::Fields NoticeConfig::load()
{
    m_addressRead = false;
    m_secretRead = false;
    m_address.clear();
    m_secret.clear();
    const Params& params = m_ctx.store().params();
    return {NoticeSettings::kind(params), QString(), QString(), NoticeSettings::dailySummary(params)};
}

void NoticeConfig::readKept(QObject* context, std::function<void(const Fields&)> done)
{
    NoticeSettings::readAll(m_ctx, context, [this, done = std::move(done)](const NoticeSettings::Read& read) {
        m_addressRead = read.addressRead;
        m_secretRead = read.secretRead;
        m_address = read.target.address;
        m_secret = read.target.secret;
        // Nobody needs to hear of a secret that no chosen receiver uses.
        const bool needed = read.target.kind != NoticeKind::None
            && (!read.addressRead || (!read.secretRead && NoticeTarget::takesSecret(read.target.kind)));
        if (needed)
            m_ctx.prompt().warning(readFailedMessage(read.error));
        const Params& params = m_ctx.store().params();
        done({read.target.kind, m_address, m_secret, NoticeSettings::dailySummary(params)});
    });
}

NoticeConfig::Check NoticeConfig::check(const Fields& typed) const
{
    if (typed.kind == NoticeKind::None)
        return {};
    const NoticeTarget target{typed.kind, typed.address, typed.secret};
    // An address not read yet, left as it is, was checked when it was saved.
    if (changeOf(typed.address, m_addressRead, m_address) || m_addressRead) {
        const QString problem = target.addressProblem();
        if (!problem.isEmpty())
            return {problem, Field::Address};
    }
    const QString problem = target.secretProblem();
    if (!problem.isEmpty())
        return {problem, Field::Secret};
    return {};
}

std::optional<QString> NoticeConfig::changeOf(const QString& typed, bool read, const QString& kept)
{
    const QString text = typed.trimmed();
    if (read ? text == kept.trimmed() : text.isEmpty())
        return std::nullopt;
    return text;
}

void NoticeConfig::confirm(const SyncSettings& plan, const Fields& typed, QObject* context, Finished done)
{
    Prompt& prompt = m_ctx.prompt();
    const Check checked = check(typed);
    if (!checked.problem.isEmpty()) {
        prompt.warning(checked.problem);
        done({false, checked.focus});
        return;
    }
    NoticeSettings::Changes changes;
    changes.kind = typed.kind;
    changes.dailySummary = typed.dailySummary;
    changes.address = changeOf(typed.address, m_addressRead, m_address);
    changes.secret = changeOf(typed.secret, m_secretRead, m_secret);
    const TADOMain& store = m_ctx.store();
    NoticeSettings::save(
        m_ctx, changes, [&store, plan] { SyncSettings::write(store, plan); }, context,
        [this, &prompt, changes, done = std::move(done)](bool saved) {
            if (saved) {
                // What the fields show is what is kept from now on.
                if (changes.address) {
                    m_address = *changes.address;
                    m_addressRead = true;
                }
                if (changes.secret) {
                    m_secret = *changes.secret;
                    m_secretRead = true;
                }
                prompt.info(SyncSettings::savedMessage());
            }
            done({saved, Field::None});
        });
}

void NoticeConfig::test(NoticeSender& sender, const Fields& typed, QObject* context, std::function<void()> done)
{
    Prompt& prompt = m_ctx.prompt();
    const NoticeTarget target{typed.kind, typed.address, typed.secret};
    const QString problem = target.problem();
    if (!problem.isEmpty()) {
        prompt.warning(problem);
        done();
        return;
    }
    sender.sendTest(
        target,
        [&prompt, guard = QPointer<QObject>(context), done = std::move(done)](const NoticeSender::Outcome& outcome) {
            if (!guard)
                return;
            if (outcome.ok)
                prompt.info(testSentMessage());
            else
                prompt.warning(outcome.reason);
            done();
        });
}
