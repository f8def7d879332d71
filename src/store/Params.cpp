#include "store/Params.h"

#include "store/SqlUtil.h"

using namespace Qt::StringLiterals;

namespace {
int number(ParamNo nm)
{
    return static_cast<int>(nm);
}
} // namespace

QString Params::GetParam(ParamNo nm) const
{
    try {
        return SqlUtil::scalar(m_db, u"SELECT ParaValue FROM _Parameter WHERE NM = ?"_s, {number(nm)}).toString();
    } catch (const SqlUtil::SqlError&) {
        return QString();
    }
}

bool Params::ParamExists(ParamNo nm) const
{
    try {
        return SqlUtil::scalar(m_db, u"SELECT 1 FROM _Parameter WHERE NM = ?"_s, {number(nm)}).isValid();
    } catch (const SqlUtil::SqlError&) {
        return false;
    }
}

bool Params::SetParam(ParamNo nm, const QString& value) const
{
    try {
        storeParam(nm, value);
        return true;
    } catch (const SqlUtil::SqlError&) {
        return false;
    }
}

void Params::storeParam(ParamNo nm, const QString& value) const
{
    SqlUtil::exec(m_db, u"UPDATE _Parameter SET ParaValue = ? WHERE NM = ?"_s, {value, number(nm)});
}

QString Params::insertMissingSql()
{
    return u"INSERT INTO _Parameter (NM, ParaValue, ParaDesc) SELECT ?, ?, ? "
           u"WHERE NOT EXISTS (SELECT 1 FROM _Parameter WHERE NM = ?)"_s;
}

bool Params::EnsureParam(ParamNo nm, const QString& value, const QString& description) const
{
    try {
        SqlUtil::exec(m_db, insertMissingSql(), {number(nm), value, description, number(nm)});
        return true;
    } catch (const SqlUtil::SqlError&) {
        return false;
    }
}

int Params::GetIntParam(ParamNo nm, int fallback) const
{
    bool ok = false;
    const int value = GetParam(nm).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

const QList<Params::Default>& Params::storeDefaults()
{
    static const QList<Default> rows = {
        {ParamNo::SourceUpdateTime, QString(), u"源宝贝库存更新时间"_s},
        {ParamNo::TargetUpdateTime, QString(), u"目标店铺更新时间"_s},
        {ParamNo::LastAccount, QString(), u"最后选择的店铺帐号"_s},
        {ParamNo::SourceGroups, QString(), u"URL分组"_s},
        // No group checked: the list shows all its groups.
        {ParamNo::TargetGroups, QString(), u"URL分组2"_s},
        {ParamNo::SourceShopAddress, QString(), u"添加淘宝店铺地址-源"_s},
        {ParamNo::SourceShopKeyword, QString(), u"添加淘宝店铺地址-源-关键字"_s},
        {ParamNo::SyncInterval, u"30"_s, u"同步计划间隔(分钟)"_s},
        {ParamNo::SyncDownload, u"1"_s, u"同步计划-下载源宝贝库存"_s},
        {ParamNo::SyncUpload, u"1"_s, u"同步计划-上传库存到目标店铺"_s},
        {ParamNo::HideNonUnique, u"0"_s, u"不显示不是唯一关联值的宝贝"_s},
        {ParamNo::StockMode, u"0"_s, u"库存更新方式"_s},
        {ParamNo::Association, u"0"_s, u"关联值"_s},
    };
    return rows;
}
