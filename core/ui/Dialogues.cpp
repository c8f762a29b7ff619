/*
 * Shows message boxes, text prompts and file choosers, or, while test mode is on, records each
 * request and answers it from queued replies without showing anything. One static state holds the
 * test flag, queues of buttons, texts and filter entries, the list of requests seen and a hook.
 * Each public dialog checks the flag first: when set, it appends a Vu, runs the hook, then takes
 * the next queued answer or falls back to a default. File choosers use Qt's own widget, with sizes
 * and dates written in the program's locale.
 */
#include "Dialogues.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>

namespace {

// Each queue is read from the front, so replies are used in the order they were queued; an empty
// queue gives each request its own fallback answer.
struct Etat
{
    bool actif = false;
    std::deque<QMessageBox::StandardButton> boutons;
    std::deque<QString> textes;
    std::deque<int> filtres;
    std::vector<Dialogues::Vu> vus;
    std::function<void()> auPassage;
};

Etat& etat()
{
    // A function-local static is built on first use, so the state exists whichever dialog or test
    // call comes first.
    static Etat e;
    return e;
}

// The hook runs after the request is recorded and before its answer is taken, so it can read vus()
// or queue the reply just in time.
void passer()
{
    if (etat().auPassage)
        etat().auPassage();
}

// An empty queue gives a null QString, the same value a cancelled prompt or file chooser returns,
// so a test that queued no text sees a cancel.
QString texteSuivant()
{
    Etat& e = etat();
    if (e.textes.empty())
        return {};
    QString t = e.textes.front();
    e.textes.pop_front();
    return t;
}

// The file dialog's model writes sizes and dates in the system's locale, which is the session's and need not
// be French; the program's own locale is.
class FichiersEnFrancais : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of columns 1 and 3 is rewritten; other roles, other columns and cells
    // whose display text is empty pass through unchanged.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        const auto* fichiers = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !fichiers || v.toString().isEmpty())
            return v;
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1)
            return QLocale().formattedDataSize(fichiers->size(source));
        if (index.column() == 3)
            return QLocale().toString(fichiers->lastModified(source), QLocale::ShortFormat);
        return v;
    }
};

QString choisirFichier(QWidget* parent, const QString& titre, const QString& dossier, const QString& filtre,
                       QFileDialog::AcceptMode mode)
{
    const auto d = Dialogues::dialogueFichier(parent, titre, dossier, filtre, mode);
    // The dialog belongs to the unique_ptr and is deleted on return; an accepted dialog with no
    // selected file counts as a cancel.
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return {};
    return d->selectedFiles().constFirst();
}

// Walks the flags from the lowest bit up, so the lowest set button wins: Ok|Cancel gives Ok, whose
// value is lower; an empty set gives Ok.
QMessageBox::StandardButton premierBouton(QMessageBox::StandardButtons boutons)
{
    for (unsigned b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1) {
        if (boutons.testFlag(static_cast<QMessageBox::StandardButton>(b)))
            return static_cast<QMessageBox::StandardButton>(b);
    }
    return QMessageBox::Ok;
}

} // namespace

