#include "RobotWebhook.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {
HttpResponse json(int status, const QByteArray& body)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json;charset=UTF-8";
    response.body = body;
    return response;
}
} // namespace

HttpResponse RobotWebhook::handle(const HttpRequest& request)
{
    if (request.method != "POST") {
        HttpResponse refused = HttpResponse::plain(405, u"a robot takes POST only"_s);
        refused.extraHeaders.append(qMakePair(QByteArray("Allow"), QByteArray("POST")));
        return refused;
    }
    HttpResponse response = json(200, R"({"errcode":0,"errmsg":"ok"})");
    if (request.path.startsWith(u"/robot/fail/"_s))
        response = json(500, R"({"errcode":500,"errmsg":"simulated failure"})");
    else if (request.path.startsWith(u"/robot/refuse/"_s))
        response = json(200, R"({"errcode":310000,"errmsg":"sign not match, more: [simulated refusal]"})");
    const RobotNotice notice{QDateTime::currentDateTime(), request.path, request.query, request.body, response.status};
    m_notices.append(notice);
    emit received(notice);
    return response;
}

} // namespace fakemarket
