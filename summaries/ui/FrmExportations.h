#pragma once

#include "Cdlg.h"
#include "ExportPeriode.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QMdiArea;

namespace Ui {
class FrmExportations;
}

// "Export spécifique (sur une période)": exports the summaries of a period of a year or of the weeks of two
// dates, with the HOSP-PMSI and patient/stay correspondence files beside the RHS file when asked. One at a
// time, beside the main window's other windows; its rules live in ExportPeriode.
class FrmExportations : public QWidget
{
    Q_OBJECT

public:
    // The open window, or a new one that loads at its first showing.
    static FrmExportations* partage();
    // The open window, or nullptr.
    [[nodiscard]] static FrmExportations* ouvert();
    ~FrmExportations() override;

    // The main database's connection string, used when the window loads.
    void Connexion(const QString& connexion);
    // Loads the window at its first showing and shows it in the area (the main window's when none is given);
    // an open window is only brought forward.
    void afficher(QMdiArea* zone = nullptr);

    // The window's own file dialog.
    Cdlg CDLG1;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    explicit FrmExportations(QWidget* parent = nullptr);
    void Form_Load();
    void RemplirAnnees();
    void RemplirPeriodes(const QString& annee);
    void InitialiserFenetre();
    void OptExport_Click(int index);
    void HospPmsi_Click();
    void Command1_Click(int index);
    void ExporterPeriode(const ExportPeriode::Semaines& semaines);
    void activerBoutons(bool actifs);

    std::unique_ptr<Ui::FrmExportations> ui;
    std::unique_ptr<ExportPeriode> m_logique;
    QString m_connexion;
    // "1" by period, "0" by dates.
    QString m_mode;
    bool m_charge = false;
    static QPointer<FrmExportations> s_instance;
};
