#pragma once

#include "accounts/AppCredentials.h"

#include <QUrl>

class AppContext;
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

    explicit AppKeyConfig(AppContext& ctx);

    // The _AppKey row with both texts trimmed, as the dialog shows it.
    AppCredentials::AppKeyRow load() const;

    // Checks the fields (only while the custom key is chosen), stores them trimmed in every _AppKey row
    // (also when the custom key is not chosen), confirms, and switches the API record's credentials at
    // once to the custom ones or the built-in ones.
    Outcome confirm(const AppCredentials::AppKeyRow& fields);

    // The container address follows the app key in use; the main window calls this after the dialog
    // closes, whatever its result.
    static void rebuildContainerUrl(AppContext& ctx);

    // The open platform site as a web address; invalid when the setting is anything but http or https.
    static QUrl openPlatformUrl(const Endpoints& endpoints);

private:
    AppContext& m_ctx;
};
