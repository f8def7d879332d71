#pragma once

#include "accounts/AppCredentials.h"

#include <QUrl>

#include <functional>

class AppContext;
class QObject;
struct Endpoints;

// The logic of the app key dialog: what it shows, the confirm step, and the credentials it switches to.
class AppKeyConfig
{
public:
    enum class Field { None, AppKey, AppSecret };

    struct Outcome
    {
        bool saved = false;
        Field focus = Field::None; // the field to focus when not saved
    };
    using Finished = std::function<void(const Outcome&)>;

    explicit AppKeyConfig(AppContext& ctx);

    // Shown in the secret field instead of a kept app secret, which never leaves where it is kept to be shown;
    // confirming with it unchanged keeps that secret.
    static QString secretPlaceholder();
    static QString keychainReadFailedMessage(const QString& reason);

    // The _AppKey row as the dialog shows it: both texts trimmed, the secret as the placeholder when one is
    // kept.
    AppCredentials::AppKeyRow load() const;

    // Checks the fields (only while the custom key is chosen) and answers at once when one is refused.
    // Otherwise keeps a typed secret in the system keychain (enciphered in the store when the keychain cannot
    // take it), stores both texts trimmed in every _AppKey row (also when the custom key is not chosen),
    // confirms, switches the API record's credentials to the custom ones or the built-in ones, and answers -
    // later when the keychain had a part in it. Deleting context cancels: nothing is stored, nothing answers.
    void confirm(const AppCredentials::AppKeyRow& fields, QObject* context, Finished done);

    // The container address follows the app key in use; the main window calls this after the dialog
    // closes, whatever its result.
    static void rebuildContainerUrl(AppContext& ctx);

    // The open platform site as a web address; invalid when the setting is anything but http or https.
    static QUrl openPlatformUrl(const Endpoints& endpoints);

private:
    AppContext& m_ctx;
};
