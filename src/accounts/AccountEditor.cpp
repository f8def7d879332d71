#include "accounts/AccountEditor.h"

#include "accounts/StoredSecrets.h"
#include "common/AppContext.h"
#include "common/Gbk.h"
#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One confirm on its way through the keychain.
struct Edit
{
    AppContext& ctx;
    AccountRecord opened;
    AccountRecord account; // what is stored: id, trimmed name, remark
    QString oldKey;
    QString newKey;
    QPointer<QObject> context;
    AccountEditor::Finished done;
};
using EditPtr = std::shared_ptr<Edit>;

bool storeRow(const EditPtr& edit, SecretPlace place, const QString& stored)
{
    AccountRecord account = edit->account;
    account.place = place;
    account.password = stored;
    AccountStore store(edit->ctx.store().db());
    return StoreGuard::run(edit->ctx.prompt(), [&] {
        if (account.uniqid == 0)
            store.insert(account);
        else
            store.update(account);
    });
}

// An entry no row names any more is removed. When that fails the entry only holds an old password: the debug
// log says so, the user's command has succeeded.
void forgetEntry(AppContext& ctx, const QString& key, QObject* context)
{
    ctx.secrets().remove(key, context, [&ctx](const SecretStore::Result& result) {
        if (result.status != SecretStore::Status::Ok && result.status != SecretStore::Status::NotFound)
            ctx.debugLog().append(u"系统钥匙串中的旧密码未能删除: "_s + StoredSecrets::reasonOf(result));
    });
}

void keepPassword(const EditPtr& edit, const QString& password)
{
    AppContext& ctx = edit->ctx;
    // Also checked on the way into the keychain: a password that could not be kept in the store could not be
    // kept there either, on a system without a keychain.
    const StoredSecrets::Enciphered stored = StoredSecrets::encipherPassword(password, edit->account.userName);
    if (!stored.error.isEmpty()) {
        ctx.prompt().error(stored.error);
        edit->done({false, AccountEditor::Field::Password, false});
        return;
    }
    const bool oldInKeychain = edit->opened.place == SecretPlace::Keychain;
    if (!ctx.keychainAvailable()) {
        const bool saved = storeRow(edit, SecretPlace::Enciphered, stored.text);
        if (saved && oldInKeychain)
            forgetEntry(ctx, edit->oldKey, edit->context);
        edit->done({saved, AccountEditor::Field::None, false});
        return;
    }
    ctx.secrets().write(
        edit->newKey, password, edit->context, [edit, oldInKeychain](const SecretStore::Result& result) {
            AppContext& ctx = edit->ctx;
            if (!result.ok()) {
                ctx.prompt().error(AccountEditor::keychainWriteFailedMessage(StoredSecrets::reasonOf(result)));
                edit->done({false, AccountEditor::Field::Password, false});
                return;
            }
            const bool saved = storeRow(edit, SecretPlace::Keychain, QString());
            if (!saved && edit->account.uniqid == 0)
                forgetEntry(ctx, edit->newKey, edit->context);
            else if (saved && oldInKeychain && edit->oldKey != edit->newKey)
                forgetEntry(ctx, edit->oldKey, edit->context);
            edit->done({saved, AccountEditor::Field::None, false});
        });
}

} // namespace

AccountEditor::AccountEditor(AppContext& ctx)
    : m_ctx(ctx)
{
}

QString AccountEditor::passwordPlaceholder()
{
    return u"****45676930****"_s;
}

QString AccountEditor::passwordCharactersMessage()
{
    return u"密码中含有无法保存的字符(不在GBK字符集中),请重新输入."_s;
}

QString AccountEditor::passwordFieldText(const AccountRecord& opened)
{
    return opened.uniqid != 0 ? passwordPlaceholder() : QString();
}

QString AccountEditor::keychainWriteFailedMessage(const QString& reason)
{
    return u"无法把密码保存到系统钥匙串,帐号未保存.\r\n原因: "_s + reason;
}

QString AccountEditor::keychainReadFailedMessage(const QString& reason)
{
    return u"无法从系统钥匙串读取帐号原来的密码,请重新输入密码.\r\n原因: "_s + reason;
}

