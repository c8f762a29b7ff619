#include "Fusion.h"

#include "Ansi.h"
#include "BasesOuvertes.h"
#include "Environnement.h"
#include "Erreur.h"
#include "FichiersTravail.h"
#include "TextesErreurs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>

namespace {

std::chrono::milliseconds g_pause{20000};

QString natif(const QString& chemin)
{
    return QDir::toNativeSeparators(chemin);
}

Erreur nonEcrit(const QString& chemin)
{
    return Erreur(QStringLiteral("Le fichier %1 ne peut pas être écrit.").arg(natif(chemin)));
}

// A merge file's size, -1 when it does not exist.
qint64 taille(const QString& chemin)
{
    const QFileInfo info(chemin);
    return info.exists() ? info.size() : -1;
}

// Puts the file back to the size it had: what was appended since goes, and a file that did not exist goes.
bool ramener(const QString& chemin, qint64 avant)
{
    if (avant < 0)
        return !QFileInfo::exists(chemin) || QFile::remove(chemin);
    QFile f(chemin);
    return f.size() <= avant || f.resize(avant);
}

void ajouterOctets(const QString& destination, const QByteArray& octets)
{
    const qint64 avant = taille(destination);
    QFile d(destination);
    if (!d.open(QIODevice::WriteOnly | QIODevice::Append) || d.write(octets) != octets.size() || !d.flush()) {
        d.close();
        (void)ramener(destination, avant);
        throw nonEcrit(destination);
    }
}

// The line that tells what a loader's output would have said about the run, in the code page of the merge files.
QByteArray ligneDe(const QString& texte)
{
    return Ansi::encoder(texte).value_or(QByteArray()) + "\r\n";
}

// The first line of a loader's output that reports an error, or an empty text.
QString premiereErreur(const QString& sortie)
{
    const auto lignes = Ansi::lireLignesToutesFins(sortie);
    if (!lignes)
        return {};
    for (const QString& l : *lignes) {
        if (l.startsWith(QLatin1String("Erreur"), Qt::CaseInsensitive))
            return l;
    }
    return {};
}

// The lock of the merges and their loaders, taken without waiting. A disk that has no such locks (some network
// shares) leaves the merge unguarded rather than stopped.
class Verrou
{
public:
    explicit Verrou(const QString& chemin)
        : m_fd(::open(QFile::encodeName(chemin).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0)
            m_code = errno;
        else if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            m_code = EWOULDBLOCK;
    }
    ~Verrou()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;

    [[nodiscard]] int descripteur() const { return m_fd; }
    // EWOULDBLOCK while another process holds it; the cause when it could not be opened.
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_fd;
    int m_code = 0;
};

// The run a journal names.
struct Course
{
    QString chargeur;
    QString fusion;
    QString numero;
    qint64 taille = -1;
    QString donnees;
};

QByteArray ecrireJournal(const Course& c)
{
    return QStringList{c.chargeur, c.fusion, c.numero, QString::number(c.taille), c.donnees}
        .join(QLatin1Char('\n'))
        .toUtf8();
}

std::optional<Course> lireJournal(const QByteArray& octets)
{
    // The data file comes last: its name may hold anything, a line break included.
    const QStringList l = QString::fromUtf8(octets).split(QLatin1Char('\n'));
    if (l.size() < 5)
        return std::nullopt;
    Course c{l[0], l[1], l[2], -1, l.mid(4).join(QLatin1Char('\n'))};
    bool ok = false;
    c.taille = l[3].toLongLong(&ok);
    // Only one of the two merge files of the work folder: the journal never names a file to cut elsewhere.
    if (!ok || c.taille < -1 || (c.fusion != Fusion::kFusionPatients && c.fusion != Fusion::kFusionSejours))
        return std::nullopt;
    return c;
}

} // namespace

std::chrono::milliseconds Fusion::pause()
{
    return g_pause;
}

void Fusion::definirPause(std::chrono::milliseconds pause)
{
    g_pause = pause;
}

