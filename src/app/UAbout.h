#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TfrmAbout; }

// The program's name, edition and version, and the credits for the libraries
// and the reference data it ships with.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

    static QString TestoEdizione();     // by edition
    static QString TestoCrediti();      // the credits page with the libraries' versions
    static void Mostra(QWidget *parent = nullptr);

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};
