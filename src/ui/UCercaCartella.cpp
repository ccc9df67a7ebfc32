/*
 * A modal dialog shows the file system's folders in a single-column tree and answers the path of
 * the selected one. Scegli builds it, runs it with exec and reads CartellaScelta only on
 * acceptance, so cancelling yields an empty string. The constructor picks the starting folder by
 * falling back from the given one to a folder under Documents, then to the home folder.
 */
#include "ui/UCercaCartella.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

TfrmCercaCartella::TfrmCercaCartella(const QString &cartellaIniziale, QWidget *parent)
    : QDialog(parent), m_modello(new QFileSystemModel(this)), m_albero(new QTreeView(this))
{
    setObjectName(QStringLiteral("frmCercaCartella"));
    setWindowTitle(QStringLiteral("Cerca cartella"));
    resize(420, 460);
    // Files and the dot entries are filtered out, so only directories appear.
    m_modello->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_modello->setRootPath(QDir::rootPath());
    m_albero->setObjectName(QStringLiteral("tvCartelle"));
    m_albero->setModel(m_modello);
    // Only the name column stays; the size, type and date columns are hidden.
    for (int c = 1; c < m_modello->columnCount(); ++c)
        m_albero->hideColumn(c);
    m_albero->header()->hide();

    QString iniziale = cartellaIniziale;
    if (iniziale.isEmpty() || !QFileInfo(iniziale).isDir())
        iniziale = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
    if (!QFileInfo(iniziale).isDir())
        iniziale = QDir::homePath();
    const QModelIndex indice = m_modello->index(iniziale);
    m_albero->setCurrentIndex(indice);
    m_albero->scrollTo(indice);
    m_albero->expand(indice);

    auto *btConferma = new QPushButton(QStringLiteral("Conferma"), this);
    btConferma->setObjectName(QStringLiteral("btConferma"));
    btConferma->setDefault(true);
    auto *btAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btAnnulla->setObjectName(QStringLiteral("btAnnulla"));
    connect(btConferma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAnnulla, &QPushButton::clicked, this, &QDialog::reject);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(btConferma);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_albero);
    layout->addLayout(pulsanti);
}

QString TfrmCercaCartella::CartellaScelta() const
{
    const QModelIndex i = m_albero->currentIndex();
    // With nothing selected an empty string is answered, even after Conferma.
    return i.isValid() ? m_modello->filePath(i) : QString();
}

QString TfrmCercaCartella::Scegli(const QString &cartellaIniziale, QWidget *parent)
{
    TfrmCercaCartella f(cartellaIniziale, parent);
    return f.exec() == QDialog::Accepted ? f.CartellaScelta() : QString();
}
