#pragma once

#include "common/SecretStore.h"

// The system's keychain through QtKeychain: the Secret Service (GNOME Keyring, KWallet) on Linux, the
// Credential Manager on Windows, the Keychain on macOS. Nothing is ever kept in a plain-text fallback.
class SystemKeychain : public SecretStore
{
public:
    explicit SystemKeychain(QString service = defaultService());

    // "vornik": the service name the program's entries are kept under.
    static QString defaultService();

    void probe(QObject* context, Done done) override;
    void read(const QString& key, QObject* context, Done done) override;
    void write(const QString& key, const QString& secret, QObject* context, Done done) override;
    void remove(const QString& key, QObject* context, Done done) override;

private:
    QString nativeKey(const QString& key) const;

    QString m_service;
};
