#pragma once

#include <QProcessEnvironment>
#include <QString>

// The marketplace addresses the program talks to: the build settings, with the network addresses
// overridable through VORNIK_* environment variables for tests and the sandbox.
struct Endpoints
{
    QString restUrl; // TOP REST gateway, path /router/rest
    QString restReferer; // the gateway's root address
    QString containerUrl; // primary authorization container, path /container
    QString container2Url; // alternate authorization container
    QString loginUrl; // login page, path /member/login.jhtml
    QString itemUrl; // item page, path /item.htm
    QString mallItemUrl; // mall item page, path /item.htm
    QString marketDomain;
    QString mallDomain;
    // Shown in the shop search's warnings: an example shop address of each domain, and the form of a mall
    // shop's address.
    QString shopExample;
    QString mallShopExample;
    QString mallShopPattern;
    QString tipsUrl;
    QString openUrl; // open platform site
    // The maker's web site (its online help under /helpVNK) and feedback mail address.
    QString siteUrl;
    QString feedbackMail;

    static Endpoints builtIn();
    static Endpoints fromEnvironment(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

    // scheme://host[:port]/ of an address.
    static QString rootOf(const QString& url);
};
