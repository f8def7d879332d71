#pragma once

#include <QFlags>
#include <QObject>

// Tells the list fills when the store is about to be written and when the writing is done, and which rows
// the writing changes, so that no fill keeps a read cursor open while rows it reads change under it, and no
// fill starts over for rows it does not show. A writer holds a Scope for the duration of its writes; scopes
// nest, and the tables of inner scopes join the outer one's.
class StoreWrites : public QObject
{
    Q_OBJECT

public:
    // The rows a write changes and a fill reads, by what the lists show.
    enum Table : unsigned {
        SourceRows = 0x01, // TB_Source
        TargetRows = 0x02, // TB_Object
        CustomLists = 0x04, // TB_Source_Price, TB_Source_Stock
        Inventory = 0x08, // TB_Object_Inventory
        ItemLists = 0x10, // TB_URL and its groups
        // What no list shows: settings, the send journal, a download's staged rows
        Other = 0x20,
    };
    Q_DECLARE_FLAGS(Tables, Table)
    Q_FLAG(Tables)
    static constexpr Tables everything() { return Tables(0x3f); }

    using QObject::QObject;

    class Scope
    {
    public:
        explicit Scope(StoreWrites& writes, Tables tables = everything())
            : m_writes(writes)
        {
            const Tables added = tables & ~m_writes.m_tables;
            ++m_writes.m_depth;
            m_writes.m_tables |= tables;
            if (added)
                emit m_writes.writeStarting(added);
        }
        ~Scope()
        {
            if (--m_writes.m_depth == 0)
                emit m_writes.writeFinished(std::exchange(m_writes.m_tables, Tables()));
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        StoreWrites& m_writes;
    };

    // Some of these tables are being written.
    bool isWriting(Tables tables = everything()) const { return m_depth > 0 && (m_tables & tables); }

signals:
    void writeStarting(StoreWrites::Tables tables);
    void writeFinished(StoreWrites::Tables tables);

private:
    int m_depth = 0;
    Tables m_tables; // announced by the scopes held now
};

Q_DECLARE_OPERATORS_FOR_FLAGS(StoreWrites::Tables)
