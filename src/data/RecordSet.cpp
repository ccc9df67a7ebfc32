/*
 * Loads a query's result into memory as RowData (values, the values as read, a state and an id),
 * and shows it through m_view, a filtered and sorted list of indexes into m_rows, with a current
 * position. Calculated and lookup fields follow the stored ones. Edits mark rows Inserted,
 * Modified or Deleted. commitAll writes several sets in one transaction, matching each changed row
 * on its key and on the values it had when read, then accepts or restores the rows. Signals tell
 * attached views what changed.
 */
#include "data/RecordSet.h"

#include "data/SqlTransaction.h"

#include "data/Connessione.h"
#include "data/ConnessioneServer.h"
#include "core/UCommon.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>

namespace {

// An invalid QVariant and a typed NULL both count as NULL.
bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Bool and strings are not numbers here, so they compare as text in matches.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant &v) { return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float; }

// Two integers compare as 64-bit values so large keys keep full precision; any float or double
// makes both sides doubles. Example: 3 against 2.5 compares 3.0 with 2.5 and gives 1.
int compareNumbers(const QVariant &a, const QVariant &b)
{
    if (isIntegral(a) && isIntegral(b)) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// One comparison for locate, the field=value filter and change detection: NULL
// matches only NULL, numbers compare as numbers, anything else as text (so the
// text "5" finds the number 5, as a typed search would).
bool matches(const QVariant &value, const QVariant &wanted, RecordSet::LocateOptions options = {})
{
    // The wanted value is converted as it would be stored, so a QDate is matched against the
    // stored ISO text and true against 1.
    const QVariant w = RecordSet::storageValue(wanted);
    if (isNullValue(w) || isNullValue(value))
        return isNullValue(w) && isNullValue(value);
    if (isNumber(value) && isNumber(w))
        return compareNumbers(value, w) == 0;
    const Qt::CaseSensitivity cs = options.testFlag(RecordSet::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString testo = value.toString();
    const QString cercato = w.toString();
    // Partial is a prefix match: "Ros" finds "Rossi", and with CaseInsensitive also "ROSSI".
    return options.testFlag(RecordSet::Partial) ? testo.startsWith(cercato, cs) : testo.compare(cercato, cs) == 0;
}

// Sort key of one value: NULL first, then numbers, then text folded for case and accents.
QVariant sortKey(const QVariant &v)
{
    // Text keys are folded once here, so the sort does not fold on every comparison.
    if (isNullValue(v))
        return {};
    if (isNumber(v))
        return v;
    return Connessione::Piega(v.toString());
}

int compareSortKeys(const QVariant &a, const QVariant &b)
{
    // NULL sorts before everything; numbers come before text. Two texts compare by code unit on
    // their folded form.
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool anum = isNumber(a), bnum = isNumber(b);
    if (anum && bnum)
        return compareNumbers(a, b);
    if (anum != bnum)
        return anum ? -1 : 1;
    return a.toString().compare(b.toString());
}

// Field names are looked up case-insensitively through this fold.
QString folded(const QString &name) { return name.toCaseFolded(); }

QString parameterName(const QString &name)
{
    // ":id", "@id" and "id" all become ":id", the form bindValue expects.
    QString n = name;
    if (n.startsWith(QLatin1Char(':')) || n.startsWith(QLatin1Char('@')))
        n.remove(0, 1);
    return QLatin1Char(':') + n;
}

const QString erroreSalvataggio = QStringLiteral("Errore durante il salvataggio dei dati.\n");

} // namespace

// Built aside during a load, so a failed load leaves the current rows, fields and table
// information untouched.
struct RecordSet::LoadState
{
    QStringList fields;
    QStringList sources;  // the table each field comes from, as the driver tells it
    TableInfo info;
    std::vector<RowData> rows;
};

// --- Row ---------------------------------------------------------------------------

QVariant RecordSet::Row::value(int field) const { return isValid() ? m_rs->rowValue(m_index, field) : QVariant(); }

QVariant RecordSet::Row::value(const QString &field) const
{
    if (!isValid())
        return {};
    // An unknown name is warned about; rowValue answers an invalid value for index -1.
    const int f = m_rs->fieldIndex(field);
    if (f < 0)
        qWarning("RecordSet: campo sconosciuto \"%s\"", qPrintable(field));
    return m_rs->rowValue(m_index, f);
}

QVariant RecordSet::Row::originalValue(const QString &field) const
{
    const int f = isValid() ? m_rs->fieldIndex(field) : -1;
    // Only stored fields have an original; for an inserted row every original is NULL.
    if (f < 0 || f >= m_rs->storedCount())
        return {};
    return m_rs->m_rows[size_t(m_index)].original.at(f);
}

QDate RecordSet::Row::date(const QString &field) const { return RecordSet::toDate(value(field)); }

RecordSet::RowState RecordSet::Row::state() const
{
    return isValid() ? m_rs->m_rows[size_t(m_index)].state : RowState::Unchanged;
}

// 0 stands for no row, and gotoBookmark never matches it.
RecordSet::Bookmark RecordSet::Row::bookmark() const { return isValid() ? m_rs->m_rows[size_t(m_index)].id : 0; }

// --- Loading -------------------------------------------------------------------------

RecordSet::RecordSet(QObject *parent) : QObject(parent) {}

RecordSet::~RecordSet() = default;

// While open, the key and writable columns are worked out again against the current fields. A
// failed readTable keeps the previous information and leaves the reason in the last error. An
// empty table clears that information, and the set becomes read-only.
void RecordSet::setTable(const QString &table, const QString &keyField)
{
    m_table = table;
    m_keyRequested = keyField;
    if (!m_open)
        return;
    LoadState s;
    s.fields = m_fields;
    s.sources = m_sources;
    if (m_table.isEmpty() || readTable(database(), s))
        m_info = s.info;
}

// When the key column is not among the result fields, the table's column name is answered instead.
QString RecordSet::keyField() const { return m_info.key >= 0 ? m_fields.at(m_info.key) : m_info.keyColumn; }

bool RecordSet::open(const QSqlDatabase &db, const QString &sql, const QVariantList &positional)
{
    return openWith(db, sql, positional, {});
}

bool RecordSet::open(const QSqlDatabase &db, const QString &sql, const QVariantMap &named)
{
    QVariantMap nomi;
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        nomi.insert(parameterName(it.key()), it.value());
    return openWith(db, sql, {}, nomi);
}

bool RecordSet::openWith(const QSqlDatabase &db, const QString &sql, const QVariantList &positional,
                         const QVariantMap &named)
{
    // A failed open leaves what was loaded before, query included.
    const QString connessione = m_connection, testo = m_sql;
    const QVariantList posizionali = m_positional;
    const QVariantMap nomi = m_named;
    m_connection = db.connectionName();
    m_sql = sql;
    m_positional = positional;
    m_named = named;
    if (load(db))
        return true;
    m_connection = connessione;
    m_sql = testo;
    m_positional = posizionali;
    m_named = nomi;
    return false;
}

// With Pending other than Refuse, unsaved edits are dropped by the reload, and load then emits
// modificato. Lookup caches are emptied so that looked-up values are read again too.
bool RecordSet::requery(Pending pending)
{
    if (m_sql.isEmpty())
        return fail(QStringLiteral("Non c'è nessuna interrogazione da ripetere."));
    if (m_committing)
        return fail(QStringLiteral("Salvataggio in corso."));
    if (isModified() && pending == Pending::Refuse)
        return fail(QStringLiteral("Ci sono modifiche non salvate: salvarle o annullarle prima di aggiornare i dati."));
    for (const auto &cache : std::as_const(m_caches))
        cache->clear();
    return load(database());
}

bool RecordSet::load(QSqlDatabase db)
{
    if (m_committing)
        return fail(QStringLiteral("Salvataggio in corso."));
    // A server link that went (a restart) is opened again for the read.
    if (QString errore; !Connessione::Ripristina(db, &errore))
        return fail(errore);
    if (!db.isValid() || !db.isOpen())
        return fail(QStringLiteral("La connessione all'archivio non è aperta."));
    LoadState s;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A read that met the lost link runs once more on a new one.
        for (int tentativo = 0;; ++tentativo) {
            if (q.prepare(m_sql)) {
                for (const QVariant &v : std::as_const(m_positional))
                    q.addBindValue(v);
                for (auto it = m_named.cbegin(); it != m_named.cend(); ++it)
                    q.bindValue(it.key(), it.value());
                if (q.exec())
                    break;
            }
            if (tentativo > 0 || !Connessione::ConnessionePersa(db))
                return fail(errorText(q.lastError()));
            if (QString errore; !Connessione::Ripristina(db, &errore))
                return fail(errore);
        }
        // The record after exec gives each field's name and, where the driver knows it, its table,
        // which readTable uses to choose writable columns.
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i) {
            s.fields << record.fieldName(i);
            s.sources << record.field(i).tableName();
        }
        while (q.next()) {
            RowData r;
            r.values.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                r.values << q.value(i);
            // The values as read are kept for the checks commit makes against other workstations'
            // changes.
            r.original = r.values;
            // m_nextId keeps growing across loads, so a bookmark taken before a reload matches no
            // new row and the view starts at the first row.
            r.id = m_nextId++;
            s.rows.push_back(std::move(r));
        }
        // An error met while fetching rows shows only here, after next has returned false.
        if (q.lastError().isValid())
            return fail(errorText(q.lastError()));
    }
    if (!m_table.isEmpty() && !readTable(db, s))
        return false;

    // Taken before the rows are replaced: pending edits lost by the reload are announced through
    // modificato.
    const bool hadPending = isModified();
    emit viewAboutToChange();
    m_fields = s.fields;
    m_sources = s.sources;
    m_info = s.info;
    m_rows = std::move(s.rows);
    m_open = true;
    reindexFields();
    rebuildView(0, false);
    emit viewChanged();
    emit currentRowChanged(m_pos);
    if (hadPending)
        emit modificato();
    return true;
}

