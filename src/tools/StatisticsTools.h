#pragma once

#include "common/ReportListModel.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The read-only checks of the "简易统计工具" menu. Failures throw SqlUtil::SqlError.

// "源与目标宝贝检查统计工具": SKU rows per main merchant code on both sides, and the rows of one code side by
// side. Its only writes go to its scratch tables Tmp_Source and Tmp_Object.
namespace SourceTargetCheck {

// Summary and detail columns (model columns).
enum SummaryCell { SummaryNumber, SummaryCode, SummarySource, SummaryTarget };
enum DetailCell { DetailNumber, DetailCode, DetailColor, DetailSku, DetailUnpaired };

// Rebuilds the scratch tables and pairs every source code with the account's target count (empty when
// the target lacks the code). Rows numbered from 1, in red where the counts differ as text;
// differencesOnly keeps only those.
QList<ListRow> summary(const QSqlDatabase& db, const QString& account, bool differencesOnly);
// Every source row of the code paired with every target row of the code (of any account); the hidden
// fifth cell is "0" when the paired row has the same code, colour and SKU, else "1" (drawn red).
QList<ListRow> sourceDetail(const QSqlDatabase& db, const QString& code);
// The account's target rows of the code.
QList<ListRow> targetDetail(const QSqlDatabase& db, const QString& code, const QString& account);
// The item pages of the source-list entries with these codes, in store order.
QStringList itemPages(const QSqlDatabase& db, const QStringList& codes, const QString& itemUrl);

} // namespace SourceTargetCheck

// "关联值自动检查工具": the key values of the committed association value that more than one row shares,
// grouped by main merchant code (or by article number for the options built on it).
namespace UniquenessCheck {

enum Cell { Number, GroupCode, KeyValue, Rows };

// Options 6 to 8 group by article number ("货号").
bool groupsByArticle(int association);
QString groupCaption(int association);
QString copyCaption(int association);

// The groups of TB_Source (account empty) or of the account's TB_Object rows, numbered from 1.
QList<ListRow> sourceGroups(const QSqlDatabase& db, int association);
QList<ListRow> targetGroups(const QSqlDatabase& db, int association, const QString& account);

} // namespace UniquenessCheck
