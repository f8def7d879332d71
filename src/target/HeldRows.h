#pragma once

#include "common/ReportListModel.h"
#include "store/SendJournal.h"

#include <QList>
#include <QString>

// Target rows the stock upload holds back, and the notes the target list shows on them: in incremental mode a
// row whose last increment is in doubt (sent with no answer, or unknown after the shop was read), until it is
// downloaded anew or the user resolves the doubt in 上传记录; and every row after the first of a target SKU
// listed more than once (paired with several source rows: an association value that is not unique), since one
// SKU takes one update a run. The list rows of one target SKU share its store row's key.
namespace HeldRows {

QString doubtNote(const SendJournal::Entry& entry);
QString duplicateNote();
// A row the sync plan's upload would have emptied when the upload guard held it.
QString guardNote();

// Notes the held rows of a loaded list, in display order; doubts: the journal's increments in doubt (none in
// full mode), whose row keys name the rows they hold.
void mark(QList<ListRow>& rows, const QList<SendJournal::Entry>& doubts);

} // namespace HeldRows
