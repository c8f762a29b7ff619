/*
 * Runs the folder dialog and the installation it starts. The constructor reads the settings from
 * the updater's own folder, runs the start checks, opens the list on their folder, then creates
 * the hidden wait window. allerA rebuilds the folder list and keeps the path label and the volume
 * box in step. OK checks the chosen folder, installs synchronously under a busy cursor while the
 * wait window shows, then hands over to that window. The ways out (Annuler when confirmed,
 * closing, the wait window's OK) all leave through the termine signal.
 */
#include "Tfprinc.h"

#include "DialoguesSetup.h"
#include "Dossiers.h"
#include "Maj.h"
#include "TfAttente.h"
#include "ui_Tfprinc.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace {

constexpr int roleChemin = Qt::UserRole;

// The installation's messages as the updater's plain message boxes, above the wait window.
class InterlocuteurBoites : public Maj::Interlocuteur
{
public:
    explicit InterlocuteurBoites(QWidget* parent) : m_parent(parent) {}
    void message(const QString& texte, const QString& titre) override
    {
        // Parented to the wait window given at construction, so the messages sit above it.
        DialoguesSetup::simple(m_parent, texte, titre);
    }

private:
    QWidget* m_parent;
};

// The busy cursor, restored when it goes out of scope.
class Sablier
{
public:
    Sablier() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QGuiApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

} // namespace

