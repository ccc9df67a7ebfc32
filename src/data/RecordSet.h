#pragma once
#include <QBitArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// The rows of one query held in memory, the way every list of the program edits
// its table: inserts, edits and deletions stay pending until commit() writes them
// all in one transaction, or discard() drops them all. Filter and sort work on the
// client and never lose a pending change; calculated and looked-up fields are shown
// but never written.
//
// Values come back as the database stores them: dates are ISO text ("yyyy-MM-dd",
// "yyyy-MM-dd HH:mm:ss"), booleans 0/1. setValue() turns a QDate, QDateTime or bool
// into that form, so nothing else reaches the table.
//
// Only the fields that are columns of the table set with setTable() are written
// (where the driver tells each field's table, a joined table's column of the same
// name is not). A new row is inserted with the columns it was given, so the table's
// defaults fill the rest, and is read back inside the same transaction.
//
// Field names are matched without case. Named parameters are written ":Nome" in the
// SQL; the names given to open() may carry ":" or "@" or nothing.
class RecordSet : public QObject
{
    Q_OBJECT

public:
    enum class RowState { Unchanged, Modified, Inserted, Deleted };
    enum LocateOption { CaseInsensitive = 0x1, Partial = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    enum class Pending { Refuse, Discard };
    using Bookmark = quint64;  // 0 = no row

    // A read-only view of one row, given to filters, sort keys and calculated fields.
    class Row
    {
    public:
        Row() = default;
        bool isValid() const { return m_rs && m_index >= 0; }
        QVariant value(int field) const;
        QVariant value(const QString &field) const;
        QVariant originalValue(const QString &field) const;
        QDate date(const QString &field) const;
        RowState state() const;
        Bookmark bookmark() const;

    private:
        friend class RecordSet;
        Row(const RecordSet *rs, int index) : m_rs(rs), m_index(index) {}
        const RecordSet *m_rs = nullptr;
        int m_index = -1;
    };

    using Predicate = std::function<bool(const Row &)>;
    using Calculator = std::function<QVariant(const Row &)>;

    struct SortKey
    {
        QString field;
        bool descending = false;
    };

    // What a commit hook is told. While it runs the new rows already carry their
    // final keys and the writes are done but not yet committed.
    struct CommitInfo
    {
        QSqlDatabase db;
        QHash<qint64, qint64> newKeys;  // temporary key -> key given by the database
        QVariantList insertedKeys, updatedKeys, deletedKeys;
    };
    // Runs inside the commit's transaction; answering false (with a reason) undoes
    // the whole commit. It must not edit the record set.
    using CommitHook = std::function<bool(const CommitInfo &info, QString *errore)>;

    explicit RecordSet(QObject *parent = nullptr);
    ~RecordSet() override;

    // --- Loading ---------------------------------------------------------------
    // The table edits are written to and its key column. Without a key the table's
    // single-column primary key is used. Without a table the record set is read-only.
    // Meant to be called before open().
    void setTable(const QString &table, const QString &keyField = {});
    QString table() const { return m_table; }
    QString keyField() const;

    // Replaces whatever was loaded, pending changes included; a failed open keeps it.
    [[nodiscard]] bool open(const QSqlDatabase &db, const QString &sql, const QVariantList &positional = {});
    [[nodiscard]] bool open(const QSqlDatabase &db, const QString &sql, const QVariantMap &named);
    // Loads again with the same parameters. Pending changes are dropped only when
    // asked with Pending::Discard; otherwise a record set with pending changes is
    // left as it is and false is answered.
    [[nodiscard]] bool requery(Pending pending = Pending::Refuse);
    bool isOpen() const { return m_open; }
    void close();
    bool isReadOnly() const;

    // --- Fields ----------------------------------------------------------------
    int fieldCount() const;
    QString fieldName(int field) const;
    int fieldIndex(const QString &name) const;  // -1 when unknown
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    bool isCalculated(int field) const;
    bool isWritable(int field) const;  // a column of the table (calculated fields never are)