bool RecordSet::readTable(QSqlDatabase db, LoadState &s)
{
    QString errore;
    // An empty column list is how ColonneTabella signals failure; its reason is in errore.
    const QList<Connessione::Colonna> colonne = Connessione::ColonneTabella(db, m_table, &errore, &s.info.table);
    if (colonne.isEmpty())
        return fail(QStringLiteral("Impossibile leggere la struttura della tabella \"%1\": %2").arg(m_table, errore));
    auto trova = [&](const QString &nome) -> const Connessione::Colonna * {
        for (const auto &c : colonne)
            if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    // A field is written back only when it is a column of this table: where the driver
    // tells each field's table, a joined table's column of the same name is not.
    const QString tabella = m_table.mid(m_table.indexOf(QLatin1Char('.')) + 1);
    // When the driver names no field's table, any field with a column's name is taken as that
    // column.
    const bool origineNota = std::any_of(s.sources.cbegin(), s.sources.cend(), [](const QString &t) { return !t.isEmpty(); });
    s.info.columns.clear();
    s.info.defaults.clear();
    for (int i = 0; i < s.fields.size(); ++i) {
        const Connessione::Colonna *c = trova(s.fields.at(i));
        if (c && origineNota && s.sources.value(i).compare(tabella, Qt::CaseInsensitive) != 0)
            c = nullptr;
        // A second field mapping to the same column is left read-only, so one column is never
        // written twice.
        if (c && s.info.columns.contains(c->nome))
            c = nullptr;
        s.info.columns << (c ? c->nome : QString());
        s.info.defaults << (c ? c->predefinito : QVariant());
    }
    int chiavi = 0;
    for (const auto &c : colonne)
        chiavi += c.chiave > 0 ? 1 : 0;
    const Connessione::Colonna *chiave = nullptr;
    if (!m_keyRequested.isEmpty()) {
        chiave = trova(m_keyRequested);
        if (!chiave)
            return fail(QStringLiteral("La tabella \"%1\" non ha la colonna \"%2\"").arg(m_table, m_keyRequested));
    } else if (chiavi == 1) {
        for (const auto &c : colonne)
            if (c.chiave > 0)
                chiave = &c;
    }
    s.info.keyColumn = chiave ? chiave->nome : QString();
    // Only an INTEGER PRIMARY KEY is numbered by the database itself.
    s.info.autoKey = chiave && chiave->chiave > 0 && chiavi == 1
                && chiave->tipo.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    // -1 when the key column is not among the result fields; changes to existing rows then fail at
    // commit.
    s.info.key = chiave ? int(s.info.columns.indexOf(chiave->nome)) : -1;
    return true;
}

QSqlDatabase RecordSet::database() const
{
    // false keeps QSqlDatabase::database from opening a closed connection; load and commit check
    // isOpen themselves.
    return m_connection.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_connection, false);
}

