#pragma once

#include "accounts/AccountStore.h"

#include <QString>

#include <functional>

class AppContext;
class QObject;

// The texts of the account dialog's three fields as the user left them.
struct AccountFields
{
    QString userName;
    QString password;
    QString remark;
};

// The confirm step of the account dialog and the deletion of accounts: checks the fields, tells the user what
// is wrong through the prompt, and stores the account with its password in the system keychain (enciphered in
// the store when the keychain cannot take it).
class AccountEditor
{
public:
    enum class Field { None, UserName, Password };

    struct Outcome
    {
        bool saved = false;
        Field focus = Field::None; // the field to focus when not saved
        bool selectText = false; // select the focused field's text
    };
    using Finished = std::function<void(const Outcome&)>;

    explicit AccountEditor(AppContext& ctx);

    // Shown in the password field of an existing account instead of its password; confirming with it
    // unchanged keeps the stored password.
    static QString passwordPlaceholder();
    // The warning for a password with a character that has no GBK form.
    static QString passwordCharactersMessage();
    // The password field's text when the dialog opens on that account (uniqid 0: a new account).
    static QString passwordFieldText(const AccountRecord& opened);
    static QString keychainReadFailedMessage(const QString& reason);
    static QString keychainRemoveFailedMessage(const QStringList& userNames, const QString& reason);

    // opened: the account as the dialog was opened on it (uniqid 0 for a new one). Validates in order (user
    // name, password, uniqueness) and answers at once when a field is refused; otherwise keeps the password
    // (a renamed account's keychain entry follows its name), stores the row and answers once that is done,
    // from the event loop. Deleting context cancels: nothing is stored and nothing answers; a keychain entry
    // written meanwhile is removed again.
    void confirm(const AccountRecord& opened, const AccountFields& fields, QObject* context, Finished done);

    // Deletes the accounts' rows, then their keychain entries. The rows are gone when this returns true; a
    // keychain entry that stays is reported later through the prompt (while context lives).
    bool remove(const QList<AccountRecord>& accounts, QObject* context);

private:
    AppContext& m_ctx;
};