bool Fusion::fusionner(const QStringList& patients, const QStringList& sejours)
{
    const QString dossier = FichiersTravail::dossierTemp();
    if (patients.isEmpty() && sejours.isEmpty())
        return true;
    const auto fichier = [&dossier](const QString& nom) {
        return Environnement::trouverFichier(QDir(dossier).filePath(nom));
    };
    const QString sortie = fichier(kSortie);
    const auto dire = [this](const QString& texte) {
        m_interlocuteur.message(texte, QStringLiteral("Information"), Icone::Exclamation);
    };
    // A loader whose merge was stopped (the program ended) may still be loading, and would write its account over
    // this merge's: nothing starts until it has ended.
    const QString cheminVerrou = fichier(kVerrou);
    const Verrou verrou(cheminVerrou);
    if (verrou.code() == EWOULDBLOCK) {
        dire(QStringLiteral("La fusion n'a pas été lancée : un chargeur d'une fusion précédente, qui a été "
                            "interrompue, est encore en cours. Attendez qu'il ait fini, puis relancez la fusion : son "
                            "compte rendu sera d'abord ajouté aux fichiers de fusion."));
        return false;
    }
    if (verrou.descripteur() < 0) {
        dire(QStringLiteral("La fusion n'a pas été lancée.\r\nLe fichier %1 ne peut pas être créé : %2.")
                 .arg(natif(cheminVerrou), TextesErreurs::systeme(verrou.code())));
        return false;
    }
    m_verrou = verrou.descripteur();
    const auto finVerrou = qScopeGuard([this] { m_verrou = -1; });
    try {
        reprendre(fichier(kJournal), sortie);
    } catch (const Erreur& e) {
        dire(QStringLiteral("La fusion n'a pas été lancée.\r\n") + e.description());
        return false;
    }

    struct Run
    {
        const QString& chargeur;
        const QStringList& fichiers;
        const QString fusion;
    };
    for (const Run& r : {Run{kChargeurPatients, patients, fichier(kFusionPatients)},
                         Run{kChargeurSejours, sejours, fichier(kFusionSejours)}}) {
        for (int i = 0; i < r.fichiers.size(); ++i) {
            const QString quoi = QStringLiteral("%1, fichier %2 (%3)").arg(r.chargeur).arg(i + 1).arg(r.fichiers[i]);
            int code = 0;
            try {
                code = LancerChargeur(r.chargeur, r.fichiers[i], i + 1, r.fusion, sortie);
            } catch (const Erreur& e) {
                QString texte = QStringLiteral("La fusion a été interrompue : %1\r\n%2").arg(quoi, e.description());
                if (m_lance)
                    texte += QStringLiteral("\r\nCe que %1 a chargé de ce fichier peut déjà se trouver dans la base.")
                                 .arg(r.chargeur);
                dire(texte);
                return false;
            }
            if (code != 0) {
                const QString erreur = premiereErreur(sortie);
                dire(
                    QStringLiteral("La fusion a été arrêtée : %1 a échoué (%2).\r\n%3Son compte rendu a été ajouté à "
                                   "%4.")
                        .arg(quoi,
                             code < 0 ? QStringLiteral("arrêt anormal") : QStringLiteral("code de sortie %1").arg(code),
                             erreur.isEmpty() ? QString() : erreur + QStringLiteral("\r\n"), natif(r.fusion)));
                return false;
            }
        }
    }
    return true;
}