Tfprinc::Tfprinc(QString dossierPropre, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_ui(std::make_unique<Ui::fprinc>()), m_propre(std::move(dossierPropre))
{
    m_ui->setupUi(this);
    // Settings come from the updater's own folder, not from the folder the user picks later.
    const Maj::Reglages reglages = Maj::lireReglages(m_propre);
    setWindowTitle(reglages.titrefen);

    connect(m_ui->btnOK, &QPushButton::clicked, this, &Tfprinc::btnOKClick);
    connect(m_ui->btnAnnul, &QPushButton::clicked, this, &Tfprinc::btnAnnulClick);
    connect(m_ui->lstRep, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { allerA(item->data(roleChemin).toString()); });
    // activated fires only on a user choice, so the programmatic changes made below do not trigger
    // it.
    connect(m_ui->lstLect, &QComboBox::activated, this, &Tfprinc::lstLectChange);
    // Enter opens the folder chosen in the list rather than pressing OK.
    m_ui->lstRep->installEventFilter(this);

    remplirLecteurs();
    const Maj::Depart depart = Maj::preparer(reglages);
    // The dialog is not shown yet, hence no parent; the error does not stop the start, and the
    // list still opens.
    if (!depart.erreur.isEmpty())
        DialoguesSetup::erreur(nullptr, depart.erreur);
    // An empty folder from the checks falls back to the process's current folder.
    allerA(depart.dossier.isEmpty() ? QDir::currentPath() : depart.dossier);

    // Created only after the start checks and left hidden; its termine is forwarded as this
    // dialog's termine, the signal Main waits on.
    m_attente = std::make_unique<TfAttente>();
    connect(m_attente.get(), &TfAttente::termine, this, &Tfprinc::termine);
}

Tfprinc::~Tfprinc() = default;

TfAttente& Tfprinc::attente() const
{
    return *m_attente;
}

QString Tfprinc::dossierCourant() const
{
    return m_dossier;
}

void Tfprinc::allerA(const QString& dossier)
{
    // Made absolute and cleaned so the equality test below can match an item's path; for example,
    // "a/./b/" under /x becomes /x/a/b.
    m_dossier = QDir::cleanPath(QFileInfo(dossier).absoluteFilePath());
    const QIcon ouvert = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon ferme = style()->standardIcon(QStyle::SP_DirClosedIcon);
    m_ui->lstRep->clear();
    for (const Dossiers::Element& e : Dossiers::contenu(m_dossier)) {
        // Each level indents by three spaces, so an entry at level 2 gets six spaces before its
        // name; entries flagged open get the open-folder icon.
        auto* item = new QListWidgetItem(e.ouvert ? ouvert : ferme, QString(e.niveau * 3, QLatin1Char(' ')) + e.nom,
                                         m_ui->lstRep);
        item->setData(roleChemin, e.chemin);
        // Selection needs the element's path in the same cleaned form as m_dossier; otherwise no
        // item becomes current.
        if (e.chemin == m_dossier)
            m_ui->lstRep->setCurrentItem(item);
    }
    lstRepChange();
    montrerLecteurDe(m_dossier);
}

bool Tfprinc::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == m_ui->lstRep && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        // Enter acts only when an item is selected; consuming it keeps it from reaching the list
        // or the dialog's default OK button.
        if ((touche == Qt::Key_Return || touche == Qt::Key_Enter) && m_ui->lstRep->currentItem()) {
            allerA(m_ui->lstRep->currentItem()->data(roleChemin).toString());
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

void Tfprinc::lstRepChange()
{
    m_ui->etqNomRep->setText(m_dossier);
    m_ui->etqNomRep->setToolTip(m_dossier);
}

void Tfprinc::remplirLecteurs()
{
    // Blocks the combo's signals while it is rebuilt.
    const QSignalBlocker bloque(m_ui->lstLect);
    m_ui->lstLect->clear();
    for (const QString& racine : Dossiers::volumes())
        m_ui->lstLect->addItem(racine, racine);
}

void Tfprinc::montrerLecteurDe(const QString& dossier)
{
    const QString volume = Dossiers::volumeDe(dossier);
    const QSignalBlocker bloque(m_ui->lstLect);
    int index = m_ui->lstLect->findData(volume);
    // A volume not already listed is appended, so the box can still show it.
    if (index < 0) {
        m_ui->lstLect->addItem(volume, volume);
        index = m_ui->lstLect->count() - 1;
    }
    m_ui->lstLect->setCurrentIndex(index);
}

void Tfprinc::lstLectChange(int index)
{
    const QString racine = m_ui->lstLect->itemData(index).toString();
    // On an unreadable root the folder stays as it was, and the combo goes back to that folder's
    // volume.
    if (!Dossiers::lisible(racine)) {
        DialoguesSetup::information(this, QStringLiteral("Problème sur le lecteur ") + racine);
        montrerLecteurDe(m_dossier);
        return;
    }
    allerA(racine);
}

void Tfprinc::btnOKClick()
{
    const QString cible = m_dossier;
    // A non-empty text means the folder is refused: it is shown, and the dialog stays open with
    // nothing installed.
    const QString refus = Maj::refus(m_propre, cible);
    if (!refus.isEmpty()) {
        DialoguesSetup::information(this, refus);
        return;
    }
    Maj::Resultat resultat;
    {
        // The braces end the busy cursor before the warning below, so that box appears with the
        // normal cursor.
        const Sablier sablier;
        // The dialog hides and the wait window paints its text before Installer blocks the event
        // loop.
        hide();
        m_attente->afficherTravail(QStringLiteral("Extraction des fichiers ..."));
        InterlocuteurBoites interlocuteur(m_attente.get());
        resultat = Maj::Installer(m_propre, cible, interlocuteur);
    }
    // Shown above the wait window, before its closing text and while its OK button is still
    // hidden.
    if (resultat.modulesEnAttente)
        DialoguesSetup::information(
            m_attente.get(),
            QStringLiteral("ATTENTION : il vous reste encore la mise à jour des modules à effectuer dans Kardelo !"));
    // From here the wait window's OK, Escape or close emits termine.
    m_attente->terminer(resultat.texteFin);
}

void Tfprinc::btnAnnulClick()
{
    // A no, or under the test hook an empty answer queue, keeps the dialog open.
    if (DialoguesSetup::confirmer(this, QStringLiteral("Voulez-vous vraiment quitter le progamme ?"))) {
        hide();
        Q_EMIT termine();
    }
}

void Tfprinc::reject()
{
    // Hides the dialog, then emits termine without asking for confirmation.
    QDialog::reject();
    Q_EMIT termine();
}