    bool addCalculatedField(const QString &name, Calculator calculator);
    // The first column (or resultField) of sql, run with the row's keyField as its one
    // parameter; remembered per key until clearLookupCache() or requery().
    bool addLookupField(const QString &name, const QString &keyField, const QSqlDatabase &db,
                        const QString &sql, const QString &resultField = {});
    void clearLookupCache();

    // Value a new row starts with (besides the table's own defaults).
    void setDefaultValue(const QString &field, const QVariant &value);

    // --- Navigation --------------------------------------------------------------
    int count() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int position() const { return m_pos; }
    bool bof() const { return m_view.isEmpty() || m_pos < 0; }
    bool eof() const { return m_view.isEmpty() || m_pos >= count(); }
    bool hasCurrent() const { return !bof() && !eof(); }   // a row is under the cursor
    bool first();
    bool last();
    bool next();
    bool previous();
    bool moveTo(int position);

    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);  // false when the row is hidden, deleted or gone

    // Searches the visible rows from the first; on failure the position stays.
    int find(const QStringList &fields, const QVariantList &values, LocateOptions options = {}) const;
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});

    // --- Reading -------------------------------------------------------------------
    Row current() const;
    Row rowAt(int position) const;
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QVariant valueAt(int position, int field) const;
    QVariant originalValue(const QString &field) const;
    QDate valueDate(const QString &field) const;
    QDateTime valueDateTime(const QString &field) const;
    bool valueBool(const QString &field) const;
    RowState rowState() const;
    RowState rowState(int position) const;

    // --- Editing (all pending) ---------------------------------------------------------
    bool append();  // a new row at the end, made current
    bool insert();  // a new row before the current one, made current
    bool setValue(const QString &field, const QVariant &value);
    bool setValueAt(int position, int field, const QVariant &value);
    bool setDate(const QString &field, const QDate &date);  // invalid date = NULL
    bool setDateTime(const QString &field, const QDateTime &dateTime);
    bool setBool(const QString &field, bool value);
    bool deleteCurrent();
    bool isModified() const;

    // The current row as it is now, so that an edit form's "Annulla" can put back that
    // row alone, leaving the list's other pending changes as they are.
    struct RowSnapshot
    {
        Bookmark bookmark = 0;
        QVariantList values;
        QBitArray assigned;
        RowState state = RowState::Unchanged;
    };
    RowSnapshot rowSnapshot() const;
    bool restoreRow(const RowSnapshot &snapshot);  // the row becomes current again

    // --- Filter and sort ---------------------------------------------------------------
    // Both keep the current row when it stays visible, else go to the first row.
    // Deleted rows are never shown. A row changed or added after the filter was set
    // stays visible until the filter or sort is applied again (refresh()).
    void setFilter(Predicate predicate);
    void setFilter(const QString &field, const QVariant &value);
    void clearFilter();
    bool isFiltered() const { return bool(m_filter); }
    bool setSort(const QList<SortKey> &keys);
    bool setSort(const QString &ordine);  // "DataVisita DESC, Cognome"
    void clearSort();
    void refresh();

    // --- Copies ---------------------------------------------------------------------------
    // A read-only copy of the visible rows in their order, pending edits included; it
    // has the calculated and looked-up fields and moves independently of this one.
    std::unique_ptr<RecordSet> clone(QObject *parent = nullptr) const;

    // --- Writing ----------------------------------------------------------------------------
    // Writes every pending change in one transaction: deletions, then changed rows (only
    // the changed columns), then new rows, whose database keys replace the temporary
    // negative ones. A changed row is written only where it still holds, in the columns
    // it changes, the values that were read; a deleted row only where every column still
    // does. Otherwise another workstation changed or deleted it since: the commit is a
    // conflict. On failure nothing is written, the pending changes stay as they were,
    // lastError() says why and lastCommitError() what kind of failure it was, so a
    // second commit can follow.
    [[nodiscard]] bool commit(const CommitHook &hook = {});
    // Writes several record sets of one connection in one transaction, in the order
    // given; the hook sees the first one's CommitInfo. All or nothing: on failure
    // every record set keeps its pending changes and errore tells why; each set's
    // lastCommitError() tells how the commit ended.
    [[nodiscard]] static bool commitAll(const QList<RecordSet *> &sets, const CommitHook &hook = {}, QString *errore = nullptr);
    enum class CommitError {
        None,      // written (or nothing to write)
        Failed,    // refused by the database, the hook, or a record set that cannot write
        Conflict,  // a row was changed or deleted by another workstation after it was read
    };
    // How the last commit this record set took part in ended.
    CommitError lastCommitError() const { return m_lastCommitError; }
    // Rows of this record set that belong to a new row of master: before writing, a
    // temporary key of master found in field becomes the key the database gave it.
    void setMasterLink(RecordSet *master, const QString &field);
    void discard();
    QHash<qint64, qint64> newKeys() const { return m_newKeys; }  // of the last commit
    QString lastError() const { return m_lastError; }

    // The text a user is shown for a database error.
    static QString errorText(const QSqlError &error);

    // The storage form of a value: dates and times as ISO text, booleans 0/1.
    static QVariant storageValue(const QVariant &value);
    static QDate toDate(const QVariant &stored);

