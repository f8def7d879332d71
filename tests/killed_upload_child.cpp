// The program as the kill test needs it: it opens a store, loads the target list of the own shop in
// incremental mode and runs one stock upload, answering yes, and ends - 0 when the upload completed or had
// nothing to do, 1 when it stopped early, 3 when the store would not open. The test kills it at random moments
// and starts it again, as a seller's computer that loses power would.
//
// killed_upload_child DATA_FOLDER GATEWAY_BASE_URL
#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "operations/StockUploadJob.h"
#include "store/TADOMain.h"
#include "support/TestContext.h"
#include "target/Comparison.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetColumns.h"
#include "target/TargetListLoad.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {
// Answers every question yes and writes every message to the error output.
class YesPrompt : public Prompt
{
public:
    void message(Icon, const QString&, const QString& text) override { QTextStream(stderr) << text << '\n'; }
    bool question(Icon, const QString&, const QString&) override { return true; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return QString(); }
    SaveTarget saveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    bool previewImport(CsvImportPreview&) override { return true; }
};
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3)
        return 2;
    YesPrompt prompt;
    // Half speed: a request each 100 ms, so that a kill lands in the middle of the upload as often as not.
    const Timing timing(0.5);
    const SystemClock clock;
    const AppPaths paths = AppPaths::forDataFolder(args.at(1));
    const Endpoints endpoints = TestContext::simulatorEndpoints(args.at(2));
    TADOMain store(prompt);
    if (!store.DataModuleCreate(paths.storeFile()))
        return 3;
    MemoryKeychain keychain;
    AppContext ctx(prompt, timing, clock, endpoints, paths, store, keychain);
    TTBAPP& app = ctx.app();
    app.AppKey = u"12345678"_s;
    app.AppSecret = u"0123456789abcdef0123456789abcdef"_s;
    app.RestURL = endpoints.restUrl;
    app.RestReferer = endpoints.restReferer;
    app.UserNick = u"LeafShop小店"_s;
    app.SessionKey = u"6100lf00000000000004"_s;

    ComparisonSelectors selectors(ctx);
    selectors.load();
    ReportListModel list(TargetColumns::targetList(), {true, true});
    StockUploadJob upload(ctx, list, selectors);
    QObject::connect(&upload, &TopJob::completed, &application, [] { QCoreApplication::exit(0); });
    QObject::connect(&upload, &TopJob::halted, &application, [] { QCoreApplication::exit(1); });
    QObject::connect(&upload, &StockUploadJob::nothingToUpload, &application, [] { QCoreApplication::exit(0); });

    TargetListLoad load(ctx);
    QObject::connect(&load, &TargetListLoad::finished, &application, [&](const QList<ListRow>& rows) {
        list.setRows(rows);
        upload.UploadClick();
    });
    Comparison::Options options;
    options.association = selectors.association();
    options.incremental = true;
    options.mode = Comparison::ViewMode::All;
    options.account = app.UserNick;
    load.start(options);
    return QCoreApplication::exec();
}
