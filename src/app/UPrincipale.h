#pragma once
#include <QMainWindow>

class QMdiArea;

class TfrmPrincipale : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmPrincipale(QWidget *parent = nullptr);
    QMdiArea *AreaMDI() const { return m_area; }

    // Room taken on the left by the navigation bar; forms are centred in what is left.
    virtual int LarghezzaBarraNavigazione() const { return 0; }
    virtual int SinistraSplitter() const { return 0; }

private:
    QMdiArea *m_area;
};

extern TfrmPrincipale *frmPrincipale;
