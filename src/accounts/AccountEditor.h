#pragma once

#include "accounts/AccountStore.h"

#include <QSqlDatabase>
#include <QString>

class Prompt;

// The texts of the account dialog's three fields as the user left them.
struct AccountFields
{
    QString userName;
    QString password;
    QString remark;
};

// The confirm step of the account dialog: checks the fields, tells the user what is wrong through the
// prompt, and stores the account.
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

    AccountEditor(QSqlDatabase db, Prompt& prompt);

    // Shown in the password field of an existing account instead of its password; confirming with it
    // unchanged keeps the stored password.
    static QString passwordPlaceholder();
    // The warning for a password with a character that has no GBK form.
    static QString passwordCharactersMessage();
    // The password field's text when the dialog opens on that account (uniqid 0: a new account).
    static QString passwordFieldText(const AccountRecord& opened);

    // opened: the account as the dialog was opened on it (uniqid 0 for a new one, password in its stored
    // form). Validates in order (user name, password, uniqueness), then inserts or updates the row.
    Outcome confirm(const AccountRecord& opened, const AccountFields& fields);

private:
    QSqlDatabase m_db;
    Prompt& m_prompt;
};
