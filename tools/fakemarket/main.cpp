#include "FakeMarket.h"
#include "StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

// Stand-alone simulator for the sandbox. Prints one "listening on <base address>" line once it accepts
// connections (scripts read the port from it) and runs until SIGTERM or SIGINT.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"fakemarket"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Simulated marketplace (REST gateway and web login pages) on 127.0.0.1."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on; 0 picks a free one."_s, u"P"_s, u"0"_s);
    const QCommandLineOption catalogueOption(u"catalogue"_s, u"Catalogue JSON to serve instead of the sample."_s,
                                             u"FILE"_s);
    const QCommandLineOption driftOption(
        u"drift"_s,
        u"Every SECONDS, change a few random stocks of the shop NICK or, without NICK, of every shop the web login "
        u"has issued no session for."_s,
        u"SECONDS[:NICK]"_s);
    const QCommandLineOption driftSeedOption(u"drift-seed"_s, u"Seed of the drift's random changes (default 1)."_s,
                                             u"N"_s, u"1"_s);
    parser.addOption(portOption);
    parser.addOption(catalogueOption);
    parser.addOption(driftOption);
    parser.addOption(driftSeedOption);
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "fakemarket: bad port " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    fakemarket::FakeMarket market;
    if (parser.isSet(catalogueOption)) {
        QString error;
        if (!market.loadCatalogue(parser.value(catalogueOption), &error)) {
            err << "fakemarket: bad catalogue: " << error << Qt::endl;
            return 1;
        }
    }
    if (parser.isSet(driftOption)) {
        const QString drift = parser.value(driftOption);
        bool secondsOk = false;
        const double seconds = drift.section(u':', 0, 0).toDouble(&secondsOk);
        const QString nick = drift.section(u':', 1);
        bool seedOk = false;
        const quint32 seed = parser.value(driftSeedOption).toUInt(&seedOk);
        if (!secondsOk || seconds <= 0 || seconds > 86400 || !seedOk) {
            err << "fakemarket: bad drift " << drift << " (seed " << parser.value(driftSeedOption) << ")" << Qt::endl;
            return 2;
        }
        if (!nick.isEmpty() && !market.catalogue().findShop(nick)) {
            err << "fakemarket: the catalogue has no shop " << nick << " to drift" << Qt::endl;
            return 2;
        }
        market.startDrift(int(seconds * 1000), seed, nick);
    }
    if (!market.listen(quint16(port))) {
        err << "fakemarket: cannot listen on 127.0.0.1:" << port << ": " << market.errorString() << Qt::endl;
        return 1;
    }

    fakemarket::StopSignals stop;
    QObject::connect(&stop, &fakemarket::StopSignals::stopRequested, &app, &QCoreApplication::quit);

    QTextStream out(stdout);
    out << "listening on " << market.baseUrl() << Qt::endl;
    return app.exec();
}
