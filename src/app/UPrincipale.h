#pragma once
#include <QMainWindow>

class QMdiArea;

class TfrmPrincipale : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmPrincipale(QWidget *parent = nullptr);
    QMdiArea *AreaMDI() const { return m_area; }

private:
    QMdiArea *m_area;
};

extern TfrmPrincipale *frmPrincipale;
