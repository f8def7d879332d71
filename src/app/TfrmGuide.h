#pragma once

#include <QWidget>

class QTextBrowser;

// The seller's guide: the Markdown file with its pictures, in a window of its own beside the main window.
// Links to web pages open in the system's browser.
class TfrmGuide : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmGuide(QWidget* parent = nullptr);

    // Shows the file from its top and brings the window forward.
    void showFile(const QString& file);

private:
    QTextBrowser* m_browser;
};
