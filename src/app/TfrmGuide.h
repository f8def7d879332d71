#pragma once

#include <QWidget>

class QTextBrowser;
class QUrl;

// The seller's guide: the Markdown file with its pictures, in a window of its own beside the main window.
// Links to web pages open in the system's browser; links to a heading ("#公式") scroll to it.
class TfrmGuide : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmGuide(QWidget* parent = nullptr);

    // Shows the file from its top and brings the window forward.
    void showFile(const QString& file);

private:
    // Gives every heading of the shown document the anchor its links use.
    void nameHeadings();
    // A clicked link: a heading of the shown document is scrolled to, a web page opens in the system's
    // browser, another file of the guide is shown.
    void follow(const QUrl& link);

    QTextBrowser* m_browser;
};
