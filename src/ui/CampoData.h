#pragma once
#include <QDate>
#include <QLineEdit>

// Masked date box "dd/mm/yyyy"; the empty mask means no date.
class CampoData : public QLineEdit
{
    Q_OBJECT
public:
    explicit CampoData(QWidget *parent = nullptr);

    QDate data() const;                   // invalid when empty or not a date
    void impostaData(const QDate &data);  // an invalid date empties the box
    bool vuoto() const;                   // only the mask is there

protected:
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void inizioSeVuoto();
};
