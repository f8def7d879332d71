#pragma once

#include "store/ParamNo.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The numbered settings: one row of _Parameter per number (NM).
class Params
{
public:
    explicit Params(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    // ParaValue of the row with that number; empty when there is none.
    QString GetParam(ParamNo nm) const;
    bool ParamExists(ParamNo nm) const;
    // Updates the row in place, never inserts: with no such row nothing is stored. Returns false only
    // when the statement itself failed.
    bool SetParam(ParamNo nm, const QString& value) const;
    // The same for a setting whose loss the user must hear of: throws SqlUtil::SqlError when the statement
    // fails.
    void storeParam(ParamNo nm, const QString& value) const;
    // Inserts the row when it is missing (the rows a command creates on first use), in one statement.
    bool EnsureParam(ParamNo nm, const QString& value, const QString& description) const;
    // That statement; its values: NM, value, description, NM again.
    static QString insertMissingSql();
    // A setting read as a whole number; a missing, empty or damaged value gives fallback.
    int GetIntParam(ParamNo nm, int fallback = 0) const;

    // A row every store holds, with the value and description it starts with.
    struct Default
    {
        ParamNo nm;
        QString value;
        QString description;
    };
    // The rows every store must hold (no command creates them), in store order.
    static const QList<Default>& storeDefaults();

private:
    QSqlDatabase m_db;
};
