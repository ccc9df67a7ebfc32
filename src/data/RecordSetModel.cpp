/*
 * Adapts a RecordSet to Qt's table model, so that a view shows its visible rows and its edits
 * become pending changes of the record set. The record set's view signals become model resets,
 * inserts and removals. Each of these is bracketed by m_syncing, so that selection moves during
 * the change do not move the record set's cursor. Columns come from addColumn or, when none were
 * added, from every field of the record set, and fieldOf maps a model column to a field by name on
 * each call. attachSelection keeps a QItemSelectionModel's current row and the record set's
 * current row together in both directions, and m_syncing breaks the loop between them.
 */
#include "data/RecordSetModel.h"

#include "core/UCommon.h"

#include <QItemSelectionModel>

RecordSetModel::RecordSetModel(RecordSet *recordSet, QObject *parent) : QAbstractTableModel(parent), m_rs(recordSet)
{
    // While rows come and go the selection moves by itself; the record set's own
    // current row, announced right after, is the one that counts.
    connect(m_rs, &RecordSet::viewAboutToChange, this, [this] {
        // Set before the view is told, so that the selection's currentRowChanged during the reset
        // is not passed to setCurrent, and selectCurrent stays idle until the change ends.
        m_syncing = true;
        beginResetModel();
    });
    connect(m_rs, &RecordSet::viewChanged, this, [this] {
        endResetModel();
        m_syncing = false;
    });
    connect(m_rs, &RecordSet::rowAboutToBeInserted, this, [this](int p) {
        m_syncing = true;
        beginInsertRows({}, p, p);
    });
    connect(m_rs, &RecordSet::rowInserted, this, [this] {
        endInsertRows();
        m_syncing = false;
    });
    connect(m_rs, &RecordSet::rowAboutToBeRemoved, this, [this](int p) {
        m_syncing = true;
        beginRemoveRows({}, p, p);
    });
    connect(m_rs, &RecordSet::rowRemoved, this, [this] {
        endRemoveRows();
        m_syncing = false;
    });
    // A calculated column may depend on any value, so the whole row is refreshed.
    connect(m_rs, &RecordSet::rowChanged, this, [this](int p) {
        // With no columns, index(p, -1) would be invalid, so nothing is emitted.
        if (columnCount() > 0)
            emit dataChanged(index(p, 0), index(p, columnCount() - 1));
    });
    connect(m_rs, &RecordSet::rowsChanged, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(m_rs, &RecordSet::currentRowChanged, this, [this] { selectCurrent(); });
}

void RecordSetModel::addColumn(const QString &field, const QString &caption, Kind kind)
{
    beginResetModel();
    // A reset, because the first added column replaces the automatic one-column-per-field layout:
    // a record set of 8 fields goes from 8 columns to 1.
    m_columns.append({field, caption.isEmpty() ? field : caption, kind});
    endResetModel();
}

void RecordSetModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    endResetModel();
}

RecordSetModel::Column RecordSetModel::column(int c) const
{
    // An out-of-range c gives a default Column with an empty field.
    if (!m_columns.isEmpty())
        return m_columns.value(c);
    const QString nome = m_rs->fieldName(c);
    return {nome, nome, Kind::Text};
}

QString RecordSetModel::columnField(int column) const { return this->column(column).field; }

