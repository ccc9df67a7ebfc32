#pragma once
#include <QObject>

class QApplication;
class QWidget;

// The focused text edit turns light yellow and back to the window colour on leaving.
void EvidenziaCampo(QWidget *campo);
void RipristinaCampo(QWidget *campo);
bool CampoDiTesto(const QWidget *campo);   // the kinds that are coloured

// One application-wide filter does it for every text edit of every form.
class ColoreFuoco : public QObject
{
    Q_OBJECT
public:
    static void Installa(QApplication *app);

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    using QObject::QObject;
};