QString AccountEditor::keychainRemoveFailedMessage(const QStringList& userNames, const QString& reason)
{
    return u"帐号已删除,但系统钥匙串中这些帐号的密码未能删除: "_s + userNames.join(u", "_s) + u"\r\n原因: "_s + reason;
}

void AccountEditor::confirm(const AccountRecord& opened, const AccountFields& fields, QObject* context, Finished done)
{
    Prompt& prompt = m_ctx.prompt();
    const QString userName = fields.userName.trimmed();
    if (userName.isEmpty()) {
        prompt.warning(u"请输入淘宝会员名."_s);
        done({false, Field::UserName, false});
        return;
    }
    if (fields.password.isEmpty()) {
        prompt.warning(u"请输入密码."_s);
        done({false, Field::Password, false});
        return;
    }

    // The password is kept as GBK bytes in the store: a character outside GBK would be saved as "?" and every
    // later login would fail.
    const bool keep = opened.uniqid != 0 && fields.password == passwordPlaceholder();
    if (!keep && !Gbk::canEncode(fields.password)) {
        prompt.warning(passwordCharactersMessage());
        done({false, Field::Password, true});
        return;
    }

    AccountStore store(m_ctx.store().db());
    bool taken = false;
    if (!StoreGuard::run(prompt, [&] { taken = store.nameTaken(userName, opened.uniqid); })) {
        done({false, Field::None, false});
        return;
    }
    if (taken) {
        prompt.warning(u"淘宝会员名:\""_s + userName + u"\" 已存在,请重新输入."_s);
        done({false, Field::UserName, true});
        return;
    }

    const Params& params = m_ctx.store().params();
    const auto edit = std::make_shared<Edit>(Edit{m_ctx,
                                                  opened,
                                                  {opened.uniqid, userName, QString(), fields.remark},
                                                  StoredSecrets::accountKey(params, opened.userName),
                                                  StoredSecrets::accountKey(params, userName),
                                                  context,
                                                  std::move(done)});
    if (!keep) {
        keepPassword(edit, fields.password);
        return;
    }
    // The kept password was stored under the name the account had when the dialog opened.
    if (opened.place != SecretPlace::Keychain) {
        keepPassword(edit, StoredSecrets::decipherPassword(opened.password, opened.userName.trimmed()));
        return;
    }
    if (edit->oldKey == edit->newKey) {
        edit->done({storeRow(edit, SecretPlace::Keychain, QString()), Field::None, false});
        return;
    }
    m_ctx.secrets().read(edit->oldKey, context, [edit](const SecretStore::Result& result) {
        if (!result.ok()) {
            edit->ctx.prompt().error(keychainReadFailedMessage(StoredSecrets::reasonOf(result)));
            edit->done({false, Field::Password, true});
            return;
        }
        keepPassword(edit, result.secret);
    });
}

bool AccountEditor::remove(const QList<AccountRecord>& accounts, QObject* context)
{
    QList<qint64> uniqids;
    for (const AccountRecord& account : accounts)
        uniqids.append(account.uniqid);
    if (!StoreGuard::run(m_ctx.prompt(), [&] { AccountStore(m_ctx.store().db()).remove(uniqids); }))
        return false;

    struct Forgetting
    {
        int pending = 0;
        QStringList failed;
        QString reason;
    };
    const auto forgetting = std::make_shared<Forgetting>();
    const Params& params = m_ctx.store().params();
    AppContext& ctx = m_ctx;
    for (const AccountRecord& account : accounts) {
        // Without a keychain only an entry the store knows of is worth a try (and says why it stays).
        if (!m_ctx.keychainAvailable() && account.place != SecretPlace::Keychain)
            continue;
        ++forgetting->pending;
        const QString name = account.userName.trimmed();
        m_ctx.secrets().remove(
            StoredSecrets::accountKey(params, name), context,
            [&ctx, forgetting, name](const SecretStore::Result& result) {
                if (result.status != SecretStore::Status::Ok && result.status != SecretStore::Status::NotFound) {
                    forgetting->failed.append(name);
                    forgetting->reason = StoredSecrets::reasonOf(result);
                }
                if (--forgetting->pending == 0 && !forgetting->failed.isEmpty())
                    ctx.prompt().warning(keychainRemoveFailedMessage(forgetting->failed, forgetting->reason));
            });
    }
    return true;
}