void RecordSet::close()
{
    // Fields and table information survive a close; only rows, view and position go.
    const bool hadPending = isModified();
    emit viewAboutToChange();
    m_rows.clear();
    m_view.clear();
    m_pos = -1;
    m_open = false;
    emit viewChanged();
    emit currentRowChanged(m_pos);
    if (hadPending)
        emit modificato();
}

bool RecordSet::isReadOnly() const { return m_readOnly || m_table.isEmpty(); }

bool RecordSet::fail(const QString &text)
{
    // Always returns false, so callers can write "return fail(...)".
    m_lastError = text;
    qWarning("RecordSet: %s", qPrintable(text));
    return false;
}

// --- Fields --------------------------------------------------------------------------------

int RecordSet::fieldCount() const { return storedCount() + int(m_extra.size()); }

QString RecordSet::fieldName(int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    // Stored fields come first, then calculated ones in the order they were added.
    return field < storedCount() ? m_fields.at(field) : m_extra.at(field - storedCount()).name;
}

int RecordSet::fieldIndex(const QString &name) const { return m_index.value(folded(name), -1); }

bool RecordSet::isCalculated(int field) const { return field >= storedCount() && field < fieldCount(); }

bool RecordSet::isWritable(int field) const
{
    // A field is writable only when mapped to a table column and not the database-numbered key.
    return !isReadOnly() && field >= 0 && field < storedCount() && !m_info.columns.value(field).isEmpty()
           && !(field == m_info.key && m_info.autoKey);
}

void RecordSet::reindexFields()
{
    m_index.clear();
    for (int i = 0; i < fieldCount(); ++i) {
        const QString n = folded(fieldName(i));
        // With a repeated name the first field keeps it; the later one can be reached only by
        // index.
        if (m_index.contains(n))
            qWarning("RecordSet: il campo \"%s\" compare due volte", qPrintable(fieldName(i)));
        else
            m_index.insert(n, i);
    }
}

bool RecordSet::addCalculatedField(const QString &name, Calculator calculator)
{
    if (hasField(name))
        return fail(QStringLiteral("Il campo \"%1\" esiste già").arg(name));
    // Works before and after open; views are told only when rows are shown.
    if (m_open)
        emit viewAboutToChange();
    m_extra.append({name, std::move(calculator)});
    reindexFields();
    if (m_open)
        emit viewChanged();
    return true;
}

bool RecordSet::addLookupField(const QString &name, const QString &keyField, const QSqlDatabase &db,
                               const QString &sql, const QString &resultField)
{
    // The cache is shared by pointer, so clones share it, and requery and clearLookupCache can
    // empty it.
    auto cache = std::make_shared<QHash<QString, QVariant>>();
    const QString connessione = db.connectionName();
    Calculator cerca = [cache, connessione, keyField, sql, resultField](const Row &row) -> QVariant {
        const QVariant chiave = row.value(keyField);
        if (isNullValue(chiave))
            return {};
        // Keys are cached by their text, so the integer 5 and the text "5" share one entry.
        const QString k = chiave.toString();
        const auto trovato = cache->constFind(k);
        if (trovato != cache->cend())
            return *trovato;
        // The connection is found by name at each uncached read, so the lambda holds no
        // QSqlDatabase.
        QSqlQuery q(QSqlDatabase::database(connessione, false));
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(chiave);
        if (!q.exec()) {
            // Shown as an empty cell; not cached so that the next read tries again.
            qWarning("RecordSet: ricerca di \"%s\" fallita: %s", qPrintable(keyField),
                     qPrintable(q.lastError().text()));
            return {};
        }
        QVariant v;
        // No matching row caches an invalid value, so a missing key is not read again. An empty
        // resultField takes the query's first column.
        if (q.next())
            v = resultField.isEmpty() ? q.value(0) : q.value(resultField);
        cache->insert(k, v);
        return v;
    };
    if (!addCalculatedField(name, std::move(cerca)))
        return false;
    m_caches.append(cache);
    return true;
}

void RecordSet::clearLookupCache()
{
    for (const auto &cache : std::as_const(m_caches))
        cache->clear();
    emit rowsChanged();
}

// Applied to each new row by newRow; a name that is not a stored field is warned about only then.
void RecordSet::setDefaultValue(const QString &field, const QVariant &value) { m_defaults.insert(folded(field), value); }

QVariant RecordSet::rowValue(int index, int field) const
{
    // index is into m_rows, not a view position. A calculator runs at every read; only lookups
    // cache.
    if (index < 0 || field < 0 || field >= fieldCount())
        return {};
    if (field < storedCount())
        return m_rows[size_t(index)].values.at(field);
    return m_extra.at(field - storedCount()).calculator(Row(this, index));
}

// --- Navigation ---------------------------------------------------------------------------

void RecordSet::setPosition(int pos)
{
    // currentRowChanged is emitted only for a real move.
    if (pos == m_pos)
        return;
    m_pos = pos;
    emit currentRowChanged(m_pos);
}

bool RecordSet::first()
{
    setPosition(isEmpty() ? -1 : 0);
    return !isEmpty();
}

bool RecordSet::last()
{
    setPosition(isEmpty() ? -1 : count() - 1);
    return !isEmpty();
}

bool RecordSet::next()
{
    // next moves one step and answers whether the new position is still before the end; at the end
    // it does nothing.
    if (eof())
        return false;
    setPosition(m_pos + 1);
    return !eof();
}

