#pragma once

#include "accounts/StoredSecrets.h"
#include "common/SecretStore.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class AppContext;

// The secrets' part of every start, once the main window shows. Nothing waits for it but the work that needs a
// secret: it holds the network in the work coordinator ("读取系统钥匙串") until the app credentials are read,
// which the keychain's time limit bounds.
//
// In order: checks that the store is still in the data folder it belongs to (a copy is asked about once and
// gets keychain entries of its own, copied from its original's that it can read); asks whether a system
// keychain answers; moves the passwords, the app secret and the sync plan's notice address and signing secret
// that the store still holds into it and, only once the keychain has taken every one of them, empties them in
// the store in one transaction; then fills the API record's credentials, the app secret read back from where it
// is kept. Whatever the keychain cannot take stays enciphered in the store (an older store's app secret as typed
// is enciphered there) and is tried again at the next start; the user is told once.
class SecretsAtStart : public QObject
{
    Q_OBJECT

public:
    explicit SecretsAtStart(AppContext& ctx, QObject* parent = nullptr);
    ~SecretsAtStart() override;

    // finished() follows, later, whatever failed on the way (the user has been told).
    void start();
    bool isFinished() const { return m_finished; }

    // The name of its work where the user is told that a command waits for it.
    static QString workName();
    static QString appSecretUnreadableMessage(const QString& reason);
    static QString copyLostMessage(const QStringList& names);

signals:
    void finished();

private:
    struct Move
    {
        QString name; // the name of the keychain entry it goes to
        QString from; // a copy's original entry it is read from; empty when it is in the store
        QString secret;
        QString enciphered; // its stored form, for when the keychain cannot take it
        QString entry; // the entry it went to, once written
        QString token; // the entry's token, for the row
        qint64 uniqid = 0; // the account's row; 0 for the app secret and the notices' secrets
        QString userName; // the account's name, or empty for the app secret
        std::optional<StoredSecrets::NoticePart> notice; // which of the notices' secrets it is
    };

    // Where the store keeps a secret of this move from now on.
    void storeMoved(const Move& move, const QString& text, SecretPlace place) const;
    // The notices' secrets (the app secret's siblings) that are kept in place.
    QList<Move> noticeSecretsIn(SecretPlace place) const;

    void probed(const SecretStore::Result& result);
    QList<Move> keychainSecretsOfOriginal(const QString& originalId) const;
    void copyNext();
    void copied();
    QList<Move> secretsToMove() const;
    void writeNext();
    void eraseMoved();
    // Removes the entries this start wrote for secrets the store still keeps.
    void forgetWritten();
    // The keychain could not take the store's secrets in this run: they stay in the store, and the user is told
    // once when it holds any.
    void keepInStore(const QString& reason);
    void loadCredentials();
    void finish();

    AppContext& m_ctx;
    QList<Move> m_moves;
    int m_done = 0;
    QStringList m_lost; // a copy's secrets its original's entries did not have
    bool m_finished = false;
};
