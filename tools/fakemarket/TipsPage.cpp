#include "TipsPage.h"

#include "common/Gbk.h"

using namespace Qt::StringLiterals;

namespace fakemarket::TipsPage {

QString text()
{
    return u"沙盒提示: 所有店铺、宝贝和帐号都来自模拟器, 每个帐号的密码都是 sandbox123.\r\n"
           u"2024-05-01 V1.0.0.0<BR>\r\n"
           u"1. 状态栏滚动显示提示, 点击右侧的问号查看更新日志;<BR>\r\n"
           u"2. 帮助菜单可打开联机帮助、官方网站和意见反馈,"
           u"\r\n"
           u" 在线升级由程序旁的升级程序完成.<BR>"_s;
}

HttpResponse page(const HttpRequest&)
{
    HttpResponse response;
    response.contentType = "text/html; charset=GBK";
    response.body = Gbk::encode(text());
    return response;
}

} // namespace fakemarket::TipsPage
