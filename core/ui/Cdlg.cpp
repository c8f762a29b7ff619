#include "Cdlg.h"

#include "Dialogues.h"
#include "Reglages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString motifsQt(const QString& motifs)
{
    QStringList l;
    const QStringList parts = motifs.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const QString m = p.trimmed();
        if (!m.isEmpty())
            l << (m == QLatin1String("*.*") ? QStringLiteral("*") : m);
    }
    return l.isEmpty() ? QStringLiteral("*") : l.join(QLatin1Char(' '));
}

} // namespace

QStringList Cdlg::entreesQt(const QString& filtre)
{
    // Qt reads the patterns from the label's last parentheses, so the label's own "(*.txt)" is replaced
    // by the entry's patterns; names are matched without regard to case by Qt's dialog.
    static const QRegularExpression parentheses(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filtre.split(QLatin1Char('|'));
    QStringList entrees;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString libelle = parts[i].trimmed();
        const QString motifs = motifsQt(parts[i + 1]);
        if (libelle.endsWith(QLatin1Char('(') + motifs + QLatin1Char(')'))) {
            entrees << libelle;
            continue;
        }
        libelle.remove(parentheses);
        entrees << libelle + QStringLiteral(" (") + motifs + QLatin1Char(')');
    }
    return entrees;
}

bool Cdlg::ouvrir(QWidget* parent)
{
    return afficher(parent, false);
}

bool Cdlg::enregistrer(QWidget* parent)
{
    return afficher(parent, true);
}

bool Cdlg::afficher(QWidget* parent, bool enregistrement)
{
    const QStringList entrees = entreesQt(filtre);
    // Before any file is chosen, a file to write goes to the export folder of the settings rather than wherever
    // the program was started.
    QString depart = nomFichier;
    if (depart.isEmpty() && enregistrement) {
        const QString exports = Reglages::fichier(Reglages::Cle::kExport).trimmed();
        if (!exports.isEmpty() && QFileInfo(exports).isDir())
            depart = exports;
    }
    QString choisi;
    if (Dialogues::Test::actif()) {
        const QString f = entrees.join(QStringLiteral(";;"));
        choisi = enregistrement ? Dialogues::fichierEnregistrer(parent, titre, depart, f)
                                : Dialogues::fichierOuvrir(parent, titre, depart, f);
        const int entree = Dialogues::Test::filtreChoisi(filtre, indexFiltre);
        if (!choisi.isEmpty())
            indexFiltre = entree;
    } else {
        const auto d = Dialogues::dialogueFichier(parent, titre, QString(), QString(),
                                                  enregistrement ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d->setOption(QFileDialog::DontConfirmOverwrite, !(drapeaux & kConfirmerRemplacement));
        d->setDefaultSuffix(extensionDefaut);
        d->setNameFilters(entrees);
        if (indexFiltre >= 1 && indexFiltre <= entrees.size())
            d->selectNameFilter(entrees[indexFiltre - 1]);
        if (!nomFichier.isEmpty())
            d->selectFile(nomFichier);
        else if (!depart.isEmpty())
            d->setDirectory(depart);
        if (d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty()) {
            choisi = d->selectedFiles().constFirst();
            const auto i = entrees.indexOf(d->selectedNameFilter());
            if (i >= 0)
                indexFiltre = static_cast<int>(i) + 1;
        }
    }
    if (choisi.isEmpty())
        return false;
    // The dialog adds it itself; an answer of the test hook gets it here.
    if (!extensionDefaut.isEmpty() && QFileInfo(choisi).suffix().isEmpty())
        choisi += QLatin1Char('.') + extensionDefaut;
    nomFichier = choisi;
    return true;
}

Cdlg& CDLG()
{
    static Cdlg c;
    return c;
}
