#include "accounts/SecretsAtStart.h"

#include "accounts/AccountStore.h"
#include "accounts/AppCredentials.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

SecretsAtStart::SecretsAtStart(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
{
}

QString SecretsAtStart::unavailableNotice()
{
    return u"系统钥匙串不可用,密码仍保存在本程序的数据文件中."_s;
}

QString SecretsAtStart::moveFailedMessage(const QString& reason)
{
    return u"无法把密码保存到系统钥匙串,密码仍保存在本程序的数据文件中,下次启动时再试.\r\n原因: "_s + reason;
}

QString SecretsAtStart::appSecretUnreadableMessage(const QString& reason)
{
    return u"无法读取自定义淘宝授权证书的 App Secret,本次运行使用内置的淘宝授权证书.\r\n原因: "_s + reason;
}

void SecretsAtStart::start()
{
    m_ctx.secrets().probe(this, [this](const SecretStore::Result& result) { probed(result); });
}

void SecretsAtStart::probed(const SecretStore::Result& result)
{
    m_ctx.setKeychainAvailable(result.ok());
    if (!result.ok()) {
        m_ctx.debugLog().append(StoredSecrets::reasonOf(result));
        keepInStore();
        loadCredentials();
        return;
    }
    if (!StoreGuard::run(m_ctx.prompt(), [this] { m_moves = secretsToMove(); }) || m_moves.isEmpty()) {
        loadCredentials();
        return;
    }
    m_written = 0;
    writeNext();
}

QList<SecretsAtStart::Move> SecretsAtStart::secretsToMove() const
{
    const Params& params = m_ctx.store().params();
    QList<Move> moves;
    for (const AccountRecord& account : AccountStore(m_ctx.store().db()).accounts()) {
        // An empty stored password holds nothing worth a keychain entry.
        if (account.place != SecretPlace::Keychain && !account.password.isEmpty()) {
            moves.append({StoredSecrets::accountKey(params, account.userName),
                          StoredSecrets::decipherPassword(account.password, account.userName.trimmed()),
                          account.uniqid});
        }
    }
    const AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(m_ctx.store().db());
    if (row.place != SecretPlace::Keychain && !row.appSecret.isEmpty()) {
        moves.append(
            {StoredSecrets::appSecretKey(params), StoredSecrets::readAppSecretInStore(row.appSecret, row.place), 0});
    }
    return moves;
}

void SecretsAtStart::writeNext()
{
    if (m_written == m_moves.size()) {
        eraseMoved();
        return;
    }
    const Move& move = m_moves.at(m_written);
    m_ctx.secrets().write(move.key, move.secret, this, [this](const SecretStore::Result& result) {
        if (!result.ok()) {
            // The store keeps every secret as it was; the next start tries again.
            m_moves.clear();
            m_ctx.prompt().warning(moveFailedMessage(StoredSecrets::reasonOf(result)));
            loadCredentials();
            return;
        }
        ++m_written;
        writeNext();
    });
}

void SecretsAtStart::eraseMoved()
{
    const QSqlDatabase db = m_ctx.store().db();
    StoreGuard::run(m_ctx.prompt(), [&] {
        StoreTransaction::run(db, [&] {
            PreparedStatement account(db, u"UPDATE _Account SET Password = '', PasswordPlace = ? WHERE Uniqid = ?"_s);
            const int keychain = static_cast<int>(SecretPlace::Keychain);
            for (const Move& move : std::as_const(m_moves)) {
                if (move.uniqid != 0)
                    account.run({keychain, move.uniqid});
                else
                    SqlUtil::exec(db, u"UPDATE _AppKey SET AppSecret = '', SecretPlace = ?"_s, {keychain});
            }
        });
    });
    m_moves.clear();
    loadCredentials();
}

void SecretsAtStart::keepInStore()
{
    const QSqlDatabase db = m_ctx.store().db();
    bool anyInKeychain = false;
    StoreGuard::run(m_ctx.prompt(), [&] {
        const AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(db);
        if (row.place == SecretPlace::Clear && !row.appSecret.isEmpty()) {
            const StoredSecrets::Enciphered stored = StoredSecrets::encipherAppSecret(row.appSecret);
            if (stored.error.isEmpty())
                SqlUtil::exec(db, u"UPDATE _AppKey SET AppSecret = ?, SecretPlace = ?"_s,
                              {stored.text, static_cast<int>(SecretPlace::Enciphered)});
        }
        anyInKeychain = row.place == SecretPlace::Keychain
            || SqlUtil::scalar(db, u"SELECT 1 FROM _Account WHERE PasswordPlace = ?"_s,
                               {static_cast<int>(SecretPlace::Keychain)})
                   .isValid();
    });
    // Said once: the passwords stay where they have always been. Secrets that are in the keychain already say
    // for themselves that they cannot be read, when they are needed.
    const Params& params = m_ctx.store().params();
    if (anyInKeychain || params.GetParam(ParamNo::KeychainNotice) == u"1"_s)
        return;
    m_ctx.prompt().info(unavailableNotice());
    params.EnsureParam(ParamNo::KeychainNotice, u"1"_s, u"已提示系统钥匙串不可用"_s);
    params.SetParam(ParamNo::KeychainNotice, u"1"_s);
}

void SecretsAtStart::loadCredentials()
{
    AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(m_ctx.store().db());
    if (!row.use) {
        AppCredentials::fillApiRecord(m_ctx.app(), row, m_ctx.endpoints());
        finish();
        return;
    }
    StoredSecrets::readAppSecret(
        m_ctx, row.appSecret, row.place, this, [this, row](const SecretStore::Result& result) mutable {
            if (result.ok()) {
                row.appSecret = result.secret;
            } else {
                // A custom app key without its secret signs nothing right.
                m_ctx.prompt().warning(appSecretUnreadableMessage(StoredSecrets::reasonOf(result)));
                row.use = false;
            }
            AppCredentials::fillApiRecord(m_ctx.app(), row, m_ctx.endpoints());
            finish();
        });
}

void SecretsAtStart::finish()
{
    m_finished = true;
    emit finished();
}
