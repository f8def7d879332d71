#include "app/Periphery.h"

#include "app/TipsFetch.h"
#include "common/AppContext.h"
#include "common/Launcher.h"
#include "common/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
QString upgradeTitle()
{
    return u"在线升级"_s;
}
} // namespace

Periphery::Periphery(AppContext& ctx, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_launcher(std::make_unique<SystemLauncher>())
{
}

Periphery::~Periphery() = default;

void Periphery::setLauncher(std::unique_ptr<Launcher> launcher)
{
    m_launcher = std::move(launcher);
}

void Periphery::refreshTips()
{
    if (std::exchange(m_tipsRefreshed, true))
        return;
    // The file is read before the fetch may replace it.
    m_tips = TipsFile::read(m_ctx.paths().tipsFile());
    emit tipsRead(m_tips.line);
    auto* fetch = new TipsFetch(m_ctx.timing(), m_ctx.endpoints().tipsUrl, m_ctx.paths().tipsFile(), this);
    connect(fetch, &TipsFetch::finished, this, [this, fetch](bool written) {
        fetch->deleteLater();
        emit tipsFetchFinished(written);
    });
    fetch->start();
}

void Periphery::TipsDetailClick()
{
    if (!m_tips.detail.isEmpty())
        m_ctx.prompt().info(m_tips.detail, u"更新日志"_s);
}

void Periphery::UpgradeClick()
{
    Prompt& prompt = m_ctx.prompt();
    if (!prompt.ask(u"是否要执行在线升级?"_s, Prompt::Icon::Question, upgradeTitle()))
        return;
    const QString updater = m_ctx.paths().updater();
    if (!QFileInfo(updater).isFile()) {
        prompt.warning(u"没有找到在线升级程序:"_s + QDir::toNativeSeparators(updater), upgradeTitle());
        return;
    }
    if (!m_launcher->startProgram(updater, {}, m_ctx.paths().programDir)) {
        prompt.warning(u"无法启动在线升级程序:"_s + QDir::toNativeSeparators(updater), upgradeTitle());
        return;
    }
    emit quitRequested();
}

void Periphery::HelpClick()
{
    QString site = m_ctx.endpoints().siteUrl;
    while (site.endsWith(u'/'))
        site.chop(1);
    open(site + u"/helpVNK"_s);
}

void Periphery::GuideClick()
{
    const QString file = m_ctx.paths().guideFile();
    if (file.isEmpty()) {
        m_ctx.prompt().warning(u"没有找到用户指南:"_s + QDir::toNativeSeparators(m_ctx.paths().installedGuideFile()));
        return;
    }
    emit guideRequested(file);
}

void Periphery::HomeClick()
{
    open(m_ctx.endpoints().siteUrl);
}

void Periphery::FeedbackClick()
{
    open(u"mailto:"_s + m_ctx.endpoints().feedbackMail);
}

void Periphery::open(const QString& address)
{
    m_launcher->openUrl(QUrl(address));
}

QList<Periphery::Program> Periphery::calculators()
{
#if defined(Q_OS_WIN)
    return {{u"calc.exe"_s, {}}};
#elif defined(Q_OS_MACOS)
    return {{u"open"_s, {u"-a"_s, u"Calculator"_s}}};
#else
    return {{u"gnome-calculator"_s, {}}, {u"kcalc"_s, {}},         {u"mate-calc"_s, {}},
            {u"galculator"_s, {}},       {u"qalculate-gtk"_s, {}}, {u"xcalc"_s, {}}};
#endif
}

void Periphery::CalcClick()
{
    for (const Program& calculator : calculators()) {
        const QString path = m_launcher->findProgram(calculator.name);
        if (!path.isEmpty() && m_launcher->startProgram(path, calculator.arguments, QString()))
            return;
    }
    m_ctx.prompt().warning(u"没有找到计算器程序."_s);
}