int RecordSetModel::columnOf(const QString &field) const
{
    // Case-insensitive, like the record set's own field names.
    for (int c = 0; c < columnCount(); ++c)
        if (columnField(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int RecordSetModel::fieldOf(int column) const { return m_rs->fieldIndex(columnField(column)); }

int RecordSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rs->count(); }

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_columns.isEmpty() ? m_rs->fieldCount() : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Column c = column(index.column());
    // The value is read once and then shaped by role below.
    const QVariant v = m_rs->valueAt(index.row(), fieldOf(index.column()));
    switch (c.kind) {
    case Kind::Check:
        if (role == Qt::CheckStateRole)
            return v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        return role == Qt::EditRole ? v : QVariant();
    case Kind::Date:
        if (role == Qt::DisplayRole)
            return FormattaData(RecordSet::toDate(v));
        // EditRole hands an editor a QDate rather than the stored ISO text.
        return role == Qt::EditRole ? QVariant(RecordSet::toDate(v)) : QVariant();
    case Kind::Text:
        return role == Qt::DisplayRole || role == Qt::EditRole ? v : QVariant();
    }
    return {};
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() already folds in the model's read-only switch and whether the field is writable.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const Column c = column(index.column());
    QVariant v = value;
    if (c.kind == Kind::Check) {
        // CheckStateRole compares with Qt::Checked, so PartiallyChecked (1) is stored as 0.
        // EditRole turns any nonzero value into 1.
        if (role == Qt::CheckStateRole)
            v = value.toInt() == Qt::Checked ? 1 : 0;
        else if (role == Qt::EditRole)
            v = value.toInt() != 0 ? 1 : 0;
        else
            return false;
    } else if (role != Qt::EditRole) {
        return false;
    } else if (c.kind == Kind::Date && value.typeId() == QMetaType::QString) {
        // Typed text: dd/mm/yyyy; empty (or an empty mask) means no date.
        const QString testo = value.toString();
        // Blank text or an empty mask clears the date. Non-empty text that does not parse refuses
        // the edit and leaves the value unchanged.
        const bool vuota = testo.trimmed().isEmpty() || MascheraDataVuota(testo);
        const QDate d = LeggiData(testo);
        if (!vuota && !d.isValid())
            return false;
        // A valid date is passed on as a QDate, not as the typed text.
        v = vuota ? QVariant() : QVariant(d);
    }
    return m_rs->setValueAt(index.row(), fieldOf(index.column()), v);
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return column(section).caption;
    if (role == RuoloCampione) {
        if (column(section).kind == Kind::Date)
            return QStringLiteral("00/00/0000");
        // A column of numbers: room for four digits, whatever the rows hold now.
        const int campo = fieldOf(section);
        for (int r = 0; r < m_rs->count(); ++r)
            if (const QVariant v = m_rs->valueAt(r, campo); !v.isNull())
                return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double
                           ? QVariant(QStringLiteral("0000"))
                           : QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A read-only model or a non-writable field gets only the base flags.
    if (!index.isValid() || m_readOnly || !m_rs->isWritable(fieldOf(index.column())))
        return f;
    return f | (column(index.column()).kind == Kind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void RecordSetModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    // Replaces any previous sort with this single key. The record set's view signals then reset
    // the model.
    m_rs->setSort(QList<RecordSet::SortKey>{{columnField(column), order == Qt::DescendingOrder}});
}

QModelIndex RecordSetModel::currentIndex(int column) const
{
    // Model rows are record set positions, so the cursor maps directly onto a row.
    return !m_rs->hasCurrent() ? QModelIndex() : index(m_rs->position(), column);
}

void RecordSetModel::setCurrent(const QModelIndex &index)
{
    // An index of another model is ignored.
    if (index.isValid() && index.model() == this)
        m_rs->moveTo(index.row());
}

void RecordSetModel::attachSelection(QItemSelectionModel *selection)
{
    // Drops only this model's connections to the previous selection.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_syncing)
            setCurrent(current);
    });
    // Aligns the new selection with the record set's current row at once.
    selectCurrent();
}

void RecordSetModel::selectCurrent()
{
    if (!m_selection || m_syncing)
        return;
    // Guards against the setCurrentIndex below coming back through currentRowChanged into
    // setCurrent.
    m_syncing = true;
    // Keeps the column the selection was on, else uses column 0.
    const QModelIndex i = currentIndex(m_selection->currentIndex().isValid() ? m_selection->currentIndex().column() : 0);
    if (i.isValid())
        m_selection->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_selection->clear();
    m_syncing = false;
}
