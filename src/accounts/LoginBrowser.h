#pragma once

#include <QObject>
#include <QString>

// One embedded browser as the web login sees it. Every command is asynchronous: its effect and its
// completion signal come later, on the GUI thread, and page text is only ever delivered by
// documentCompleted.
class LoginBrowser : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The text of the browser's own page for a document it could not load (no network, unknown host). An
    // implementation whose engine shows another page reports such a load with a page holding this text.
    static QString networkErrorMarker() { return QStringLiteral("您可以尝试以下操作:"); }

    virtual void navigate(const QString& url) = 0;
    // Element commands act on the current top document; the element is looked up by name, then by id.
    // Each one ends with elementCommandFinished, in the order the commands were given.
    virtual void setElementValue(const QString& nameOrId, const QString& value) = 0;
    virtual void setElementAttribute(const QString& nameOrId, const QString& attribute, const QString& value) = 0;
    virtual void clickElement(const QString& nameOrId) = 0;
    // Deletes the session cookies of the browsers' shared cookie store, so that an earlier login does not
    // carry over; ends with cookieSessionEnded.
    virtual void endCookieSession() = 0;

signals:
    // A top document finished loading: its address, its page source as the server sent it, and the outer
    // HTML of its body.
    void documentCompleted(const QString& address, const QString& pageSource, const QString& bodyHtml);
    // found is false when the document has no such element (or was gone before the command ran).
    void elementCommandFinished(const QString& nameOrId, bool found);
    void cookieSessionEnded();
};
