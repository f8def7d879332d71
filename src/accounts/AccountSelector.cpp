#include "accounts/AccountSelector.h"

#include "accounts/AccountStore.h"
#include "store/Params.h"

CurrentAccount AccountSelection::current() const
{
    if (selected < 0 || selected >= entries.size())
        return {};
    const AccountEntry& entry = entries.at(selected);
    return {entry.text, entry.value, entry.inKeychain};
}

namespace AccountSelector {

AccountSelection GetUserList(const QSqlDatabase& db, const Params& params)
{
    AccountSelection selection;
    const QString last = params.GetParam(ParamNo::LastAccount);
    for (const AccountRecord& account : AccountStore(db).accounts()) {
        const QString name = account.userName.trimmed();
        if (selection.selected < 0 && name == last)
            selection.selected = static_cast<int>(selection.entries.size());
        selection.entries.append({name, account.password, account.place == SecretPlace::Keychain});
    }
    return selection;
}

CurrentAccount chooseAccount(const Params& params, const AccountEntry& entry)
{
    params.SetParam(ParamNo::LastAccount, entry.text);
    return {entry.text, entry.value, entry.inKeychain};
}

} // namespace AccountSelector
