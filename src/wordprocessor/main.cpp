#include "app/Traduzioni.h"
#include "core/UGlobal.h"
#include "modules/documents/UWordProcessor.h"
#include "ui/IconaProgramma.h"

#include <QApplication>

// The companion word processor, started by the main program with the document to
// open as its one argument (or with none for an empty document).
int main(int argc, char *argv[])
{
    ImpostaPercorsoEseguibile(QString::fromLocal8Bit(argv[0]));
    QApplication app(argc, argv);
    QApplication::setWindowIcon(IconaProgramma());
    InstallaTraduzioni(app);
    TfrmWordProcessor finestra;
    const QStringList argomenti = QApplication::arguments().mid(1);
    if (!argomenti.isEmpty() && !finestra.Apri(argomenti.constFirst()))
        return 1;
    finestra.show();
    return QApplication::exec();
}
