#pragma once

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
    QString GetParam(int nm) const;
    bool ParamExists(int nm) const;
    // Updates the row in place, never inserts: with no such row nothing is stored. Returns false only
    // when the statement itself failed.
    bool SetParam(int nm, const QString& value) const;
    // Inserts the row when it is missing (the rows a Part creates on first use).
    bool EnsureParam(int nm, const QString& value, const QString& description) const;
    // A setting read as a whole number; a missing, empty or damaged value gives fallback.
    int GetIntParam(int nm, int fallback = 0) const;

private:
    QSqlDatabase m_db;
};
