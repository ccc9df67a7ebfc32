#pragma once
#include "data/RecordSet.h"

#include <QAbstractTableModel>
#include <QPointer>

class QItemSelectionModel;

// Header data of a column: the widest text its cells may need (a date, a number),
// so that a grid can give it room for values it does not show yet.
inline constexpr int RuoloCampione = Qt::UserRole + 100;

// Shows a record set in a view: one column per chosen field, rows in the record
// set's filter and sort order. Edits through Qt::EditRole become pending changes
// of the record set; sorting by a header sorts the record set.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind {
        Text,   // the value as stored
        Date,   // ISO text shown as dd/MM/yyyy; a QDate or "dd/MM/yyyy" text can be written
        Check,  // 0/1 shown and edited as a check box
    };

    explicit RecordSetModel(RecordSet *recordSet, QObject *parent = nullptr);

    // Without columns every field of the record set is shown under its own name.
    void addColumn(const QString &field, const QString &caption = {}, Kind kind = Kind::Text);
    void clearColumns();
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    QString columnField(int column) const;
    int columnOf(const QString &field) const;  // -1 when not shown
    RecordSet *recordSet() const { return m_rs; }

    // Current row of the record set <-> index of the view.
    QModelIndex currentIndex(int column = 0) const;
    void setCurrent(const QModelIndex &index);
    // Keeps the selection's current row and the record set's current row together.
    void attachSelection(QItemSelectionModel *selection);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Column
    {
        QString field;
        QString caption;
        Kind kind = Kind::Text;
    };
    Column column(int c) const;
    int fieldOf(int column) const;
    void selectCurrent();

    RecordSet *m_rs;
    QList<Column> m_columns;
    bool m_readOnly = false;
    bool m_syncing = false;
    QPointer<QItemSelectionModel> m_selection;
};