int Fusion::LancerChargeur(const QString& chargeur, const QString& fichierDonnees, int numero, const QString& fusion,
                           const QString& sortie)
{
    struct Attente
    {
        Groupage::Interlocuteur& i;
        explicit Attente(Groupage::Interlocuteur& in) : i(in)
        {
            i.debutAttente();
            i.traiterEvenements();
        }
        ~Attente()
        {
            i.traiterEvenements();
            i.finAttente();
        }
        Attente(const Attente&) = delete;
        Attente& operator=(const Attente&) = delete;
    } attente(m_interlocuteur);

    m_lance = false;
    if (QFile::exists(sortie) && !QFile::remove(sortie))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être supprimé.").arg(natif(sortie)));
    const QString journal = QFileInfo(sortie).dir().filePath(kJournal);
    const Course course{chargeur, QFileInfo(fusion).fileName(), QString::number(numero), taille(fusion),
                        fichierDonnees};
    if (!Ansi::ecrireOctets(journal, ecrireJournal(course)))
        throw nonEcrit(journal);

    int code = -1;
    std::optional<Erreur> arret;
    try {
        code = Groupage::ExecuterEtAttendre(Environnement::fichierProgramme(chargeur),
                                            {fichierDonnees, sortie, QString::number(numero)},
                                            FichiersTravail::dossierTemp(), m_interlocuteur, m_verrou);
    } catch (const Erreur& e) {
        if (e.numero() == Groupage::kProgrammeIntrouvable || e.numero() == Groupage::kLancementImpossible) {
            QFile::remove(journal);
            throw;
        }
        // Stopped before its end: it may have committed already, and its output says how far it went.
        arret = e;
    }
    m_lance = true;

    if (!arret) {
        // The window stays painted but answers nothing meanwhile (its interlocutor lets no input through).
        QElapsedTimer chrono;
        chrono.start();
        while (chrono.elapsed() < g_pause.count()) {
            m_interlocuteur.traiterEvenements();
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, g_pause.count() - chrono.elapsed())));
        }
    }

    const bool ecrite = QFile::exists(sortie);
    // An output that cannot be appended stays named by the journal: the next merge appends it.
    if (ecrite)
        AjouterAuFichier(sortie, fusion);
    // A journal left in place would have the next merge cut this output, and those after it, back out.
    if (!QFile::remove(journal) && QFileInfo::exists(journal))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être supprimé.").arg(natif(journal)));
    if (arret)
        throw *arret;
    if (!ecrite)
        throw Erreur(QStringLiteral("Le chargeur n'a pas écrit son compte rendu %1.").arg(natif(sortie)));
    return code;
}

void Fusion::reprendre(const QString& journal, const QString& sortie)
{
    if (!QFileInfo::exists(journal))
        return;
    const auto octets = Ansi::lireOctets(journal);
    const auto course = octets ? lireJournal(*octets) : std::nullopt;
    if (!course)
        throw Erreur(QStringLiteral("Le fichier %1, laissé par une fusion qui s'est arrêtée en cours, est illisible. "
                                    "Supprimez-le pour fusionner de nouveau.")
                         .arg(natif(journal)));
    const QString fusion = Environnement::trouverFichier(QFileInfo(journal).dir().filePath(course->fusion));
    // What that run had already appended goes, so that its output is not there twice or cut short.
    if (!ramener(fusion, course->taille))
        throw nonEcrit(fusion);
    const bool ecrite = QFileInfo::exists(sortie);
    const auto marque = [&](const QString& quoi) {
        return ligneDe(ecrite ? kRecupere + quoi
                              : QStringLiteral("Fusion interrompue pendant %1 : aucun compte rendu.").arg(quoi));
    };
    const QString fichierN = QStringLiteral("%1, fichier %2").arg(course->chargeur, course->numero);
    // A data file whose name the code page cannot hold is left out of the line rather than written as "?".
    QByteArray ligne = marque(fichierN + QStringLiteral(" (%1)").arg(natif(course->donnees)));
    if (ligne == "\r\n")
        ligne = marque(fichierN);
    ajouterOctets(fusion, ligne);
    if (ecrite) {
        try {
            AjouterAuFichier(sortie, fusion);
        } catch (const Erreur&) {
            (void)ramener(fusion, course->taille);
            throw;
        }
    }
    if (!QFile::remove(journal)) {
        (void)ramener(fusion, course->taille);
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être supprimé.").arg(natif(journal)));
    }
}

void Fusion::AjouterAuFichier(const QString& source, const QString& destination)
{
    BasesOuvertes::verifier(source);
    BasesOuvertes::verifier(destination);
    QFile s(source);
    if (!s.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(natif(source)));
    const qint64 avant = taille(destination);
    QFile d(destination);
    if (!d.open(QIODevice::WriteOnly | QIODevice::Append))
        throw nonEcrit(destination);
    const auto echec = [&](const Erreur& e) {
        d.close();
        (void)ramener(destination, avant);
        return e;
    };
    while (!s.atEnd()) {
        const QByteArray bloc = s.read(1 << 16);
        if (bloc.isEmpty() && s.error() != QFileDevice::NoError)
            throw echec(Erreur(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(natif(source))));
        if (d.write(bloc) != bloc.size())
            throw echec(nonEcrit(destination));
    }
    if (!d.flush())
        throw echec(nonEcrit(destination));
}