bool RecordSet::previous()
{
    if (bof())
        return false;
    setPosition(m_pos - 1);
    return !bof();
}

bool RecordSet::moveTo(int position)
{
    if (position < 0 || position >= count())
        return false;
    setPosition(position);
    return true;
}

RecordSet::Bookmark RecordSet::bookmark() const { return !hasCurrent() ? 0 : m_rows[size_t(m_view[m_pos])].id; }

bool RecordSet::gotoBookmark(Bookmark bookmark)
{
    // A linear scan over visible rows; a row filtered out or deleted cannot be reached.
    for (int p = 0; p < count(); ++p)
        if (bookmark != 0 && m_rows[size_t(m_view[p])].id == bookmark)
            return moveTo(p);
    return false;
}

int RecordSet::find(const QStringList &fields, const QVariantList &values, LocateOptions options) const
{
    // Every field must match its value in the same position, and the first matching view position
    // is answered. Example: {"Cognome","Nome"} with {"Rossi","Anna"} needs both.
    if (fields.isEmpty() || fields.size() != values.size()) {
        m_lastError = QStringLiteral("Ricerca con campi e valori in numero diverso");
        return -1;
    }
    QVector<int> indici;
    for (const QString &f : fields) {
        indici << fieldIndex(f);
        if (indici.last() < 0) {
            m_lastError = QStringLiteral("Campo sconosciuto: \"%1\"").arg(f);
            return -1;
        }
    }
    for (int p = 0; p < count(); ++p) {
        bool tutti = true;
        for (int k = 0; k < indici.size() && tutti; ++k)
            tutti = matches(rowValue(m_view[p], indici[k]), values[k], options);
        if (tutti)
            return p;
    }
    return -1;
}

bool RecordSet::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    const int p = find(fields, values, options);
    return p >= 0 && moveTo(p);
}

bool RecordSet::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    return locate(QStringList{field}, QVariantList{value}, options);
}

// --- Reading ----------------------------------------------------------------------------------

RecordSet::Row RecordSet::current() const { return rowAt(m_pos); }

RecordSet::Row RecordSet::rowAt(int position) const
{
    // Maps a view position to its index in m_rows; out of range gives an invalid Row.
    return position >= 0 && position < count() ? Row(this, m_view[position]) : Row();
}

QVariant RecordSet::value(const QString &field) const { return current().value(field); }

QVariant RecordSet::value(int field) const { return current().value(field); }

QVariant RecordSet::valueAt(int position, int field) const { return rowAt(position).value(field); }

QVariant RecordSet::originalValue(const QString &field) const { return current().originalValue(field); }

QDate RecordSet::valueDate(const QString &field) const { return toDate(value(field)); }

QDateTime RecordSet::valueDateTime(const QString &field) const
{
    const QVariant v = value(field);
    // Text is read as ISO date and time, the form storageValue writes.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : DaDataOraISO(v.toString().trimmed());
}

// Any nonzero integer is true, matching storageValue's 1 and 0.
bool RecordSet::valueBool(const QString &field) const { return value(field).toInt() != 0; }

RecordSet::RowState RecordSet::rowState() const { return current().state(); }

RecordSet::RowState RecordSet::rowState(int position) const { return rowAt(position).state(); }

QDate RecordSet::toDate(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    return DaISO(stored.toString().trimmed());
}

