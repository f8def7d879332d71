#include "ChangesLog.h"
#include "FakeMarket.h"
#include "StopSignals.h"
#include "WebhookLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// "SECONDS[:NICK]" of --drift and --sales.
struct Movement
{
    int intervalMs = 0;
    QString nick; // empty: the shops the option means without one
    bool knownShop = true;
};

// Nothing when SECONDS is not a number of seconds from above zero up to a day.
std::optional<Movement> readMovement(const QString& value, const fakemarket::Catalogue& catalogue)
{
    bool ok = false;
    const double seconds = value.section(u':', 0, 0).toDouble(&ok);
    if (!ok || seconds <= 0 || seconds > 86400)
        return std::nullopt;
    Movement movement;
    movement.intervalMs = int(seconds * 1000);
    movement.nick = value.section(u':', 1);
    movement.knownShop = movement.nick.isEmpty() || catalogue.findShop(movement.nick);
    return movement;
}
} // namespace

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
    const QCommandLineOption salesOption(
        u"sales"_s,
        u"Every SECONDS, the shop NICK or, without NICK, every shop the web login has issued a session for sells a "
        u"few of its stocks: they only go down."_s,
        u"SECONDS[:NICK]"_s);
    const QCommandLineOption driftSeedOption(
        u"drift-seed"_s, u"Seed of the random changes of the drift and the sales (default 1)."_s, u"N"_s, u"1"_s);
    const QCommandLineOption changesLogOption(
        u"changes-log"_s,
        u"Append every stock change of any shop to FILE, one tab-separated line each: local time, shop nick, "
        u"num_iid, sku_id (empty for the item), quantity before, after, cause (update METHOD, sale or drift)."_s,
        u"FILE"_s);
    parser.addOption(portOption);
    parser.addOption(catalogueOption);
    parser.addOption(driftOption);
    parser.addOption(salesOption);
    parser.addOption(driftSeedOption);
    const QCommandLineOption webhookLogOption(
        u"webhook-log"_s,
        u"Append every notice posted to the group robots (/robot/...) to FILE, one JSON object per line: time, path, "
        u"query, status answered and the body posted."_s,
        u"FILE"_s);
    parser.addOption(changesLogOption);
    parser.addOption(webhookLogOption);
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
    // Opened before the drift and the sales start, so that the file holds every change from the first.
    fakemarket::ChangesLog changesLog(market);
    if (parser.isSet(changesLogOption) && !changesLog.open(parser.value(changesLogOption))) {
        err << "fakemarket: cannot write the changes log " << parser.value(changesLogOption) << ": "
            << changesLog.errorString() << Qt::endl;
        return 1;
    }
    fakemarket::WebhookLog webhookLog(market);
    if (parser.isSet(webhookLogOption) && !webhookLog.open(parser.value(webhookLogOption))) {
        err << "fakemarket: cannot write the webhook log " << parser.value(webhookLogOption) << ": "
            << webhookLog.errorString() << Qt::endl;
        return 1;
    }
    bool seedOk = false;
    const quint32 seed = parser.value(driftSeedOption).toUInt(&seedOk);
    const std::pair<const QCommandLineOption*, const char*> movements[]
        = {{&driftOption, "drift"}, {&salesOption, "sales"}};
    for (const auto& [option, what] : movements) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<Movement> movement = readMovement(parser.value(*option), market.catalogue());
        if (!movement || !seedOk) {
            err << "fakemarket: bad " << what << " " << parser.value(*option) << " (seed "
                << parser.value(driftSeedOption) << ")" << Qt::endl;
            return 2;
        }
        if (!movement->knownShop) {
            err << "fakemarket: the catalogue has no shop " << movement->nick << " for the " << what << Qt::endl;
            return 2;
        }
        if (option == &driftOption)
            market.startDrift(movement->intervalMs, seed, movement->nick);
        else
            market.startSales(movement->intervalMs, seed, movement->nick);
    }
    if (!market.listen(quint16(port))) {
        err << "fakemarket: cannot listen on 127.0.0.1:" << port << ": " << market.errorString() << Qt::endl;
        return 1;
    }

    fakemarket::StopSignals stop;
    QObject::connect(&stop, &fakemarket::StopSignals::stopRequested, &app, &QCoreApplication::quit);

    QTextStream out(stdout);
    out << "listening on " << market.baseUrl() << Qt::endl;
    // Whoever runs the sandbox sees the plan's notices arrive.
    QObject::connect(&market, &fakemarket::FakeMarket::robotNoticeReceived, &app,
                     [&out](const fakemarket::RobotNotice& notice) {
                         out << "notice " << notice.path << " (" << notice.status
                             << "): " << QString::fromUtf8(notice.body) << Qt::endl;
                     });
    return app.exec();
}