signals:
    void modificato();  // whenever the pending changes change
    void currentRowChanged(int position);
    void viewAboutToChange();
    void viewChanged();
    void rowAboutToBeInserted(int position);
    void rowInserted(int position);
    void rowAboutToBeRemoved(int position);
    void rowRemoved(int position);
    void rowChanged(int position);  // some value of the row shown there changed
    void rowsChanged();             // values of any row may have changed

private:
    struct RowData
    {
        QVariantList values;
        QVariantList original;
        QBitArray assigned;  // columns a new row was given explicitly (written even if NULL)
        RowState state = RowState::Unchanged;
        Bookmark id = 0;
    };
    struct ExtraField
    {
        QString name;
        Calculator calculator;
    };
    // How the stored fields map onto the table written to.
    struct TableInfo
    {
        QStringList columns;    // per stored field, the table's column (empty = not written)
        QVariantList defaults;  // per stored field, the table's literal default
        QString table;          // as the database spells it
        QString keyColumn;      // as the table spells it
        int key = -1;           // key field among the stored fields
        bool autoKey = false;   // the database numbers new rows
    };
    struct LoadState;

    bool openWith(const QSqlDatabase &db, const QString &sql, const QVariantList &positional, const QVariantMap &named);
    bool load(QSqlDatabase db);
    bool readTable(QSqlDatabase db, LoadState &state);
    QSqlDatabase database() const;
    int storedCount() const { return int(m_fields.size()); }
    QVariant rowValue(int index, int field) const;
    bool fail(const QString &text);
    bool canEdit();
    bool newRow(bool before);
    void rebuildView(Bookmark keep, bool notify);
    bool viewLocked() const;
    void shiftRows(int from, int delta);
    void setPosition(int pos);
    bool writePending(CommitInfo &info);
    bool writeRow(QSqlDatabase &db, RowData &row, CommitInfo &info);
    bool conflict(QSqlDatabase &db, const QVariant &key, bool deleting);
    void acceptCommit();
    void reindexFields();

    QString m_connection;
    QString m_sql;
    QVariantList m_positional;
    QVariantMap m_named;
    QString m_table;
    QString m_keyRequested;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_committing = false;
    RecordSet *m_master = nullptr;
    QString m_masterField;

    QStringList m_fields;           // stored fields, as the query names them
    QStringList m_sources;          // the table of each stored field, when the driver tells it
    TableInfo m_info;
    QList<ExtraField> m_extra;
    QHash<QString, int> m_index;    // folded name -> field
    QHash<QString, QVariant> m_defaults;

    std::vector<RowData> m_rows;    // every row, deleted ones included
    QVector<int> m_view;            // visible rows in order, as indices into m_rows
    int m_pos = -1;
    Predicate m_filter;
    QList<SortKey> m_sort;
    Bookmark m_nextId = 1;
    qint64 m_nextTempKey = -1;
    QHash<qint64, qint64> m_newKeys;
    QList<std::shared_ptr<QHash<QString, QVariant>>> m_caches;
    mutable QString m_lastError;
    CommitError m_lastCommitError = CommitError::None;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RecordSet::LocateOptions)