QVariant RecordSet::storageValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        // An invalid date or time is stored as NULL, not as empty text.
        return value.toDate().isValid() ? QVariant(DataISO(value.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(DataOraISO(value.toDateTime())) : QVariant();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

// --- Editing ----------------------------------------------------------------------------------

bool RecordSet::canEdit()
{
    // The one gate for every edit: open, writable and not in the middle of a commit.
    if (!m_open)
        return fail(QStringLiteral("I dati non sono aperti."));
    if (isReadOnly())
        return fail(QStringLiteral("I dati sono in sola lettura."));
    if (m_committing)
        return fail(QStringLiteral("Salvataggio in corso."));
    return true;
}

void RecordSet::shiftRows(int from, int delta)
{
    // Keeps view entries pointing at the same rows after an insertion or removal in m_rows.
    for (int &i : m_view)
        if (i >= from)
            i += delta;
}

bool RecordSet::newRow(bool before)
{
    if (!canEdit())
        return false;
    RowData r;
    // A new row starts from the table's column defaults, then the values set by setDefaultValue.
    // Bits in assigned mark the fields given on purpose, so writeRow sends them even when NULL.
    r.values = m_info.defaults;
    r.original = QVariantList(storedCount());
    r.assigned = QBitArray(storedCount());
    for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it) {
        const int f = fieldIndex(it.key());
        if (f < 0 || f >= storedCount()) {
            qWarning("RecordSet: valore iniziale per un campo sconosciuto \"%s\"", qPrintable(it.key()));
            continue;
        }
        r.values[f] = storageValue(it.value());
        r.assigned.setBit(f);
    }
    if (m_info.key >= 0 && m_info.autoKey)
        r.values[m_info.key] = m_nextTempKey--;
    r.state = RowState::Inserted;
    r.id = m_nextId++;

    // Inserting before the current row needs one; otherwise the row is added at the end. Example:
    // before at position 2 of row index 5 gives the new row index 5; rows from 5 on shift to 6,
    // and 5 enters the view at position 2.
    const bool prima = before && !bof() && !eof();
    const int posizione = prima ? m_pos : count();
    const int indice = prima ? m_view[m_pos] : int(m_rows.size());
    emit rowAboutToBeInserted(posizione);
    shiftRows(indice, 1);
    m_rows.insert(m_rows.begin() + indice, std::move(r));
    m_view.insert(posizione, indice);
    emit rowInserted(posizione);
    m_pos = posizione;
    emit currentRowChanged(m_pos);
    emit modificato();
    return true;
}

bool RecordSet::append() { return newRow(false); }

bool RecordSet::insert() { return newRow(true); }

bool RecordSet::setValue(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return fail(QStringLiteral("Campo sconosciuto: \"%1\"").arg(field));
    return setValueAt(m_pos, f, value);
}

bool RecordSet::setValueAt(int position, int field, const QVariant &value)
{
    if (!canEdit())
        return false;
    if (position < 0 || position >= count())
        return fail(QStringLiteral("Nessun record selezionato."));
    if (!isWritable(field))
        return fail(QStringLiteral("Il campo \"%1\" non può essere modificato.").arg(fieldName(field)));
    RowData &r = m_rows[size_t(m_view[position])];
    const QVariant v = storageValue(value);
    // Marked assigned even when the value does not change, so an explicit NULL is written and not
    // left to the default.
    if (r.state == RowState::Inserted)
        r.assigned.setBit(field);
    if (matches(r.values.at(field), v))
        return true;
    r.values[field] = v;
    // A modified row whose stored fields all match what was read again goes back to Unchanged.
    // Example: "Ana" changed to "Anna" and back is no longer pending.
    if (r.state == RowState::Unchanged) {
        r.state = RowState::Modified;
    } else if (r.state == RowState::Modified) {
        bool uguale = true;
        for (int i = 0; i < storedCount() && uguale; ++i)
            uguale = matches(r.values.at(i), r.original.at(i));
        if (uguale)
            r.state = RowState::Unchanged;
    }
    emit rowChanged(position);
    emit modificato();
    return true;
}

bool RecordSet::setDate(const QString &field, const QDate &date) { return setValue(field, date.isValid() ? QVariant(date) : QVariant()); }

bool RecordSet::setDateTime(const QString &field, const QDateTime &dateTime)
{
    return setValue(field, dateTime.isValid() ? QVariant(dateTime) : QVariant());
}

bool RecordSet::setBool(const QString &field, bool value) { return setValue(field, value ? 1 : 0); }

bool RecordSet::deleteCurrent()
{
    if (!canEdit())
        return false;
    if (!hasCurrent())
        return fail(QStringLiteral("Nessun record selezionato."));
    const int posizione = m_pos;
    const int indice = m_view[posizione];
    emit rowAboutToBeRemoved(posizione);
    m_view.remove(posizione);
    // A row never written disappears at once; a stored one stays hidden as Deleted until commit.
    if (m_rows[size_t(indice)].state == RowState::Inserted) {
        // Never written: it simply goes.
        m_rows.erase(m_rows.begin() + indice);
        shiftRows(indice + 1, -1);
    } else {
        m_rows[size_t(indice)].state = RowState::Deleted;
    }
    emit rowRemoved(posizione);
    // The position stays on the row that moved into place, or the new last row; it is -1 when none
    // are left.
    m_pos = std::min(posizione, count() - 1);
    emit currentRowChanged(m_pos);
    emit modificato();
    return true;
}

bool RecordSet::isModified() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const RowData &r) { return r.state != RowState::Unchanged; });
}

RecordSet::RowSnapshot RecordSet::rowSnapshot() const
{
    if (!hasCurrent())
        return {};
    // The snapshot holds values, assigned bits and state, not the values as read.
    const RowData &r = m_rows[size_t(m_view[m_pos])];
    return {r.id, r.values, r.assigned, r.state};
}

bool RecordSet::restoreRow(const RowSnapshot &snapshot)
{
    if (!canEdit())
        return false;
    // Searched in m_rows, so a row deleted since the snapshot can still be restored.
    const auto r = std::find_if(m_rows.begin(), m_rows.end(), [&](const RowData &d) { return d.id == snapshot.bookmark; });
    if (snapshot.bookmark == 0 || r == m_rows.end())
        return fail(QStringLiteral("Il record da ripristinare non esiste più."));
    // A change to or from Deleted alters which rows are visible, so the view is rebuilt around the
    // restored row.
    const bool visibilitaCambiata = (r->state == RowState::Deleted) != (snapshot.state == RowState::Deleted);
    r->values = snapshot.values;
    r->assigned = snapshot.assigned;
    r->state = snapshot.state;
    if (visibilitaCambiata) {
        rebuildView(snapshot.bookmark, true);
    } else {
        gotoBookmark(snapshot.bookmark);
        if (!bof() && !eof())
            emit rowChanged(m_pos);
    }
    emit modificato();
    return true;
}

// --- Filter and sort ----------------------------------------------------------------------------

bool RecordSet::viewLocked() const
{
    // m_view and m_pos are put back when commitAll ends, so a change during the commit would be
    // lost; it is refused with a warning.
    if (m_committing)
        qWarning("RecordSet: durante il salvataggio i dati si possono solo leggere");
    return m_committing;
}

void RecordSet::setFilter(Predicate predicate)
{
    if (viewLocked())
        return;
    m_filter = std::move(predicate);
    refresh();
}

void RecordSet::setFilter(const QString &field, const QVariant &value)
{
    // Evaluated at each rebuild only, so editing a row does not hide it until refresh.
    setFilter([field, value](const Row &r) { return matches(r.value(field), value); });
}

void RecordSet::clearFilter() { setFilter(Predicate()); }

bool RecordSet::setSort(const QList<SortKey> &keys)
{
    if (viewLocked())
        return false;
    // Names are checked only when open; before open an unknown field is skipped at rebuild.
    if (m_open) {
        for (const SortKey &k : keys)
            if (!hasField(k.field))
                return fail(QStringLiteral("Campo di ordinamento sconosciuto: \"%1\"").arg(k.field));
    }
    m_sort = keys;
    refresh();
    return true;
}

bool RecordSet::setSort(const QString &ordine)
{
    QList<SortKey> keys;
    // Example: "Cognome DESC, [Nome]" gives Cognome descending, then Nome ascending; brackets or
    // double quotes around a name are removed.
    for (QString parte : ordine.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        SortKey k;
        parte = parte.trimmed();
        if (parte.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            k.descending = true;
            parte.chop(5);
        } else if (parte.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
            parte.chop(4);
        }
        parte = parte.trimmed();
        if (parte.size() >= 2 && ((parte.front() == QLatin1Char('[') && parte.back() == QLatin1Char(']'))
                                  || (parte.front() == QLatin1Char('"') && parte.back() == QLatin1Char('"'))))
            parte = parte.mid(1, parte.size() - 2);
        k.field = parte;
        keys << k;
    }
    return setSort(keys);
}

