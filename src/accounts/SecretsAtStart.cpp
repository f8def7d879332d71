#include "accounts/SecretsAtStart.h"

#include "accounts/AccountStore.h"
#include "accounts/AppCredentials.h"
#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Prompt.h"
#include "store/DataFolderIdentity.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"

using namespace Qt::StringLiterals;

namespace {

void storeAccountSecret(const QSqlDatabase& db, qint64 uniqid, const QString& text, SecretPlace place)
{
    SqlUtil::exec(db, u"UPDATE _Account SET Password = ?, PasswordPlace = ? WHERE Uniqid = ?"_s,
                  {text, static_cast<int>(place), uniqid});
}

void storeAppSecret(const QSqlDatabase& db, const QString& text, SecretPlace place)
{
    SqlUtil::exec(db, u"UPDATE _AppKey SET AppSecret = ?, SecretPlace = ?"_s, {text, static_cast<int>(place)});
}

QString noticePartName(StoredSecrets::NoticePart part)
{
    return part == StoredSecrets::NoticePart::Address ? u"同步通知地址"_s : u"同步通知加签密钥"_s;
}

} // namespace

SecretsAtStart::SecretsAtStart(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
{
}

SecretsAtStart::~SecretsAtStart()
{
    m_ctx.coordinator().end(this);
}

QString SecretsAtStart::workName()
{
    return u"读取系统钥匙串"_s;
}

QString SecretsAtStart::appSecretUnreadableMessage(const QString& reason)
{
    return u"无法读取自定义淘宝授权证书的 App Secret,本次运行使用内置的淘宝授权证书.\r\n原因: "_s + reason;
}

QString SecretsAtStart::copyLostMessage(const QStringList& names)
{
    return u"这个数据文件夹是复制出来的,以下密码在系统钥匙串中找不到,请重新输入: "_s + names.join(u", "_s)
        + u"\r\n(帐号的密码在\"帐号管理\"中修改,App Secret 在\"配置淘宝授权证书\"中修改.)"_s;
}

void SecretsAtStart::start()
{
    m_ctx.coordinator().begin({WorkCoordinator::Kind::RemoteJob, WorkCoordinator::Lane::None, workName(), this});
    // Before any entry is read or written: a copied data folder takes a name of its own first.
    DataFolderIdentity::check(m_ctx.store(), m_ctx.prompt(), m_ctx.paths().appPath);
    m_ctx.secrets().probe(this, [this](const SecretStore::Result& result) { probed(result); });
}

void SecretsAtStart::probed(const SecretStore::Result& result)
{
    if (!result.ok()) {
        keepInStore(StoredSecrets::reasonOf(result));
        loadCredentials();
        return;
    }
    const QString original = StoredSecrets::copiedStoreId(m_ctx.store().params());
    if (original.isEmpty()) {
        copied();
        return;
    }
    m_moves.clear();
    m_lost.clear();
    if (!StoreGuard::run(m_ctx.prompt(), [&] { m_moves = keychainSecretsOfOriginal(original); })) {
        loadCredentials();
        return;
    }
    m_done = 0;
    copyNext();
}

QList<SecretsAtStart::Move> SecretsAtStart::keychainSecretsOfOriginal(const QString& originalId) const
{
    const Params& params = m_ctx.store().params();
    QList<Move> moves;
    for (const AccountRecord& account : AccountStore(m_ctx.store().db()).accounts()) {
        if (account.place == SecretPlace::Keychain) {
            const QString name = account.userName.trimmed();
            Move move;
            move.name = StoredSecrets::accountKey(params, name);
            move.from = StoredSecrets::entryKey(StoredSecrets::accountKeyOf(originalId, name), account.password);
            move.uniqid = account.uniqid;
            move.userName = name;
            moves.append(move);
        }
    }
    const AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(m_ctx.store().db());
    if (row.place == SecretPlace::Keychain) {
        Move move;
        move.name = StoredSecrets::appSecretKey(params);
        move.from = StoredSecrets::entryKey(StoredSecrets::appSecretKeyOf(originalId), row.appSecret);
        moves.append(move);
    }
    for (Move move : noticeSecretsIn(SecretPlace::Keychain)) {
        move.from = StoredSecrets::entryKey(StoredSecrets::noticeKeyOf(originalId, *move.notice),
                                            params.GetParam(StoredSecrets::noticeParam(*move.notice)));
        moves.append(move);
    }
    return moves;
}

QList<SecretsAtStart::Move> SecretsAtStart::noticeSecretsIn(SecretPlace place) const
{
    const Params& params = m_ctx.store().params();
    QList<Move> moves;
    for (const StoredSecrets::NoticePart part :
         {StoredSecrets::NoticePart::Address, StoredSecrets::NoticePart::SigningSecret}) {
        const QString stored = params.GetParam(StoredSecrets::noticeParam(part));
        // An empty enciphered text holds nothing; a keychain entry made under the store's name has a token.
        if (params.GetIntParam(StoredSecrets::noticePlaceParam(part), 0) != static_cast<int>(place) || stored.isEmpty())
            continue;
        Move move;
        move.name = StoredSecrets::noticeKey(params, part);
        move.notice = part;
        if (place == SecretPlace::Enciphered) {
            move.secret = StoredSecrets::readAppSecretInStore(stored, SecretPlace::Enciphered);
            move.enciphered = stored;
        }
        moves.append(move);
    }
    return moves;
}

void SecretsAtStart::storeMoved(const Move& move, const QString& text, SecretPlace place) const
{
    const QSqlDatabase db = m_ctx.store().db();
    if (move.uniqid != 0) {
        storeAccountSecret(db, move.uniqid, text, place);
    } else if (move.notice) {
        const Params& params = m_ctx.store().params();
        params.storeParam(StoredSecrets::noticeParam(*move.notice), text);
        params.storeParam(StoredSecrets::noticePlaceParam(*move.notice), QString::number(static_cast<int>(place)));
    } else {
        storeAppSecret(db, text, place);
    }
}

// A copy reads each secret from its original's entry and keeps it under its own name; the original's entries
// are never changed.
void SecretsAtStart::copyNext()
{
    if (m_done == m_moves.size()) {
        StoreGuard::run(m_ctx.prompt(),
                        [this] { m_ctx.store().params().storeParam(ParamNo::CopiedStoreId, QString()); });
        m_moves.clear();
        if (!m_lost.isEmpty())
            m_ctx.prompt().warning(copyLostMessage(m_lost));
        copied();
        return;
    }
    const Move& move = m_moves.at(m_done);
    m_ctx.secrets().read(move.from, this, [this](const SecretStore::Result& read) {
        Move& move = m_moves[m_done];
        if (read.status == SecretStore::Status::NotFound) {
            m_lost.append(move.notice                   ? noticePartName(*move.notice)
                              : move.userName.isEmpty() ? u"App Secret"_s
                                                        : move.userName);
            ++m_done;
            copyNext();
            return;
        }
        if (!read.ok()) {
            // Tried again at the next start; until then the original's entries are read.
            m_moves.clear();
            keepInStore(StoredSecrets::reasonOf(read));
            loadCredentials();
            return;
        }
        const StoredSecrets::Enciphered stored = move.uniqid != 0
            ? StoredSecrets::encipherPassword(read.secret, move.userName)
            : StoredSecrets::encipherAppSecret(read.secret);
        StoredSecrets::keep(m_ctx, move.name, read.secret, stored.text, [this](const StoredSecrets::Kept& kept) {
            const Move& move = m_moves.at(m_done);
            // The row names its own entry from now on, or holds the secret itself.
            const bool stored = StoreGuard::run(m_ctx.prompt(), [&] { storeMoved(move, kept.text, kept.place); });
            if (!stored && !kept.entry.isEmpty())
                StoredSecrets::forgetEntry(m_ctx, kept.entry);
            ++m_done;
            copyNext();
        });
    });
}

void SecretsAtStart::copied()
{
    if (!m_ctx.keychainAvailable()) {
        keepInStore(m_ctx.secrets().failure());
        loadCredentials();
        return;
    }
    if (!StoreGuard::run(m_ctx.prompt(), [this] { m_moves = secretsToMove(); })) {
        loadCredentials();
        return;
    }
    if (m_moves.isEmpty()) {
        StoredSecrets::keychainTookEverything(m_ctx);
        loadCredentials();
        return;
    }
    m_done = 0;
    writeNext();
}

QList<SecretsAtStart::Move> SecretsAtStart::secretsToMove() const
{
    const Params& params = m_ctx.store().params();
    QList<Move> moves;
    for (const AccountRecord& account : AccountStore(m_ctx.store().db()).accounts()) {
        // An empty stored password holds nothing worth a keychain entry.
        if (account.place != SecretPlace::Keychain && !account.password.isEmpty()) {
            const QString name = account.userName.trimmed();
            Move move;
            move.name = StoredSecrets::accountKey(params, name);
            move.secret = StoredSecrets::decipherPassword(account.password, name);
            move.enciphered = account.password;
            move.uniqid = account.uniqid;
            move.userName = name;
            moves.append(move);
        }
    }
    const AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(m_ctx.store().db());
    if (row.place != SecretPlace::Keychain && !row.appSecret.isEmpty()) {
        Move move;
        move.name = StoredSecrets::appSecretKey(params);
        move.secret = StoredSecrets::readAppSecretInStore(row.appSecret, row.place);
        move.enciphered = StoredSecrets::encipherAppSecret(move.secret).text;
        moves.append(move);
    }
    moves += noticeSecretsIn(SecretPlace::Enciphered);
    return moves;
}

void SecretsAtStart::writeNext()
{
    if (m_done == m_moves.size()) {
        eraseMoved();
        return;
    }
    const Move& move = m_moves.at(m_done);
    StoredSecrets::keep(m_ctx, move.name, move.secret, move.enciphered, [this](const StoredSecrets::Kept& kept) {
        if (kept.place != SecretPlace::Keychain) {
            // The store keeps every secret as it was (enciphered); the next start tries again. The entries
            // written so far name nothing.
            forgetWritten();
            m_moves.clear();
            keepInStore(kept.fallbackReason);
            loadCredentials();
            return;
        }
        m_moves[m_done].entry = kept.entry;
        m_moves[m_done].token = kept.text;
        ++m_done;
        writeNext();
    });
}

void SecretsAtStart::eraseMoved()
{
    const QSqlDatabase db = m_ctx.store().db();
    const bool erased = StoreGuard::run(m_ctx.prompt(), [&] {
        StoreTransaction::run(db, [&] {
            for (const Move& move : std::as_const(m_moves))
                storeMoved(move, move.token, SecretPlace::Keychain);
        });
    });
    if (erased)
        StoredSecrets::keychainTookEverything(m_ctx);
    else
        forgetWritten();
    m_moves.clear();
    loadCredentials();
}

void SecretsAtStart::forgetWritten()
{
    for (const Move& move : std::as_const(m_moves)) {
        if (!move.entry.isEmpty())
            StoredSecrets::forgetEntry(m_ctx, move.entry);
    }
}

void SecretsAtStart::keepInStore(const QString& reason)
{
    const QSqlDatabase db = m_ctx.store().db();
    bool holdsSecrets = false;
    StoreGuard::run(m_ctx.prompt(), [&] {
        const AppCredentials::AppKeyRow row = AppCredentials::readAppKeyRow(db);
        if (row.place == SecretPlace::Clear && !row.appSecret.isEmpty()) {
            const StoredSecrets::Enciphered stored = StoredSecrets::encipherAppSecret(row.appSecret);
            if (stored.error.isEmpty())
                storeAppSecret(db, stored.text, SecretPlace::Enciphered);
        }
        holdsSecrets = (row.place != SecretPlace::Keychain && !row.appSecret.isEmpty())
            || SqlUtil::scalar(db, u"SELECT 1 FROM _Account WHERE PasswordPlace <> ? AND Password <> ''"_s,
                               {static_cast<int>(SecretPlace::Keychain)})
                   .isValid()
            || !noticeSecretsIn(SecretPlace::Enciphered).isEmpty();
    });
    // A store that holds no secret has nothing to tell of: the user hears of it when one is first saved.
    // Secrets that are in the keychain already say for themselves that they cannot be read, when needed.
    if (holdsSecrets)
        StoredSecrets::tellKeptInStore(m_ctx, reason);
    else
        m_ctx.debugLog().append(u"系统钥匙串无法使用: "_s + reason);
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
    m_ctx.coordinator().end(this);
    emit finished();
}
