#include "accounts/StoredSecrets.h"

#include "accounts/AccountPassword.h"
#include "common/AppContext.h"
#include "store/Params.h"
#include "store/TADOMain.h"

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

} // namespace

QString accountKey(const Params& params, const QString& userName)
{
    return storeId(params) + u"/account:"_s + foldedName(userName);
}

QString appSecretKey(const Params& params)
{
    return storeId(params) + u"/appsecret"_s;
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

void readPassword(AppContext& ctx, const QString& userName, const QString& stored, SecretPlace place, QObject* context,
                  SecretStore::Done done)
{
    if (place == SecretPlace::Keychain) {
        ctx.secrets().read(accountKey(ctx.store().params(), userName), context, std::move(done));
        return;
    }
    answerLater(context, std::move(done), {SecretStore::Status::Ok, QString(), decipherPassword(stored, userName)});
}

void readAppSecret(AppContext& ctx, const QString& stored, SecretPlace place, QObject* context, SecretStore::Done done)
{
    if (place == SecretPlace::Keychain) {
        ctx.secrets().read(appSecretKey(ctx.store().params()), context, std::move(done));
        return;
    }
    answerLater(context, std::move(done), {SecretStore::Status::Ok, QString(), readAppSecretInStore(stored, place)});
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