void RecordSet::clearSort() { setSort(QList<SortKey>()); }

void RecordSet::refresh()
{
    // The current row is kept through its bookmark.
    if (!viewLocked())
        rebuildView(bookmark(), true);
}

void RecordSet::rebuildView(Bookmark keep, bool notify)
{
    if (notify)
        emit viewAboutToChange();
    m_view.clear();
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].state != RowState::Deleted && (!m_filter || m_filter(Row(this, i))))
            m_view.push_back(i);
    if (!m_sort.isEmpty()) {
        QVector<int> campi;
        QVector<bool> discendenti;
        for (const SortKey &k : std::as_const(m_sort)) {
            // Keys for fields that no longer exist are ignored.
            if (hasField(k.field)) {
                campi << fieldIndex(k.field);
                discendenti << k.descending;
            }
        }
        struct Chiave
        {
            int indice;
            QVariantList valori;
        };
        std::vector<Chiave> chiavi;
        chiavi.reserve(size_t(m_view.size()));
        // Each key is computed once per row, so a calculator runs once per sort field rather than
        // at every comparison.
        for (int i : std::as_const(m_view)) {
            Chiave c{i, {}};
            for (int f : std::as_const(campi))
                c.valori << sortKey(rowValue(i, f));
            chiavi.push_back(std::move(c));
        }
        // The stable sort keeps rows with equal keys in the order of m_rows; DESC inverts each
        // key's result.
        std::stable_sort(chiavi.begin(), chiavi.end(), [&](const Chiave &a, const Chiave &b) {
            for (int k = 0; k < campi.size(); ++k) {
                const int c = compareSortKeys(a.valori.at(k), b.valori.at(k));
                if (c != 0)
                    return discendenti[k] ? c > 0 : c < 0;
            }
            return false;
        });
        for (size_t i = 0; i < chiavi.size(); ++i)
            m_view[qsizetype(i)] = chiavi[i].indice;
    }
    // The first row, unless the kept bookmark is still visible.
    m_pos = isEmpty() ? -1 : 0;
    for (int p = 0; keep != 0 && p < count(); ++p)
        if (m_rows[size_t(m_view[p])].id == keep)
            m_pos = p;
    if (notify) {
        emit viewChanged();
        emit currentRowChanged(m_pos);
    }
}

// --- Copies ---------------------------------------------------------------------------------------

std::unique_ptr<RecordSet> RecordSet::clone(QObject *parent) const
{
    // A read-only copy of the visible rows only: it keeps the fields, calculated fields and shared
    // caches, but not the query, filter or sort, so requery on it fails.
    auto copia = std::make_unique<RecordSet>(parent);
    copia->m_connection = m_connection;
    copia->m_table = m_table;
    copia->m_readOnly = true;
    copia->m_fields = m_fields;
    copia->m_sources = m_sources;
    copia->m_info = m_info;
    copia->m_extra = m_extra;
    copia->m_caches = m_caches;
    copia->m_index = m_index;
    // Same bookmarks as here, so a row found in the copy can be found again here.
    for (int i : std::as_const(m_view))
        copia->m_rows.push_back(m_rows[size_t(i)]);
    copia->m_nextId = m_nextId;
    copia->m_open = m_open;
    copia->rebuildView(0, false);
    return copia;
}

// --- Writing ----------------------------------------------------------------------------------------

bool RecordSet::commit(const CommitHook &hook) { return commitAll({this}, hook, nullptr); }

void RecordSet::setMasterLink(RecordSet *master, const QString &field)
{
    // At commitAll, this set's field holding one of master's temporary keys gets the key the
    // database gave that row. It needs master earlier in the same commit.
    m_master = master;
    m_masterField = field;
}

