#pragma once

#include "app/TipsFile.h"

#include <QObject>
#include <QStringList>

#include <memory>

class AppContext;
class Launcher;

// The small services around the main window: the tips of the status bar with their update log and their
// refresh from the maker's server, the online upgrade, the help, home-page and feedback links, and the
// calculator. None of them waits for other work.
class Periphery : public QObject
{
    Q_OBJECT

public:
    // A program to start and its arguments.
    struct Program
    {
        QString name;
        QStringList arguments;
    };

    explicit Periphery(AppContext& ctx, QObject* parent = nullptr);
    ~Periphery() override;

    // Tests put a recording launcher in place of the platform's shell.
    void setLauncher(std::unique_ptr<Launcher> launcher);

    // Reads the tips file, then starts its refresh in the background; the page fetched shows at the next
    // start.
    void refreshTips();
    const TipsFile::Tips& tips() const { return m_tips; }

    // The glyph beside the scrolling tip: the update log, when there is one.
    void TipsDetailClick();
    // "在线升级": on yes the updater beside the program takes over and the program ends.
    void UpgradeClick();
    void HelpClick();
    // "用户指南": the seller's guide in a window of its own; a warning naming where it should be when the
    // program has none.
    void GuideClick();
    void HomeClick();
    void FeedbackClick();
    void CalcClick();

    // The calculator programs of this platform, the first found on the search path being started.
    static QList<Program> calculators();

signals:
    void tipsRead(const QString& line);
    void tipsFetchFinished(bool written);
    // The updater has started: the program ends so that it can replace the program's files.
    void quitRequested();
    // The guide file to show.
    void guideRequested(const QString& file);

private:
    void open(const QString& address);

    AppContext& m_ctx;
    std::unique_ptr<Launcher> m_launcher;
    TipsFile::Tips m_tips;
    bool m_tipsRefreshed = false;
};
