#include "app/TfrmGuide.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmGuide::TfrmGuide(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(u"TfrmGuide"_s);
    setWindowTitle(u"用户指南"_s);
    m_browser->setObjectName(u"_GuideText"_s);
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(900, 700);
}

void TfrmGuide::showFile(const QString& file)
{
    // The pictures are named relative to the guide's own folder.
    m_browser->setSource(QUrl::fromLocalFile(file), QTextDocument::MarkdownResource);
    show();
    raise();
    activateWindow();
}
