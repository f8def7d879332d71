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
    QString oldEntry; // the keychain entry the opened account names; empty when its password is in the store
    QString newName; // the name of the keychain entries of the account as stored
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

void keepPassword(const EditPtr& edit, const QString& password)
{
    AppContext& ctx = edit->ctx;
    // Also checked on the way into the keychain: a password that could not be kept in the store could not be
    // kept there either, when the keychain cannot take it.
    const StoredSecrets::Enciphered stored = StoredSecrets::encipherPassword(password, edit->account.userName);
    if (!stored.error.isEmpty()) {
        ctx.prompt().error(stored.error);
        edit->done({false, AccountEditor::Field::Password, false});
        return;
    }
    StoredSecrets::keep(ctx, edit->newName, password, stored.text, [edit](const StoredSecrets::Kept& kept) {
        AppContext& ctx = edit->ctx;
        // Cancelled meanwhile: the row stays as it was, and names the entry it named.
        const bool saved = edit->context && storeRow(edit, kept.place, kept.text);
        if (!kept.entry.isEmpty() && !saved)
            StoredSecrets::forgetEntry(ctx, kept.entry);
        if (saved && !edit->oldEntry.isEmpty())
            StoredSecrets::forgetEntry(ctx, edit->oldEntry);
        if (!edit->context)
            return;
        if (saved && !kept.fallbackReason.isEmpty())
            StoredSecrets::tellKeptInStore(ctx, kept.fallbackReason);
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
    const bool inKeychain = opened.uniqid != 0 && opened.place == SecretPlace::Keychain;
    const auto edit = std::make_shared<Edit>(
        Edit{m_ctx,
             opened,
             {opened.uniqid, userName, QString(), fields.remark},
             inKeychain ? StoredSecrets::accountEntry(params, opened.userName, opened.password) : QString(),
             StoredSecrets::accountKey(params, userName),
             context,
             std::move(done)});
    if (!keep) {
        keepPassword(edit, fields.password);
        return;
    }
    // The kept password stays in its entry while the entry's name still fits the account's.
    if (inKeychain && StoredSecrets::accountKey(params, opened.userName) == edit->newName) {
        edit->done({storeRow(edit, SecretPlace::Keychain, opened.password), Field::None, false});
        return;
    }
    StoredSecrets::readPassword(m_ctx, opened.userName.trimmed(), opened.password, opened.place, context,
                                [edit](const SecretStore::Result& result) {
                                    if (!result.ok()) {
                                        edit->ctx.prompt().error(
                                            keychainReadFailedMessage(StoredSecrets::reasonOf(result)));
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
        // Only a password in the keychain has an entry there.
        if (account.place != SecretPlace::Keychain)
            continue;
        ++forgetting->pending;
        const QString name = account.userName.trimmed();
        m_ctx.secrets().remove(
            StoredSecrets::accountEntry(params, name, account.password), context,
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
