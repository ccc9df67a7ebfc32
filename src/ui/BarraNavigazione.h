#pragma once
#include <QWidget>

class QToolButton;
class QTreeWidget;
class QVBoxLayout;

// The height a tree needs to show every node that can be seen now (those whose
// parents are all expanded): the bottom of the last one, and 5 more.
int AltezzaNodiVisibili(const QTreeWidget *albero);

// The navigation bar: groups stacked vertically, each with a header that
// collapses or expands it; several may be open at once.
class BarraNavigazione : public QWidget
{
    Q_OBJECT
public:
    explicit BarraNavigazione(QWidget *parent = nullptr);
    int AggiungiGruppo(const QString &titolo, QWidget *contenuto, const QString &nomeOggetto);
    void Espandi(int gruppo, bool espanso);
    bool Espanso(int gruppo) const;
    void ImpostaAltezza(int gruppo, int altezza);   // fixed content height; -1 lets it stretch

signals:
    void gruppoCambiato(int gruppo, bool espanso);

private:
    struct Gruppo { QToolButton *intestazione; QWidget *contenuto; };
    QList<Gruppo> m_gruppi;
    QVBoxLayout *m_layout;
};
