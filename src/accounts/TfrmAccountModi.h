#pragma once

#include "accounts/AccountStore.h"

#include <QDialog>
#include <QPointer>

class AppContext;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Edits one shop account: user name, password (masked) and remark. The confirm step lives in
// AccountEditor; this dialog only carries the fields.
class TfrmAccountModi : public QDialog
{
    Q_OBJECT

public:
    TfrmAccountModi(AppContext& ctx, QWidget* parent);

    // Fills the fields for an account (uniqid 0: a new one, all fields empty; otherwise its name, the
    // password placeholder and its remark, its stored password kept unseen).
    void setupFor(const QString& caption, const AccountRecord& account);
    // setupFor, then shows the dialog modally; true when the account was stored.
    bool openFor(const QString& caption, const AccountRecord& account);

    // Not while the keychain is keeping the password: the account may be stored yet.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OKClick();
    void setWaiting(bool waiting);

    AppContext& m_ctx;
    AccountRecord m_account;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QPlainTextEdit* m_remark;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    // The confirm that waits for the keychain; deleting it cancels that confirm.
    QPointer<QObject> m_attempt;
};