bool RecordSet::commitAll(const QList<RecordSet *> &insieme, const CommitHook &hook, QString *errore)
{
    QList<RecordSet *> sets;
    // Null pointers and repeats are dropped; the order given is the writing order.
    for (RecordSet *rs : insieme)
        if (rs && !sets.contains(rs))
            sets.append(rs);
    for (RecordSet *rs : sets)
        rs->m_lastCommitError = CommitError::None;
    // Every record set of the commit learns how it ended; the one that failed says why.
    auto esito = [&sets, errore](RecordSet *rs, bool ok) {
        if (ok)
            return true;
        const CommitError tipo =
            rs->m_lastCommitError == CommitError::Conflict ? CommitError::Conflict : CommitError::Failed;
        for (RecordSet *s : sets)
            s->m_lastCommitError = tipo;
        if (errore)
            *errore = rs->m_lastError;
        return false;
    };
    if (sets.isEmpty())
        return true;
    RecordSet *primo = sets.first();
    bool pending = false;
    for (RecordSet *rs : sets) {
        if (!rs->m_open)
            return esito(rs, rs->fail(QStringLiteral("I dati non sono aperti.")));
        if (rs->m_committing)
            return esito(rs, rs->fail(QStringLiteral("Salvataggio in corso.")));
        if (rs->isModified() && rs->isReadOnly())
            return esito(rs, rs->fail(QStringLiteral("I dati sono in sola lettura.")));
        if (rs->m_connection != primo->m_connection)
            return esito(rs, rs->fail(QStringLiteral("I dati da salvare insieme devono stare nello stesso archivio.")));
        pending = pending || rs->isModified();
    }
    // Nothing to write and no hook: success without a transaction, and keys from an earlier commit
    // are cleared.
    if (!pending && !hook) {
        for (RecordSet *rs : sets)
            rs->m_newKeys.clear();
        return true;
    }
    QSqlDatabase db = primo->database();
    if (!db.isValid() || !db.isOpen())
        return esito(primo, primo->fail(QStringLiteral("La connessione all'archivio non è aperta.")));
    SqlTransaction transazione(db);
    if (!transazione.attiva())
        return esito(primo, primo->fail(erroreSalvataggio + transazione.errore()));

    // Everything is written into the rows as it goes; a failure puts the saved copies back.
    struct Stato
    {
        std::vector<RowData> righe;
        QVector<int> vista;
        int posizione;
        bool modificato;
        CommitInfo info;
    };
    QList<Stato> stati;
    for (RecordSet *rs : sets) {
        // Rows, view and position are saved for a failure to restore. m_committing blocks edits,
        // requery and view changes from signal handlers and the hook.
        stati.append({rs->m_rows, rs->m_view, rs->m_pos, rs->isModified(), {}});
        stati.last().info.db = db;
        rs->m_committing = true;
    }
    RecordSet *fallito = nullptr;
    for (int i = 0; i < sets.size() && !fallito; ++i) {
        RecordSet *rs = sets[i];
        const int indiceMaster = rs->m_master ? int(sets.indexOf(rs->m_master)) : -1;
        // Temporary master keys are replaced here. Example: master row -1 inserted as 57 turns
        // detail rows holding -1 into 57, marked changed and assigned so they are written.
        if (indiceMaster >= 0 && indiceMaster < i) {
            const int campo = rs->fieldIndex(rs->m_masterField);
            const auto &chiavi = stati[indiceMaster].info.newKeys;
            for (RowData &r : rs->m_rows) {
                if (campo < 0 || campo >= r.values.size())
                    continue;
                const qint64 v = r.values[campo].toLongLong();
                if (v < 0 && chiavi.contains(v)) {
                    r.values[campo] = chiavi.value(v);
                    if (r.state == RowState::Unchanged)
                        r.state = RowState::Modified;
                    if (campo < r.assigned.size())
                        r.assigned.setBit(campo);
                }
            }
        }
        if (!rs->writePending(stati[i].info))
            fallito = rs;
    }
    if (!fallito && hook) {
        QString motivo;
        // The hook runs inside the transaction with the first set's keys, so its own writes commit
        // or roll back together with the rows.
        if (!hook(stati.first().info, &motivo)) {
            primo->fail(motivo.isEmpty() ? erroreSalvataggio.trimmed() : motivo);
            fallito = primo;
        }
    }
    if (!fallito && !transazione.commit()) {
        primo->fail(erroreSalvataggio + transazione.errore());
        fallito = primo;
    }
    if (fallito)
        transazione.rollback();
    // View and position always return to what they were. On failure the rows return too, so the
    // edits stay pending for another try.
    for (int i = 0; i < sets.size(); ++i) {
        RecordSet *rs = sets[i];
        Stato &st = stati[i];
        const bool mosso = rs->m_pos != st.posizione;
        rs->m_view = st.vista;
        rs->m_pos = st.posizione;
        rs->m_committing = false;
        if (fallito) {
            rs->m_rows = st.righe;
        } else {
            rs->m_newKeys = st.info.newKeys;
            rs->acceptCommit();
            emit rs->rowsChanged();
        }
        if (mosso)
            emit rs->currentRowChanged(rs->m_pos);
        if (!fallito && st.modificato)
            emit rs->modificato();
    }
    return esito(fallito ? fallito : primo, !fallito);
}

bool RecordSet::writePending(CommitInfo &info)
{
    // Deletions first, so that a new row may take over a unique value a deleted one had.
    for (RowState stato : {RowState::Deleted, RowState::Modified, RowState::Inserted})
        for (RowData &r : m_rows)
            if (r.state == stato && !writeRow(info.db, r, info))
                return false;
    return true;
}

