#pragma once

#include <QString>

// What an error answer of the gateway (<error_response><code/><msg/><sub_code/><sub_msg/>) says about the
// request it answers. The code and the sub code decide; the texts only give a ban's length.
//
// - A call limit (codes 4 to 8: user, session, partner, app call limits and the app's call frequency; every
//   accesscontrol.* sub code): the gateway turned the request away before anything ran, and bans calls for a
//   while. The same request may go again when the ban is over.
// - A failure on the platform's side (code 10 "Service Currently Unavailable", every isp.* sub code, 15
//   included): the request reached the platform and its outcome is unknown, so a change may have been made.
// - Anything else (isv.* sub codes, an invalid session, missing or invalid arguments...) is a refusal: the
//   request was turned down and nothing changed.
class ErrorAnswer
{
public:
    enum class Kind { Refusal, CallLimit, MayHaveApplied };

    // A call limit whose answer names no length: a minute, the shortest ban the gateway gives.
    static constexpr int DefaultBanSeconds = 60;
    // A named length beyond this is taken as this: a month is as good as forever to a waiting job.
    static constexpr int LongestBanSeconds = 30 * 24 * 3600;

    ErrorAnswer(QString code, QString msg, QString subCode, QString subMsg);
    // The error answer in an answer text that holds <error_response>.
    static ErrorAnswer of(const QString& answer);

    Kind kind() const { return m_kind; }
    // For a call limit: the seconds of the ban, as the answer words them, else DefaultBanSeconds.
    int banSeconds() const { return m_banSeconds; }
    // msg, sub_code and sub_msg joined by ","; an answer that carries none of them is named by its code.
    QString reason() const;
    QString subCode() const { return m_subCode; }
    // Only the seller can mend it: the session is missing or expired (a new login), or the app key, its
    // signature or its permissions are refused (the app key settings).
    bool needsSeller() const;

    // The longest length a text names, in seconds: "This ban will last for 31062 more seconds",
    // "ban will last 5 minutes", "该应用调用次数超限,禁止调用将持续120秒", "1小时后解除". 0 when it names none.
    static qint64 secondsIn(const QString& text);

private:
    QString m_code;
    QString m_msg;
    QString m_subCode;
    QString m_subMsg;
    Kind m_kind = Kind::Refusal;
    int m_banSeconds = 0;
};
