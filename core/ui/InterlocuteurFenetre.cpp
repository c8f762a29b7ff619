#include "InterlocuteurFenetre.h"

#include "Ansi.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "FrmInfoDemar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>

InterlocuteurFenetre::InterlocuteurFenetre(QWidget* parent, Ouvreur ouvreur, std::chrono::milliseconds delai)
    : m_parent(parent), m_ouvreur(std::move(ouvreur)), m_delai(delai)
{
}

InterlocuteurFenetre::~InterlocuteurFenetre()
{
    finAttente();
}

void InterlocuteurFenetre::debutAttente()
{
    if (!m_curseur)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_curseur = true;
}

void InterlocuteurFenetre::finAttente()
{
    m_boite.reset();
    if (m_curseur)
        QGuiApplication::restoreOverrideCursor();
    m_curseur = false;
}

void InterlocuteurFenetre::traiterEvenements()
{
    // The keys typed meanwhile wait for the end of the command: handled now, they would go to the fields the command
    // is about to fill or to clear.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool InterlocuteurFenetre::abandonner(const QString& programme, std::chrono::milliseconds ecoule)
{
    // Until the box shows, the wait handles no window message, so no command can start meanwhile; once it
    // shows, it is modal and only its button answers.
    if (ecoule < kAvantBoite)
        return false;
    if (!m_boite) {
        m_boite = std::make_unique<QProgressDialog>(
            QStringLiteral("Attente de la fin du programme %1…").arg(QFileInfo(programme).fileName()),
            QStringLiteral("Abandonner"), 0, 0, m_parent);
        m_boite->setWindowTitle(QStringLiteral("Groupage"));
        m_boite->setWindowModality(Qt::ApplicationModal);
        m_boite->setMinimumDuration(0);
        m_boite->show();
    }
    QCoreApplication::processEvents();
    return m_boite->wasCanceled();
}

void InterlocuteurFenetre::message(const QString& texte, const QString& titre, Icone icone)
{
    (void)Dialogues::message(m_parent, texte, titre, Dialogues::icone(icone));
    // The box hands the keyboard back to the window under it: a listing this command showed, which the message
    // speaks of, is the window the user reads next, and Escape closes it.
    if (m_texte && m_texte->isVisible())
        Ecran::montrerDevant(*m_texte);
}

namespace {

QMessageBox::StandardButton bouton(Groupage::Interlocuteur::Reponse r)
{
    using R = Groupage::Interlocuteur::Reponse;
    switch (r) {
    case R::Oui:
        return QMessageBox::Yes;
    case R::Non:
        return QMessageBox::No;
    case R::Ok:
        return QMessageBox::Ok;
    case R::Annuler:
        return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

} // namespace

Groupage::Interlocuteur::Reponse InterlocuteurFenetre::question(const QString& texte, const QString& titre, Icone icone,
                                                                Boutons boutons, Reponse defaut)
{
    QMessageBox::StandardButtons offerts;
    switch (boutons) {
    case Boutons::OuiNon:
        offerts = QMessageBox::Yes | QMessageBox::No;
        break;
    case Boutons::OkAnnuler:
        offerts = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Boutons::OuiNonAnnuler:
        offerts = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    switch (Dialogues::message(m_parent, texte, titre, Dialogues::icone(icone), offerts, bouton(defaut))) {
    case QMessageBox::Yes:
        return Reponse::Oui;
    case QMessageBox::No:
        return Reponse::Non;
    case QMessageBox::Ok:
        return Reponse::Ok;
    case QMessageBox::Cancel:
        return Reponse::Annuler;
    default:
        // The box closed by its title bar or Escape: the answer that changes nothing.
        return boutons == Boutons::OuiNon ? Reponse::Non : Reponse::Annuler;
    }
}

bool InterlocuteurFenetre::confierAuBureau(const QString& fichier)
{
    return Shell::confier(Shell::kOuvrir, fichier);
}

void InterlocuteurFenetre::ouvrir(const QString& fichier)
{
    if (m_ouvreur && m_ouvreur(fichier))
        return;
    montrerTexte(fichier);
}

void InterlocuteurFenetre::montrerTexte(const QString& fichier)
{
    const QString chemin = QDir::toNativeSeparators(QFileInfo(fichier).absoluteFilePath());
    const std::optional<QStringList> lignes = Ansi::lireLignes(fichier);
    if (!lignes) {
        message(Shell::messageEchec(Shell::kOuvrir, fichier), QStringLiteral("Information"), Icone::Exclamation);
        return;
    }
    // The file's path heads its text, so that the user finds the file itself.
    QString texte = chemin + u'\n' + QString(chemin.size(), u'-') + QStringLiteral("\n\n") + lignes->join(u'\n');
    if (m_texte) {
        m_texte->setTexte(m_texte->texte() + QStringLiteral("\n\n\n") + texte);
        Ecran::montrerDevant(*m_texte);
        return;
    }
    m_texte = FrmInfoDemar::afficher(texte);
}
