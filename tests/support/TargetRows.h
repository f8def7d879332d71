#pragma once

#include "common/ReportListModel.h"

#include <QSqlDatabase>
#include <QString>

// A target row as the store and the target list hold it, for the tests of the jobs over the list.
struct TargetRowSpec
{
    QString account;
    qint64 numIid = 0;
    QString skuId; // empty: the item itself
    int quantity = 0;
    int sourceQuantity = 0;
    QString properties;
    QString price = QStringLiteral("59");
    QString sourcePrice = QStringLiteral("59");
    bool checked = true;
    QString title = QStringLiteral("T");
};

// Inserts the TB_Object row (bCheck 1, off sale) and appends its list row; returns the list row's position.
int addTargetRow(const QSqlDatabase& db, ReportListModel& list, const TargetRowSpec& row);
