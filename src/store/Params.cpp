#include "store/Params.h"

#include "store/SqlUtil.h"

using namespace Qt::StringLiterals;

QString Params::GetParam(int nm) const
{
    try {
        return SqlUtil::scalar(m_db, u"SELECT ParaValue FROM _Parameter WHERE NM = ?"_s, {nm}).toString();
    } catch (const SqlUtil::SqlError&) {
        return QString();
    }
}

bool Params::ParamExists(int nm) const
{
    try {
        return SqlUtil::scalar(m_db, u"SELECT 1 FROM _Parameter WHERE NM = ?"_s, {nm}).isValid();
    } catch (const SqlUtil::SqlError&) {
        return false;
    }
}

bool Params::SetParam(int nm, const QString& value) const
{
    try {
        SqlUtil::exec(m_db, u"UPDATE _Parameter SET ParaValue = ? WHERE NM = ?"_s, {value, nm});
        return true;
    } catch (const SqlUtil::SqlError&) {
        return false;
    }
}

bool Params::EnsureParam(int nm, const QString& value, const QString& description) const
{
    if (ParamExists(nm))
        return true;
    try {
        SqlUtil::exec(m_db, u"INSERT INTO _Parameter (NM, ParaValue, ParaDesc) VALUES (?, ?, ?)"_s,
                      {nm, value, description});
        return true;
    } catch (const SqlUtil::SqlError&) {
        return false;
    }
}

int Params::GetIntParam(int nm, int fallback) const
{
    bool ok = false;
    const int value = GetParam(nm).trimmed().toInt(&ok);
    return ok ? value : fallback;
}
