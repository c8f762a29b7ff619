#pragma once

#include "Analyses.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QTreeWidgetItem;

namespace Ui {
class FrmAnalyser;
}

// "Analyser": the four consistency analyses of the main database in one read-only tree, filled once when
// the window loads. A new window per use, each with its own connection, closed with the window.
class FrmAnalyser : public QWidget
{
    Q_OBJECT

public:
    // Where each node keeps its key and the key of its picture.
    static constexpr int kRoleCle = Qt::UserRole;
    static constexpr int kRoleImage = Qt::UserRole + 1;

    explicit FrmAnalyser(QWidget* parent = nullptr);
    ~FrmAnalyser() override;

    // Opens the window's connection; set before the window loads. A database that cannot be opened is told
    // when it loads.
    void setConnection(const QString& chaineConnexion);
    // Accepted from callers that hand one over, and not used: the window reads through its own connection.
    void setRecordset(QObject* recordset);

    // Fills the tree: the four analyses in order, then the colouring of the parents. A failure is told and
    // the window stays open with what it could show.
    void Form_Load();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ajouterNoeuds(const Analyses::Resultat& r);
    void ColorerNoeudsParents();
    void signaler(const Erreur& e);
    // Empties the tree and closes the connection.
    void Form_Unload();

    std::unique_ptr<Ui::FrmAnalyser> ui;
    std::unique_ptr<Analyses> m_analyses;
    std::optional<Erreur> m_erreurConnexion;
    QHash<QString, QTreeWidgetItem*> m_noeuds;
};
