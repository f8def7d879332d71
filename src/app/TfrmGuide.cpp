#include "app/TfrmGuide.h"

#include "common/HeadingAnchors.h"

#include <QDesktopServices>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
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
    // Links are followed here: see follow().
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &TfrmGuide::follow);
    // A Markdown document gets no anchors for its headings: the table of contents and the cross-links
    // ("#公式") would lead nowhere.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &TfrmGuide::nameHeadings);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(900, 700);
}

void TfrmGuide::nameHeadings()
{
    QTextDocument* document = m_browser->document();
    QList<QTextBlock> headings;
    QStringList texts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            headings << block;
            texts << block.text();
        }
    }
    const QStringList anchors = HeadingAnchors::anchorsOf(texts);
    for (qsizetype i = 0; i < headings.size(); ++i) {
        QTextCursor cursor(headings.at(i));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({anchors.at(i)});
        cursor.mergeCharFormat(format);
    }
}

void TfrmGuide::follow(const QUrl& link)
{
    QUrl document = link;
    document.setFragment(QString());
    QUrl shown = m_browser->source();
    shown.setFragment(QString());
    if (link.hasFragment() && (document.isEmpty() || document == shown)) {
        // The browser's own way back to the same document scrolls to the top instead.
        m_browser->scrollToAnchor(link.fragment(QUrl::FullyDecoded));
    } else if (link.scheme() == u"http"_s || link.scheme() == u"https"_s || link.scheme() == u"mailto"_s) {
        QDesktopServices::openUrl(link);
    } else {
        m_browser->setSource(link);
        // The new file's headings were named only after the browser looked for the anchor.
        if (link.hasFragment())
            m_browser->scrollToAnchor(link.fragment(QUrl::FullyDecoded));
    }
}

void TfrmGuide::showFile(const QString& file)
{
    // The pictures are named relative to the guide's own folder.
    m_browser->setSource(QUrl::fromLocalFile(file), QTextDocument::MarkdownResource);
    show();
    raise();
    activateWindow();
}
