#include "UPrincipale.h"

#include "UGlobal.h"

#include <QMdiArea>

TfrmPrincipale *frmPrincipale = nullptr;

TfrmPrincipale::TfrmPrincipale(QWidget *parent) : QMainWindow(parent), m_area(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmPrincipale"));
    m_area->setObjectName(QStringLiteral("AreaMDI"));
    setCentralWidget(m_area);
    setWindowTitle(QStringLiteral("Velmora Kestral Professional ") + StringaVersione());
    frmPrincipale = this;
}