bool RecordSet::writeRow(QSqlDatabase &db, RowData &r, CommitInfo &info)
{
    const QString tabella = Connessione::IdentificatoreTabella(m_info.table);
    const QString dove = QStringLiteral(" WHERE ") + Connessione::Identificatore(m_info.keyColumn) + QStringLiteral(" = ?");
    QSqlQuery q(db);
    auto scrivi = [&](const QString &sql, const QVariantList &valori) {
        QString errore;
        return Connessione::Esegui(q, sql, valori, &errore) || fail(erroreSalvataggio + errore);
    };
    // Deleting and updating find the row by its key; without one only inserts can be written.
    const bool conChiave = m_info.key >= 0 && !m_info.keyColumn.isEmpty();
    if (r.state != RowState::Inserted && !conChiave)
        return fail(erroreSalvataggio
                    + QStringLiteral("Manca la colonna chiave della tabella \"%1\": impossibile trovare il record.").arg(m_table));

    // The row is found by its key and only while the given columns still hold what was
    // read: a row another workstation changed or deleted since is left alone.
    const QString uguale = QLatin1Char(' ') + Connessione::UgualeAncheNull(db) + QStringLiteral(" ?");
    auto comeLetta = [&](const QVector<int> &campi, QVariantList &valori) {
        QString condizione = dove;
        valori << r.original.at(m_info.key);
        for (int i : campi) {
            condizione += QStringLiteral(" AND ") + Connessione::Identificatore(m_info.columns.at(i)) + uguale;
            valori << r.original.at(i);
        }
        return condizione;
    };

    if (r.state == RowState::Deleted) {
        // Every column: a row changed elsewhere is not deleted unseen.
        QVector<int> campi;
        for (int i = 0; i < storedCount(); ++i)
            if (!m_info.columns.at(i).isEmpty() && i != m_info.key)
                campi << i;
        QVariantList valori;
        const QString condizione = comeLetta(campi, valori);
        if (!scrivi(QStringLiteral("DELETE FROM ") + tabella + condizione, valori))
            return false;
        if (q.numRowsAffected() == 0)
            return conflict(db, r.original.at(m_info.key), true);
        info.deletedKeys << r.original.at(m_info.key);
        return true;
    }

    if (r.state == RowState::Modified) {
        QStringList assegnazioni;
        QVariantList valori;
        QVector<int> campi;
        for (int i = 0; i < storedCount(); ++i) {
            // Only changed columns are set and checked, so another workstation's edit to other
            // columns of the row does not cause a conflict. Example: Nome "Ana" to "Anna" on key 7
            // binds "Anna", 7, "Ana".
            if (m_info.columns.at(i).isEmpty() || matches(r.values.at(i), r.original.at(i)))
                continue;
            assegnazioni << Connessione::Identificatore(m_info.columns.at(i)) + QStringLiteral(" = ?");
            valori << r.values.at(i);
            campi << i;
        }
        if (assegnazioni.isEmpty())
            return true;
        const QString condizione = comeLetta(campi, valori);
        if (!scrivi(QStringLiteral("UPDATE ") + tabella + QStringLiteral(" SET ") + assegnazioni.join(QStringLiteral(", "))
                        + condizione,
                    valori))
            return false;
        if (q.numRowsAffected() == 0)
            return conflict(db, r.original.at(m_info.key), false);
        // The new key value is recorded, because a key that is not database-numbered may have been
        // edited.
        info.updatedKeys << r.values.at(m_info.key);
        return true;
    }

    // A new row: the columns it was given, leaving the rest to the table's defaults.
    QStringList colonne;
    QVariantList valori;
    QVector<int> scritte;
    QVariant chiave;
    for (int i = 0; i < storedCount(); ++i) {
        if (m_info.columns.at(i).isEmpty())
            continue;
        const QVariant &v = r.values.at(i);
        // A temporary or NULL numbered key is left out, so the database assigns one.
        if (i == m_info.key && m_info.autoKey && (isNullValue(v) || v.toLongLong() < 0))
            continue;
        if (i == m_info.key)
            chiave = v;
        // Unassigned NULLs are left out so the table's defaults apply; with no column left,
        // DEFAULT VALUES is used.
        if (!r.assigned.testBit(i) && isNullValue(v))
            continue;
        colonne << Connessione::Identificatore(m_info.columns.at(i));
        valori << v;
        scritte << i;
    }
    QString sql = QStringLiteral("INSERT INTO ") + tabella;
    if (colonne.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + colonne.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
               + QStringList(colonne.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    const bool numerata = isNullValue(chiave) && m_info.autoKey;
    // The clause that returns the new key is appended only when the database numbers this row.
    if (numerata)
        sql += Connessione::RestituisciChiave(db, m_info.keyColumn);
    if (!scrivi(sql, valori))
        return false;
    if (numerata)
        chiave = Connessione::ChiaveInserita(q);
    if (m_info.key >= 0) {
        const QVariant temporanea = r.values.at(m_info.key);
        // A temporary key is mapped to the real one for detail sets linked with setMasterLink.
        if (m_info.autoKey && !isNullValue(temporanea) && temporanea.toLongLong() < 0)
            info.newKeys.insert(temporanea.toLongLong(), chiave.toLongLong());
        r.values[m_info.key] = chiave;
    }
    info.insertedKeys << chiave;
    if (isNullValue(chiave) || m_info.keyColumn.isEmpty())
        return true;

    // Read the row back so it shows what the table filled in (defaults, computed values).
    QStringList lette;
    QVector<int> campi;
    for (int i = 0; i < storedCount(); ++i) {
        if (!m_info.columns.at(i).isEmpty() && i != m_info.key) {
            lette << Connessione::Identificatore(m_info.columns.at(i));
            campi << i;
        }
    }
    if (campi.isEmpty())
        return true;
    // The row is read back so that it shows what the table filled in.
    if (!scrivi(QStringLiteral("SELECT ") + lette.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabella + dove,
                {chiave}))
        return false;
    if (q.next())
        for (int k = 0; k < campi.size(); ++k)
            r.values[campi[k]] = q.value(k);
    q.finish();
    return true;
}

bool RecordSet::conflict(QSqlDatabase &db, const QVariant &key, bool deleting)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM ") + Connessione::IdentificatoreTabella(m_info.table) + QStringLiteral(" WHERE ")
              + Connessione::Identificatore(m_info.keyColumn) + QStringLiteral(" = ?"));
    q.addBindValue(key);
    // A failed check counts as not deleted and is reported as a change made elsewhere.
    const bool eliminato = q.exec() && !q.next();
    const QString perse = QStringLiteral(" Le modifiche fatte qui non sono state salvate.");
    fail(eliminato ? QStringLiteral("Il record da %1 non esiste più: è stato eliminato da un'altra postazione.")
                             .arg(deleting ? QStringLiteral("eliminare") : QStringLiteral("modificare"))
                         + perse
                   : QStringLiteral("I dati sono stati modificati da un'altra postazione dopo che sono stati letti.") + perse);
    m_lastCommitError = CommitError::Conflict;
    return false;
}

void RecordSet::acceptCommit()
{
    std::vector<RowData> tenute;
    QVector<int> nuovoIndice(qsizetype(m_rows.size()), -1);
    // Deleted rows are dropped, and the rest become Unchanged with their written values as the new
    // originals.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        RowData &r = m_rows[i];
        if (r.state == RowState::Deleted)
            continue;
        r.state = RowState::Unchanged;
        r.original = r.values;
        r.assigned = QBitArray();
        nuovoIndice[qsizetype(i)] = int(tenute.size());
        tenute.push_back(std::move(r));
    }
    m_rows = std::move(tenute);
    // View entries are mapped to the rows' new indexes after the deleted ones are removed.
    for (int &i : m_view)
        i = nuovoIndice[i];
}

void RecordSet::discard()
{
    if (viewLocked() || !isModified())
        return;
    const Bookmark corrente = bookmark();
    emit viewAboutToChange();
    std::vector<RowData> tenute;
    for (RowData &r : m_rows) {
        // Rows never written go; the others take back their read values, which also brings back
        // deleted rows.
        if (r.state == RowState::Inserted)
            continue;
        r.values = r.original;
        r.state = RowState::Unchanged;
        tenute.push_back(std::move(r));
    }
    m_rows = std::move(tenute);
    // The current row is kept when it still exists; otherwise the view starts at the first row.
    rebuildView(corrente, false);
    emit viewChanged();
    emit currentRowChanged(m_pos);
    emit modificato();
}

// --- Errors -----------------------------------------------------------------------------------------

QString RecordSet::errorText(const QSqlError &error) { return Connessione::TestoErrore(error); }
