// Opens a store as the program's start does, and ends: 0 when it opened without a word, 1 when any message
// was shown (written to the error output). The store test starts two of these at once on one file.
// With --hold-lock it takes the data folder's lock instead, says "locked" and waits to be killed, as a
// program that dies while it runs.
//
// store_open_child [--hold-lock] STORE_FILE
#include "common/Prompt.h"
#include "store/StoreLock.h"
#include "store/TADOMain.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
class CountingPrompt : public Prompt
{
public:
    void message(Icon, const QString&, const QString& text) override
    {
        ++messages;
        QTextStream(stderr) << text << '\n';
    }
    bool question(Icon, const QString&, const QString&) override { return false; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    SaveTarget saveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    bool previewImport(CsvImportPreview&) override { return false; }

    int messages = 0;
};
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        StoreLock lock(QString::fromLocal8Bit(argv[2]));
        if (lock.acquire() != StoreLock::Result::Acquired)
            return 1;
        QTextStream(stdout) << "locked" << Qt::endl;
        return app.exec();
    }
    if (argc != 2)
        return 2;
    CountingPrompt prompt;
    TADOMain store(prompt);
    const bool opened = store.DataModuleCreate(QString::fromLocal8Bit(argv[1]));
    return opened && prompt.messages == 0 ? 0 : 1;
}
