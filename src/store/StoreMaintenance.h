#pragma once

#include <QSqlDatabase>

class Prompt;

// "对本机数据库进行优化...": recreates missing lookup indexes without a restart.
namespace StoreMaintenance {
void optimise(const QSqlDatabase& db, Prompt& prompt);
}
