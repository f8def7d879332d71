#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class Params;

// One entry of the main window's account selector: the trimmed user name and the stored password.
struct AccountEntry
{
    QString text;
    QString value; // the row's Password: the stored form, or the token of its keychain entry
    bool inKeychain = false;
};

// The account in use, as TTBAPP carries it.
struct CurrentAccount
{
    QString UserNick;
    QString UserPassword; // the stored form, read only when the login page is filled
    bool UserPasswordInKeychain = false;
};

// What the selector shows after a reload.
struct AccountSelection
{
    QList<AccountEntry> entries;
    int selected = -1; // -1: the last chosen account is gone, nothing is selected

    // Empty when nothing is selected.
    CurrentAccount current() const;
};

// The logic of the account selector, apart from its widget.
namespace AccountSelector {

// GetUserList: every account in store order, with the entry named by the last chosen account selected.
// Throws SqlUtil::SqlError when the accounts cannot be read.
AccountSelection GetUserList(const QSqlDatabase& db, const Params& params);

// The user picked an entry: it is remembered as the last chosen account and becomes the current one.
CurrentAccount chooseAccount(const Params& params, const AccountEntry& entry);

} // namespace AccountSelector
