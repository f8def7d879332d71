#include "accounts/StoredSecrets.h"

#include "accounts/AccountPassword.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/Params.h"
#include "store/TADOMain.h"

#include <QPointer>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace StoredSecrets {

namespace {

// The store's answers come as late as the keychain's, so that a caller has one way of waiting for both.
void answerLater(QObject* context, SecretStore::Done done, const SecretStore::Result& result)
{
    QMetaObject::invokeMethod(
        context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
}

QString foldedName(const QString& userName)
{
    QString folded = userName.trimmed();
    for (QChar& c : folded) {
        if (c.unicode() < 128)
            c = c.toLower();
    }
    return folded;
}

QString storeId(const Params& params)
{
    return params.GetParam(ParamNo::SecretStoreId);
}

// Reads a secret of the keychain under the store's own key; while a copied data folder has not taken its own
// entries, one it does not have yet is read from the original's.
void readKeychainSecret(AppContext& ctx, const QString& ownKey, const QString& originalKey, QObject* context,
                        SecretStore::Done done)
{
    if (originalKey.isEmpty()) {
        ctx.secrets().read(ownKey, context, std::move(done));
        return;
    }
    ctx.secrets().read(ownKey, context,
                       [&ctx, originalKey, guard = QPointer<QObject>(context),
                        done = std::move(done)](const SecretStore::Result& result) mutable {
                           if (result.status != SecretStore::Status::NotFound || !guard) {
                               done(result);
                               return;
                           }
                           ctx.secrets().read(originalKey, guard, std::move(done));
                       });
}

} // namespace

QString accountKeyOf(const QString& storeId, const QString& userName)
{
    return storeId + u"/account:"_s + foldedName(userName);
}

QString appSecretKeyOf(const QString& storeId)
{
    return storeId + u"/appsecret"_s;
}

QString noticeKeyOf(const QString& storeId, NoticePart part)
{
    return storeId + (part == NoticePart::Address ? u"/notice:address"_s : u"/notice:secret"_s);
}

ParamNo noticeParam(NoticePart part)
{
    return part == NoticePart::Address ? ParamNo::NoticeAddress : ParamNo::NoticeSecret;
}

ParamNo noticePlaceParam(NoticePart part)
{
    return part == NoticePart::Address ? ParamNo::NoticeAddressPlace : ParamNo::NoticeSecretPlace;
}

QString accountKey(const Params& params, const QString& userName)
{
    return accountKeyOf(storeId(params), userName);
}

QString appSecretKey(const Params& params)
{
    return appSecretKeyOf(storeId(params));
}

QString noticeKey(const Params& params, NoticePart part)
{
    return noticeKeyOf(storeId(params), part);
}

QString entryKey(const QString& name, const QString& token)
{
    return token.isEmpty() ? name : name + u'#' + token;
}

QString accountEntry(const Params& params, const QString& userName, const QString& stored)
{
    return entryKey(accountKey(params, userName), stored);
}

QString appSecretEntry(const Params& params, const QString& stored)
{
    return entryKey(appSecretKey(params), stored);
}

QString noticeEntry(const Params& params, NoticePart part, const QString& stored)
{
    return entryKey(noticeKey(params, part), stored);
}

QString copiedStoreId(const Params& params)
{
    return params.GetParam(ParamNo::CopiedStoreId);
}

Enciphered encipherPassword(const QString& password, const QString& userName)
{
    const CodecResult<QString> stored = AccountPassword::storedForm(password, userName);
    return {stored.value, stored.error};
}

QString decipherPassword(const QString& stored, const QString& userName)
{
    return AccountPassword::readPassword(stored, userName);
}

// Only the first 8 bytes of the key text key the cipher, and they do not depend on the name: the app secret
// is enciphered as the passwords are.
Enciphered encipherAppSecret(const QString& secret)
{
    return encipherPassword(secret, QString());
}

QString readAppSecretInStore(const QString& stored, SecretPlace place)
{
    return place == SecretPlace::Enciphered ? decipherPassword(stored, QString()) : stored;
}

Enciphered encipherNoticeSecret(const QString& secret)
{
    return encipherAppSecret(secret);
}

void readPassword(AppContext& ctx, const QString& userName, const QString& stored, SecretPlace place, QObject* context,
                  SecretStore::Done done)
{
    if (place == SecretPlace::Keychain) {
        const Params& params = ctx.store().params();
        const QString original = copiedStoreId(params);
        readKeychainSecret(ctx, accountEntry(params, userName, stored),
                           original.isEmpty() ? QString() : entryKey(accountKeyOf(original, userName), stored), context,
                           std::move(done));
        return;
    }
    answerLater(context, std::move(done), {SecretStore::Status::Ok, QString(), decipherPassword(stored, userName)});
}

void readAppSecret(AppContext& ctx, const QString& stored, SecretPlace place, QObject* context, SecretStore::Done done)
{
    if (place == SecretPlace::Keychain) {
        const Params& params = ctx.store().params();
        const QString original = copiedStoreId(params);
        readKeychainSecret(ctx, appSecretEntry(params, stored),
                           original.isEmpty() ? QString() : entryKey(appSecretKeyOf(original), stored), context,
                           std::move(done));
        return;
    }
    answerLater(context, std::move(done), {SecretStore::Status::Ok, QString(), readAppSecretInStore(stored, place)});
}

void readNoticeSecret(AppContext& ctx, NoticePart part, QObject* context, SecretStore::Done done)
{
    const Params& params = ctx.store().params();
    const QString stored = params.GetParam(noticeParam(part));
    const auto place = static_cast<SecretPlace>(params.GetIntParam(noticePlaceParam(part), 0));
    if (place == SecretPlace::Keychain) {
        const QString original = copiedStoreId(params);
        readKeychainSecret(ctx, noticeEntry(params, part, stored),
                           original.isEmpty() ? QString() : entryKey(noticeKeyOf(original, part), stored), context,
                           std::move(done));
        return;
    }
    // Nothing else than the two places is ever written: a damaged place reads as nothing kept.
    const QString secret = place == SecretPlace::Enciphered ? decipherPassword(stored, QString()) : QString();
    answerLater(context, std::move(done), {SecretStore::Status::Ok, QString(), secret});
}

void keep(AppContext& ctx, const QString& name, const QString& secret, const QString& enciphered, KeptDone done)
{
    TimedKeychain& keychain = ctx.secrets();
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString entry = entryKey(name, token);
    keychain.write(entry, secret, &keychain,
                   [token, entry, enciphered, done = std::move(done)](const SecretStore::Result& result) {
                       if (result.ok())
                           done({SecretPlace::Keychain, token, entry, QString()});
                       else
                           done({SecretPlace::Enciphered, enciphered, QString(), reasonOf(result)});
                   });
}

void forgetEntry(AppContext& ctx, const QString& entry)
{
    ctx.secrets().remove(entry, &ctx.secrets(), [&ctx](const SecretStore::Result& result) {
        if (result.status != SecretStore::Status::Ok && result.status != SecretStore::Status::NotFound)
            ctx.debugLog().append(u"系统钥匙串中不再使用的一项未能删除: "_s + reasonOf(result));
    });
}

QString keptInStoreNotice(const QString& reason)
{
    return u"系统钥匙串无法使用,密码已加密保存在本程序的数据文件中,下次启动时再试着存入系统钥匙串.\r\n原因: "_s
        + reason;
}

void tellKeptInStore(AppContext& ctx, const QString& reason)
{
    ctx.debugLog().append(u"系统钥匙串无法使用: "_s + reason);
    const Params& params = ctx.store().params();
    if (params.GetParam(ParamNo::KeychainNotice) == u"1"_s)
        return;
    ctx.prompt().info(keptInStoreNotice(reason));
    params.EnsureParam(ParamNo::KeychainNotice, u"1"_s, u"已提示系统钥匙串不可用"_s);
    params.SetParam(ParamNo::KeychainNotice, u"1"_s);
}

void keychainTookEverything(AppContext& ctx)
{
    ctx.store().params().SetParam(ParamNo::KeychainNotice, u"0"_s);
}

QString reasonOf(const SecretStore::Result& result)
{
    switch (result.status) {
    case SecretStore::Status::Ok:
        return QString();
    case SecretStore::Status::NotFound:
        return u"系统钥匙串中没有这一项"_s;
    case SecretStore::Status::Unavailable:
        return result.reason.isEmpty() ? u"系统钥匙串不可用"_s : u"系统钥匙串不可用("_s + result.reason + u')';
    case SecretStore::Status::Failed:
        break;
    }
    return result.reason.isEmpty() ? u"系统钥匙串未说明原因"_s : result.reason;
}

} // namespace StoredSecrets
