#include "accounts/AccountEditor.h"

#include "accounts/AccountPassword.h"
#include "common/Gbk.h"
#include "common/Prompt.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"

using namespace Qt::StringLiterals;

AccountEditor::AccountEditor(QSqlDatabase db, Prompt& prompt)
    : m_db(std::move(db))
    , m_prompt(prompt)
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

AccountEditor::Outcome AccountEditor::confirm(const AccountRecord& opened, const AccountFields& fields)
{
    const QString userName = fields.userName.trimmed();
    if (userName.isEmpty()) {
        m_prompt.warning(u"请输入淘宝会员名."_s);
        return {false, Field::UserName, false};
    }
    if (fields.password.isEmpty()) {
        m_prompt.warning(u"请输入密码."_s);
        return {false, Field::Password, false};
    }

    // The password is stored as GBK bytes: a character outside GBK would be saved as "?" and every later
    // login would fail.
    const bool keepPassword = opened.uniqid != 0 && fields.password == passwordPlaceholder();
    if (!keepPassword && !Gbk::canEncode(fields.password)) {
        m_prompt.warning(passwordCharactersMessage());
        return {false, Field::Password, true};
    }

    AccountStore store(m_db);
    bool taken = false;
    if (!StoreGuard::run(m_prompt, [&] { taken = store.nameTaken(userName, opened.uniqid); }))
        return {false, Field::None, false};
    if (taken) {
        m_prompt.warning(u"淘宝会员名:\""_s + userName + u"\" 已存在,请重新输入."_s);
        return {false, Field::UserName, true};
    }

    // The kept password was stored under the name the account had when the dialog opened; it is read
    // under that name and stored again under the (possibly new) one.
    const QByteArray password = keepPassword ? AccountPassword::readBytes(opened.password, opened.userName.trimmed())
                                             : Gbk::encode(fields.password);
    const CodecResult<QString> stored = AccountPassword::storedForm(password, userName);
    if (!stored.ok()) {
        m_prompt.error(stored.error);
        return {false, Field::Password, false};
    }

    const AccountRecord account{opened.uniqid, userName, stored.value, fields.remark};
    const bool saved = StoreGuard::run(m_prompt, [&] {
        if (opened.uniqid == 0)
            store.insert(account);
        else
            store.update(account);
    });
    return {saved, Field::None, false};
}
