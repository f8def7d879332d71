#pragma once

#include <QSqlDatabase>
#include <QString>

// The totals of the downloaded source rows shown under the source list.
namespace SourceTotals {
// " 共 n 项,其中有商家编码 m 项,无商家编码 n-m 项"
QString text(const QSqlDatabase& db);
}
