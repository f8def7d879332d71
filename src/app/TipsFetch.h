#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class Timing;

// Fetches the maker's tips page into the tips file, in the background of the running program: a short
// wait, one GET, and on a good answer the file replaced by the page text. The new tips show at the next
// start. Every failure is silent and leaves the file as it was.
class TipsFetch : public QObject
{
    Q_OBJECT

public:
    static constexpr int StartDelayMs = 100;
    static constexpr int ReadTimeoutMs = 60000;

    TipsFetch(const Timing& timing, QString pageUrl, QString tipsFile, QObject* parent = nullptr);

    void start();

signals:
    // written: the tips file now holds the page just fetched.
    void finished(bool written);

private:
    void fetch();
    void onFinished(QNetworkReply* reply);

    const Timing& m_timing;
    QString m_pageUrl;
    QString m_tipsFile;
    QNetworkAccessManager* m_manager = nullptr;
};
