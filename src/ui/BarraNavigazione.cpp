/*
 * Builds a vertical bar of collapsible groups, each a bold checkable header button above its
 * content widget. Clicking a header shows or hides the content and emits gruppoCambiato. A group
 * is addressed by the index AggiungiGruppo returns, which is its position in m_gruppi, and the
 * other methods ignore an index out of range. AltezzaNodiVisibili measures a tree so a caller can
 * pass that height to ImpostaAltezza.
 */
#include "ui/BarraNavigazione.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

int AltezzaNodiVisibili(const QTreeWidget *albero)
{
    int altezza = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(albero)); *it; ++it) {
        bool visibile = !(*it)->isHidden();
        // An item counts only while every ancestor is expanded and not hidden, and the climb stops
        // at the first one that fails.
        for (const QTreeWidgetItem *p = (*it)->parent(); p && visibile; p = p->parent())
            visibile = p->isExpanded() && !p->isHidden();
        if (visibile)
            altezza += albero->sizeHintForIndex(albero->indexFromItem(*it)).height();
    }
    // The two frame widths cover the top and bottom border. Example: three visible rows of 20
    // pixels with a frame of 1 give 60 + 2 + 5 = 67.
    return altezza + 2 * albero->frameWidth() + 5;
}

BarraNavigazione::BarraNavigazione(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
}

int BarraNavigazione::AggiungiGruppo(const QString &titolo, QWidget *contenuto, const QString &nomeOggetto)
{
    auto *intestazione = new QToolButton(this);
    intestazione->setObjectName(nomeOggetto);
    intestazione->setText(titolo);
    intestazione->setCheckable(true);
    intestazione->setChecked(true);
    intestazione->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    intestazione->setArrowType(Qt::DownArrow);
    intestazione->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = intestazione->font();
    f.setBold(true);
    intestazione->setFont(f);
    // The index is taken before the append, so it equals the group's position and stays valid in
    // the lambda below.
    const int indice = int(m_gruppi.size());
    m_gruppi.append({intestazione, contenuto});
    m_layout->addWidget(intestazione);
    m_layout->addWidget(contenuto, 1);
    connect(intestazione, &QToolButton::toggled, this, [this, indice](bool on) {
        Espandi(indice, on);
        emit gruppoCambiato(indice, on);
    });
    return indice;
}

void BarraNavigazione::Espandi(int gruppo, bool espanso)
{
    if (gruppo < 0 || gruppo >= m_gruppi.size())
        return;
    const Gruppo &g = m_gruppi[gruppo];
    // Signals are blocked so that checking from code does not fire the toggled lambda, so
    // gruppoCambiato comes only from a click.
    g.intestazione->blockSignals(true);
    g.intestazione->setChecked(espanso);
    g.intestazione->blockSignals(false);
    g.intestazione->setArrowType(espanso ? Qt::DownArrow : Qt::RightArrow);
    g.contenuto->setVisible(espanso);
}

bool BarraNavigazione::Espanso(int gruppo) const
{
    return gruppo >= 0 && gruppo < m_gruppi.size() && m_gruppi[gruppo].intestazione->isChecked();
}

void BarraNavigazione::ImpostaAltezza(int gruppo, int altezza)
{
    if (gruppo < 0 || gruppo >= m_gruppi.size())
        return;
    QWidget *c = m_gruppi[gruppo].contenuto;
    if (altezza < 0) {
        c->setMinimumHeight(0);
        c->setMaximumHeight(QWIDGETSIZE_MAX);
        m_layout->setStretchFactor(c, 1);
    } else {
        // A fixed height sets both limits, and stretch 0 stops the layout from giving it spare
        // room.
        c->setFixedHeight(altezza);
        m_layout->setStretchFactor(c, 0);
    }
}
