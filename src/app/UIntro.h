#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TfrmIntro; }

// The splash shown at start: the picture of the local media folder (or the
// program's name), the version, gone by itself after a moment. It also sets the
// help file of the run.
class TfrmIntro : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIntro(QWidget *parent = nullptr);
    ~TfrmIntro() override;

    static constexpr int DurataMs = 1500;
    static QString TestoVersione();   // by edition

    // Shows the splash modally; returns when it has closed itself.
    static void Mostra(QWidget *parent = nullptr);

private:
    std::unique_ptr<Ui::TfrmIntro> ui;
};
