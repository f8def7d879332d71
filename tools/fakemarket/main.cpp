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
    parser.addOption(portOption);
    parser.addOption(catalogueOption);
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
