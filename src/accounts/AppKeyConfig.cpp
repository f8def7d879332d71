#include "accounts/AppKeyConfig.h"

#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "common/WebAddress.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "top/TopText.h"

#include <QPointer>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool holdsSecret(const AppCredentials::AppKeyRow& row)
{
    return row.place == SecretPlace::Keychain || !row.appSecret.isEmpty();
}

// What the store keeps of an app secret.
struct StoredForm
{
    QString text;
    SecretPlace place;
};

// Stores the row, confirms and switches the credentials in use. secret: the app secret's text, for the switch;
// replaced: what the store is to keep of it from now on, or nothing to leave the kept secret as it is.
AppKeyConfig::Outcome save(AppContext& ctx, const AppCredentials::AppKeyRow& row, const QString& secret,
                           const std::optional<StoredForm>& replaced)
{
    Prompt& prompt = ctx.prompt();
    // The table holds one row and has no row key: every row is the row.
    const bool stored = StoreGuard::run(prompt, [&] {
        if (replaced)
            SqlUtil::exec(ctx.store().db(),
                          u"UPDATE _AppKey SET bCheck = ?, appkey = ?, AppSecret = ?, SecretPlace = ?"_s,
                          {row.use ? 1 : 0, row.appKey, replaced->text, static_cast<int>(replaced->place)});
        else
            SqlUtil::exec(ctx.store().db(), u"UPDATE _AppKey SET bCheck = ?, appkey = ?"_s,
                          {row.use ? 1 : 0, row.appKey});
    });
    if (!stored)
        return {false, AppKeyConfig::Field::None};
    prompt.info(u"配置完成,请确认"_s);
    // Only the credentials change here; the addresses of the record stay as they are until the dialog closes.
    TTBAPP chosen;
    AppCredentials::fillApiRecord(chosen, {row.use, row.appKey, secret}, ctx.endpoints());
    ctx.app().AppKey = chosen.AppKey;
    ctx.app().AppSecret = chosen.AppSecret;
    return {true, AppKeyConfig::Field::None};
}

} // namespace

AppKeyConfig::AppKeyConfig(AppContext& ctx)
    : m_ctx(ctx)
{
}

QString AppKeyConfig::secretPlaceholder()
{
    return u"****45676930****"_s;
}

QString AppKeyConfig::keychainReadFailedMessage(const QString& reason)
{
    return u"无法从系统钥匙串读取原来的 App Secret,请重新输入.\r\n原因: "_s + reason;
}

AppCredentials::AppKeyRow AppKeyConfig::load() const
{
    AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(m_ctx.store().db());
    row.appKey = row.appKey.trimmed();
    row.appSecret = holdsSecret(row) ? secretPlaceholder() : QString();
    return row;
}

void AppKeyConfig::confirm(const AppCredentials::AppKeyRow& fields, QObject* context, Finished done)
{
    const AppCredentials::AppKeyRow row{fields.use, fields.appKey.trimmed(), fields.appSecret.trimmed()};
    Prompt& prompt = m_ctx.prompt();
    if (row.use) {
        if (row.appKey.isEmpty()) {
            prompt.warning(u"请输入淘宝 App Key 值."_s);
            done({false, Field::AppKey});
            return;
        }
        if (!TopText::IsDecimalText(row.appKey)) {
            prompt.warning(u"输入的 App Key 值,格式不正确."_s);
            done({false, Field::AppKey});
            return;
        }
        if (row.appSecret.isEmpty()) {
            prompt.warning(u"请输入淘宝 App Secret 值."_s);
            done({false, Field::AppSecret});
            return;
        }
    }

    AppContext& ctx = m_ctx;
    const AppCredentials::AppKeyRow current = AppCredentials::readAppKeyRow(ctx.store().db());
    if (row.appSecret == secretPlaceholder() && holdsSecret(current)) {
        // The kept secret stays where it is; its text is needed only to be used at once.
        if (!row.use) {
            done(save(ctx, row, QString(), std::nullopt));
            return;
        }
        StoredSecrets::readAppSecret(
            ctx, current.appSecret, current.place, context, [&ctx, row, done](const SecretStore::Result& result) {
                if (!result.ok()) {
                    ctx.prompt().error(keychainReadFailedMessage(StoredSecrets::reasonOf(result)));
                    done({false, Field::AppSecret});
                    return;
                }
                done(save(ctx, row, result.secret.trimmed(), std::nullopt));
            });
        return;
    }

    // The entry of a secret the keychain holds goes once the row no longer names it.
    const QString keptEntry = current.place == SecretPlace::Keychain
        ? StoredSecrets::appSecretEntry(ctx.store().params(), current.appSecret)
        : QString();
    const auto forgetKept = [&ctx, keptEntry] {
        if (!keptEntry.isEmpty())
            StoredSecrets::forgetEntry(ctx, keptEntry);
    };
    // An empty secret is nothing to keep.
    if (row.appSecret.isEmpty()) {
        const Outcome outcome = save(ctx, row, QString(), StoredForm{QString(), SecretPlace::Clear});
        if (outcome.saved)
            forgetKept();
        done(outcome);
        return;
    }
    const StoredSecrets::Enciphered stored = StoredSecrets::encipherAppSecret(row.appSecret);
    if (!stored.error.isEmpty()) {
        prompt.error(stored.error);
        done({false, Field::AppSecret});
        return;
    }
    StoredSecrets::keep(
        ctx, StoredSecrets::appSecretKey(ctx.store().params()), row.appSecret, stored.text,
        [&ctx, row, forgetKept, guard = QPointer<QObject>(context), done](const StoredSecrets::Kept& kept) {
            // Cancelled meanwhile: the row stays as it was, and names the entry it named.
            const Outcome outcome = guard ? save(ctx, row, row.appSecret, StoredForm{kept.text, kept.place})
                                          : Outcome{false, Field::None};
            if (!kept.entry.isEmpty() && !outcome.saved)
                StoredSecrets::forgetEntry(ctx, kept.entry);
            if (outcome.saved)
                forgetKept();
            if (!guard)
                return;
            if (outcome.saved && !kept.fallbackReason.isEmpty())
                StoredSecrets::tellKeptInStore(ctx, kept.fallbackReason);
            done(outcome);
        });
}

void AppKeyConfig::rebuildContainerUrl(AppContext& ctx)
{
    ctx.app().ContainerURL = AppCredentials::containerUrl(ctx.endpoints(), ctx.app().AppKey);
}

QUrl AppKeyConfig::openPlatformUrl(const Endpoints& endpoints)
{
    return WebAddress::webPageUrl(endpoints.openUrl);
}