namespace Dialogues {

QMessageBox::Icon icone(Icone icone)
{
    // Aucune, and any value outside the enum, fall through to NoIcon.
    switch (icone) {
    case Icone::Information:
        return QMessageBox::Information;
    case Icone::Exclamation:
        return QMessageBox::Warning;
    case Icone::Question:
        return QMessageBox::Question;
    case Icone::Aucune:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton message(QWidget* parent, const QString& texte, const QString& titre,
                                    QMessageBox::Icon icone, QMessageBox::StandardButtons boutons,
                                    QMessageBox::StandardButton defaut)
{
    Etat& e = etat();
    // In test mode the answer is the next queued button, else defaut, else the lowest button of
    // the set.
    if (e.actif) {
        e.vus.push_back({Vu::Genre::Message, titre, texte, icone, boutons, defaut});
        passer();
        if (!e.boutons.empty()) {
            const auto b = e.boutons.front();
            e.boutons.pop_front();
            return b;
        }
        return defaut != QMessageBox::NoButton ? defaut : premierBouton(boutons);
    }
    const auto box = boiteMessage(parent, texte, titre, icone, boutons, defaut);
    // exec returns the clicked standard button as an int.
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::unique_ptr<QMessageBox> boiteMessage(QWidget* parent, const QString& texte, const QString& titre,
                                          QMessageBox::Icon icone, QMessageBox::StandardButtons boutons,
                                          QMessageBox::StandardButton defaut)
{
    auto box = std::make_unique<QMessageBox>(icone, titre, texte, boutons, parent);
    if (defaut != QMessageBox::NoButton)
        box->setDefaultButton(defaut);
    // The box takes the width of its text: a short text under a long title would have the title cut. The title
    // bar also holds the window's icon and buttons.
    constexpr int kCadreTitre = 140;
    // A title 200 pixels wide gives a 340-pixel spacer across every column of a new bottom row,
    // which sets the box's least width.
    const int largeur =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(titre) + kCadreTitre;
    // With a layout that is not a grid no spacer is added, and the width follows the text alone.
    if (auto* grille = qobject_cast<QGridLayout*>(box->layout()))
        grille->addItem(new QSpacerItem(largeur, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grille->rowCount(), 0,
                        1, grille->columnCount());
    return box;
}

void information(QWidget* parent, const QString& texte, const QString& titre)
{
    (void)message(parent, texte, titre, QMessageBox::Information, QMessageBox::Ok);
}

QString saisie(QWidget* parent, const QString& invite, const QString& titre, const QString& defaut)
{
    Etat& e = etat();
    if (e.actif) {
        e.vus.push_back({Vu::Genre::Saisie, titre, invite});
        passer();
        return texteSuivant();
    }
    bool ok = false;
    const QString t = QInputDialog::getText(parent, titre, invite, QLineEdit::Normal, defaut, &ok);
    // A cancel gives a null string, not defaut.
    return ok ? t : QString();
}

QString fichierOuvrir(QWidget* parent, const QString& titre, const QString& dossier, const QString& filtre)
{
    Etat& e = etat();
    if (e.actif) {
        // For a file request the folder goes in the Vu's text; its filter is noted later by
        // filtreChoisi.
        e.vus.push_back({Vu::Genre::Fichier, titre, dossier});
        passer();
        return texteSuivant();
    }
    return choisirFichier(parent, titre, dossier, filtre, QFileDialog::AcceptOpen);
}

QString fichierEnregistrer(QWidget* parent, const QString& titre, const QString& dossier, const QString& filtre)
{
    Etat& e = etat();
    if (e.actif) {
        e.vus.push_back({Vu::Genre::Fichier, titre, dossier});
        passer();
        return texteSuivant();
    }
    return choisirFichier(parent, titre, dossier, filtre, QFileDialog::AcceptSave);
}

std::unique_ptr<QFileDialog> dialogueFichier(QWidget* parent, const QString& titre, const QString& dossier,
                                             const QString& filtre, QFileDialog::AcceptMode mode)
{
    auto d = std::make_unique<QFileDialog>(parent, titre, dossier, filtre);
    // Qt applies a proxy model only to its own dialog, not to a native one.
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The proxy is a child of the dialog and is deleted with it.
    d->setProxyModel(new FichiersEnFrancais(d.get()));
    return d;
}

namespace Test {

void activer()
{
    etat().actif = true;
    // Replies and records left over from an earlier test are dropped.
    effacer();
}

void desactiver()
{
    // Assigning a fresh Etat clears the flag and the hook as well as every queue.
    etat() = Etat{};
}

bool actif()
{
    return etat().actif;
}

void repondre(QMessageBox::StandardButton b)
{
    etat().boutons.push_back(b);
}

void repondreTexte(const QString& t)
{
    etat().textes.push_back(t);
}

void repondreFiltre(int entree)
{
    etat().filtres.push_back(entree);
}

// Notes the filter and its preselected entry on the latest request, then returns the next queued
// entry: preset 1 with 3 queued gives 3, with none queued gives 1.
int filtreChoisi(const QString& filtre, int preset)
{
    Etat& e = etat();
    if (!e.vus.empty()) {
        e.vus.back().filtre = filtre;
        e.vus.back().indexFiltre = preset;
    }
    if (e.filtres.empty())
        return preset;
    const int entree = e.filtres.front();
    e.filtres.pop_front();
    return entree;
}

const std::vector<Vu>& vus()
{
    return etat().vus;
}

void auPassage(std::function<void()> f)
{
    etat().auPassage = std::move(f);
}

QStringList textesVus()
{
    QStringList l;
    for (const Vu& v : etat().vus)
        l << v.texte;
    return l;
}

void effacer()
{
    // The hook is cleared along with the queues, so a later request runs no hook left from an
    // earlier test.
    etat().auPassage = nullptr;
    etat().boutons.clear();
    etat().textes.clear();
    etat().filtres.clear();
    etat().vus.clear();
}

} // namespace Test
} // namespace Dialogues
