#include "Form6.h"
#include "ui_Form6.h"

#include "Ansi.h"
#include "ArbreSejours.h"
#include "Base.h"
#include "Class1.h"
#include "Class2.h"
#include "Class3.h"
#include "Class4.h"
#include "Clavier.h"
#include "Commande.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Environnement.h"
#include "FiltreGuillemets.h"
#include "FrmInfoDemar.h"
#include "InterlocuteurFenetre.h"
#include "ListePatients.h"
#include "Reglages.h"
#include "Semaines.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <optional>

QPointer<Form6> Form6::s_instance;
QPointer<QMdiArea> Form6::s_zone;

namespace {

constexpr int kRoleCle = Qt::UserRole;

QIcon image(const QString& cle)
{
    return QIcon(QStringLiteral(":/form6/%1.png").arg(cle));
}

// Ctrl without Shift, Alt or Meta: the letter shortcuts of the list and the tree.
bool ctrlSeul(Qt::KeyboardModifiers etat)
{
    return (etat & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) ==
           Qt::ControlModifier;
}

bool entree(int touche)
{
    return touche == Qt::Key_Return || touche == Qt::Key_Enter;
}

// The button a key of the list stands for ("" for none); "Suppr" is the grid's own delete request.
QString boutonGrille(int touche, Qt::KeyboardModifiers etat)
{
    if (touche == Qt::Key_Insert)
        return QStringLiteral("PatA");
    if (entree(touche) || (touche == Qt::Key_M && ctrlSeul(etat)))
        return QStringLiteral("PatM");
    if (touche == Qt::Key_Delete)
        return QStringLiteral("Suppr");
    return {};
}

QString boutonArbre(int touche, Qt::KeyboardModifiers etat)
{
    const bool ctrl = ctrlSeul(etat);
    if (touche == Qt::Key_Insert || (touche == Qt::Key_A && ctrl))
        return QStringLiteral("SejA");
    if (touche == Qt::Key_Delete || (touche == Qt::Key_S && ctrl))
        return QStringLiteral("SejS");
    if (entree(touche) || (touche == Qt::Key_M && ctrl))
        return QStringLiteral("SejM");
    if (touche == Qt::Key_X && ctrl)
        return QStringLiteral("SejCouper");
    if (touche == Qt::Key_V && ctrl)
        return QStringLiteral("SejColler");
    if (touche == Qt::Key_Escape)
        return QStringLiteral("SejAnnuler");
    return {};
}

// What a key typed in the list looks for: its first character when a row may begin with it, "" for a text that
// shows and that no row begins with (a space), nothing for a key that is not text (Tab, Enter, Escape, Backspace).
// A text is never left to the view, whose own search reads the rows one by one.
std::optional<QString> caractereCherche(const QKeyEvent& k)
{
    const QString texte = k.text();
    if (texte.isEmpty() || (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    const QList<uint> cars = texte.toUcs4();
    if (std::any_of(cars.begin(), cars.end(), [](uint c) { return QChar::category(c) == QChar::Other_Control; }))
        return std::nullopt;
    const uint premier = cars.front();
    if (!QChar::isPrint(premier) || QChar::isSpace(premier))
        return QString();
    return texte.left(QChar::requiresSurrogates(premier) ? 2 : 1);
}

// The grid's row selector: a triangle at the current row, as the deletion's message describes it, and the row
// marked for deletion (by a click on its selector or Shift+Space) drawn in the colour of a selection.
class SelecteurLignes : public QHeaderView
{
public:
    SelecteurLignes(QTableView& grille, std::function<int()> marquee)
        : QHeaderView(Qt::Vertical, &grille), m_grille(grille), m_marquee(std::move(marquee))
    {
        setSectionsClickable(true);
        setHighlightSections(true);
        setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

protected:
    void paintSection(QPainter* p, const QRect& r, int ligne) const override
    {
        QHeaderView::paintSection(p, r, ligne);
        const bool courante = m_grille.currentIndex().isValid() && m_grille.currentIndex().row() == ligne;
        const bool marquee = m_marquee() == ligne;
        if (!courante && !marquee)
            return;
        p->save();
        // The style leaves its own clip after drawing the section.
        p->setClipRect(r);
        if (marquee) {
            QColor fond = palette().color(QPalette::Highlight);
            fond.setAlpha(128);
            p->fillRect(r.adjusted(1, 1, -1, -1), fond);
        }
        if (courante) {
            const int cote = largeurMarque(r.height());
            const int haut = r.top() + (r.height() - cote) / 2;
            const QPolygon triangle({QPoint(r.left() + 3, haut), QPoint(r.left() + 3 + cote / 2, haut + cote / 2),
                                     QPoint(r.left() + 3, haut + cote)});
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(palette().color(QPalette::WindowText));
            p->drawPolygon(triangle);
        }
        p->restore();
    }
    // Room at the left for the triangle.
    QSize sectionSizeFromContents(int ligne) const override
    {
        QSize taille = QHeaderView::sectionSizeFromContents(ligne);
        taille.rwidth() += largeurMarque(taille.height()) / 2 + 6;
        return taille;
    }

private:
    static int largeurMarque(int hauteur) { return std::max(6, hauteur / 2); }

    QTableView& m_grille;
    std::function<int()> m_marquee;
};

struct Bouton
{
    const char* cle;
    const char* bulle;
    const char* image;
    // The keys of the list (patients) or the tree (stays) that stand for the button, named in its tooltip: Tab
    // never reaches the toolbars.
    const char* touches;
};

const Bouton kPatients[] = {{"PatA", "Créer un patient", "ajout", "Inser"},
                            {"PatM", "Modifier un patient", "modif", "Entrée ou Ctrl+M"},
                            {"PatS", "Supprimer un patient", "suppr", "Maj+Espace, puis Suppr"},
                            {"PatV", "Afficher la fiche d'un patient", "visu", nullptr},
                            {"PatI", "Imprimer la fiche d'un patient", "print", nullptr}};
const Bouton kSejours[] = {{"SejA", "Création d'un Séjour /Mvt /Rhs", "ajout", "Inser ou Ctrl+A"},
                           {"SejM", "Modifier (Visualiser) un Séjour /Mvt /Rhs", "modif", "Entrée ou Ctrl+M"},
                           {"SejS", "Supprimer un Séjour /Mvt /Rhs", "suppr", "Suppr ou Ctrl+S"},
                           {"SejV", "Afficher la feuille Séjour /Mvt /Rhs", "visu", nullptr},
                           {"SejI", "Imprimer un Séjour", "print", nullptr},
                           {"SejCouper", "Couper un Séjour", "couper", "Ctrl+X"},
                           {"SejColler", "Coller un Séjour", "coller", "Ctrl+V"},
                           {"SejAnnuler", "Annuler le dernier Couper-Coller", "annuler", "Échap"}};

QString bulle(const Bouton& b)
{
    const QString texte = QString::fromUtf8(b.bulle);
    return b.touches ? texte + QStringLiteral(" (") + QString::fromUtf8(b.touches) + u')' : texte;
}

} // namespace

static void initialiserImages()
{
    Q_INIT_RESOURCE(form6);
}

Form6* Form6::partage()
{
    if (s_instance)
        return s_instance;
    auto* f = new Form6;
    s_instance = f;
    f->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiSubWindow* sous = Ecran::montrerDansZone(*f, s_zone))
        sous->setWindowIcon(image(QStringLiteral("s")));
    f->Form_Load();
    // The keyboard starts in the patient list, whose keys run the patient commands.
    f->ui->DataGrid1->setFocus();
    return f;
}

void Form6::rafraichirPartage(Focus focus)
{
    try {
        partage()->Rafraichir(focus);
    } catch (const std::exception&) {
    }
}

void Form6::rafraichirApresFermeture(Focus focus)
{
    const QPointer<QMdiArea> zone = Ecran::zoneMdi();
    const bool dansZone = zone != nullptr;
    // A browser still there when the window closes, and gone since, was closed along with it (every other window
    // closed for another database): it is not opened again.
    const bool ouvertAvant = !s_instance.isNull();
    QTimer::singleShot(0, qApp, [zone, dansZone, focus, ouvertAvant] {
        if ((dansZone && (!zone || !zone->window()->isVisible())) || (ouvertAvant && !s_instance))
            return;
        rafraichirPartage(focus);
    });
}

void Form6::afficher(QMdiArea* zone)
{
    definirZone(zone);
    Form6* f = partage();
    Ecran::ramenerDevant(*f);
}

Form6* Form6::ouvert()
{
    return s_instance;
}

void Form6::definirZone(QMdiArea* zone)
{
    s_zone = zone;
}

Form6::Form6(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Form6>())
{
    initialiserImages();
    ui->setupUi(this);
    creerBarres();

    // Keys of the clicked node and of its stay, read by the stay commands; never shown.
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->hide();
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->hide();

    ui->Command1->setIcon(image(QStringLiteral("aide")));
    for (char c = 'A'; c <= 'Z'; ++c)
        ui->Combo1->addItem(QString(QLatin1Char(c)));
    ui->Combo1->setCurrentIndex(-1);
    ui->Combo1->setEditText(QStringLiteral("Nom commence par?"));
    ui->DataGrid1->setVerticalHeader(new SelecteurLignes(
        *ui->DataGrid1, [this] { return m_ligneMarquee; })); // NOLINT(cppcoreguidelines-owning-memory)
    // Tab leaves the grid for the tree below it; the arrows move within it.
    ui->DataGrid1->setTabKeyNavigation(false);
    ui->DataGrid1->horizontalHeader()->setSectionsClickable(true);
    ui->DataGrid1->horizontalHeader()->setStretchLastSection(true);
    ui->DataGrid1->verticalHeader()->setDefaultSectionSize(ui->DataGrid1->fontMetrics().height() + 6);
    ui->grille->setRowStretch(0, 1);
    ui->grille->setRowStretch(1, 1);

    Clavier::toutSelectionner(*ui->Text1);
    ui->DataGrid1->installEventFilter(this);
    ui->TreeView1->installEventFilter(this);
    auto* guillemets = new FiltreGuillemets(this);
    guillemets->surveiller(ui->Text1);
    guillemets->surveiller(ui->Combo1->lineEdit());

    connect(ui->Command1, &QToolButton::clicked, this, &Form6::Command1_Click);
    connect(ui->Check1, &QCheckBox::clicked, this, &Form6::Check1_Click);
    connect(ui->Combo1->lineEdit(), &QLineEdit::textEdited, this, &Form6::Combo1_Change);
    connect(ui->Combo1, &QComboBox::activated, this, &Form6::Combo1_Change);
    connect(ui->Text1, &QLineEdit::returnPressed, this, &Form6::Text1_Entree);
    connect(ui->DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Form6::DataGrid1_HeadClick);
    connect(ui->TreeView1, &QTreeWidget::itemExpanded, this, &Form6::TreeView1_Expand);
    connect(ui->TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeView1_NodeClick(n); });
    // The context follows the current node however it became current, so that a command acts on the node shown.
    connect(ui->TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* n) { TreeView1_NodeClick(n); });
    connect(ui->TreeView1, &QTreeWidget::itemDoubleClicked, this, &Form6::TreeView1_DblClick);
    connect(ui->DataGrid1, &QTableView::doubleClicked, this, &Form6::DataGrid1_DblClick);
    connect(ui->DataGrid1->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int ligne) { marquerLigne(ligne); });
    // Escape in the tree takes back the last cut and paste: the window closes by Ctrl+W.
    Clavier::echapPropre(*this);
}

Form6::~Form6()
{
    // The view lets go of the list first: the list's last reset must not reach the tree of a window whose
    // members are already going.
    ui->DataGrid1->setModel(nullptr);
    // Nor may the tree, emptied as it goes, set the context of a window that is going.
    disconnect(ui->TreeView1, nullptr, this, nullptr);
}

void Form6::creerBarres()
{
    auto creer = [this](const char* nom, const auto& boutons) {
        auto* barre = new QToolBar(this);
        barre->setObjectName(QLatin1String(nom));
        barre->setOrientation(Qt::Vertical);
        barre->setIconSize(QSize(16, 16));
        for (const Bouton& b : boutons) {
            QAction* a = barre->addAction(image(QLatin1String(b.image)), QString());
            a->setObjectName(QLatin1String(b.cle));
            a->setToolTip(bulle(b));
            a->setEnabled(false);
        }
        return barre;
    };
    Toolbar1 = creer("Toolbar1", kPatients);
    Toolbar2 = creer("Toolbar2", kSejours);
    for (const Bouton& b : kPatients) {
        auto* a = Toolbar1->findChild<QAction*>(QLatin1String(b.cle));
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, c = QString::fromLatin1(b.cle)] { lancer1(c); });
    }
    for (const Bouton& b : kSejours) {
        const QString cle = QString::fromLatin1(b.cle);
        auto* a = Toolbar2->findChild<QAction*>(cle);
        // Paste and undo wait for a cut.
        a->setEnabled(cle != QLatin1String("SejColler") && cle != QLatin1String("SejAnnuler"));
        // Shown, as the toolbar always had it, but it acts on no node.
        if (cle != QLatin1String("SejV"))
            connect(a, &QAction::triggered, this, [this, cle] { lancer2(cle); });
    }
    ui->grille->addWidget(Toolbar1, 0, 0, Qt::AlignTop);
    ui->grille->addWidget(Toolbar2, 1, 0, Qt::AlignTop);
}

void Form6::Form_Load()
{
    m_catalogue = std::make_unique<Class3>();
    try {
        m_connexion = Reglages::connexionBase();
        m_propre = std::make_unique<Base::Connexion>(m_connexion);
        m_liste = std::make_unique<ListePatients>(m_connexion);
        ui->DataGrid1->setModel(m_liste.get());
        connect(ui->DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& courant) {
                    if (courant.row() != m_ligneMarquee)
                        m_ligneMarquee = -1;
                    ui->DataGrid1->verticalHeader()->viewport()->update();
                    RemplirArbre();
                });
        m_arbre = std::make_unique<ArbreSejours>(m_connexion);
    } catch (const Erreur& e) {
        signaler(e);
        return;
    }
    (void)changerListe([this] { m_liste->ChargerPatients(); });
    // Reports its own failure; the browser goes on without labels from the catalogue.
    m_catalogue->OuvrirConn();
    apresListe();
}

void Form6::signaler(const Erreur& e, const QString& titre, QMessageBox::Icon icone)
{
    (void)Dialogues::message(this, QString::number(e.numero()) + u'\n' + e.description(), titre, icone);
}

void Form6::signalerSource(const Erreur& e, const QString& titre)
{
    (void)Dialogues::message(this, QStringLiteral("Vantor (%1)\n%2").arg(e.numero()).arg(e.description()), titre,
                             QMessageBox::NoIcon);
}

void Form6::apresListe()
{
    montrerFiltre();
    m_ligneMarquee = -1;
    if (m_liste->rowCount() > 0)
        ui->DataGrid1->selectionModel()->setCurrentIndex(m_liste->index(0, 0), QItemSelectionModel::NoUpdate);
    else
        RemplirArbre();
}

bool Form6::changerListe(const std::function<void()>& changement)
{
    if (!m_liste)
        return false;
    std::optional<Erreur> echec;
    {
        CurseurOccupe occupe;
        try {
            changement();
        } catch (const Erreur& e) {
            echec = e;
        }
    }
    if (echec) {
        signaler(*echec);
        return false;
    }
    return true;
}

void Form6::ChargerPatients()
{
    if (changerListe([this] { m_liste->ChargerPatients(); }))
        apresListe();
}

void Form6::relireListe(const QString& ajoute)
{
    if (!ajoute.isEmpty()) {
        // A newcomer must see the patient he has just typed, or he types him again.
        std::optional<int> ligne;
        if (!changerListe([&] { ligne = m_liste->montrerPatient(ajoute); }))
            return;
        montrerFiltre();
        if (ligne)
            allerA(*ligne);
        else
            apresListe();
        return;
    }
    const QString patient = ui->Text1->text();
    const int ligne = ui->DataGrid1->currentIndex().isValid() ? ui->DataGrid1->currentIndex().row() : 0;
    if (changerListe([this] { m_liste->relire(); }))
        replacer(patient, ligne);
}

void Form6::montrerFiltre()
{
    const QString filtre = m_liste ? m_liste->filtre() : QString();
    ui->lblFiltre->setText(filtre);
    ui->lblFiltre->setVisible(!filtre.isEmpty());
    // The list became the current or the archived patients without the user's click (a patient added, one deleted):
    // the box tells which, so that its next click does what it shows.
    if (m_liste && m_liste->condition().genre == ListePatients::Condition::Genre::Archiver)
        ui->Check1->setChecked(m_liste->condition().valeur == QLatin1String("1"));
}

void Form6::DataGrid1_Caractere(const QString& caractere)
{
    std::optional<int> ligne;
    if (changerListe([&] { ligne = m_liste->ligneInitiale(caractere); }) && ligne)
        allerA(*ligne, false);
}

void Form6::replacer(const QString& idPat, int ligneAvant)
{
    const int ligne = m_liste->ligneDe(idPat, ligneAvant);
    if (ligne < 0) {
        m_ligneMarquee = -1;
        RemplirArbre();
        return;
    }
    allerA(ligne);
}

void Form6::allerA(int ligne, bool relue)
{
    m_ligneMarquee = -1;
    const QModelIndex courant = ui->DataGrid1->currentIndex();
    const QModelIndex index = m_liste->index(ligne, courant.isValid() ? courant.column() : 0);
    const bool memeLigne = courant.isValid() && courant.row() == ligne;
    ui->DataGrid1->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->DataGrid1->scrollTo(index);
    // A row that stays current sends no change: after the list was read again its tree is rebuilt here.
    if (memeLigne && relue)
        RemplirArbre();
}

void Form6::marquerLigne(int ligne)
{
    m_ligneMarquee = ligne;
    ui->DataGrid1->verticalHeader()->viewport()->update();
}

void Form6::Check1_Click()
{
    if (changerListe([this] { m_liste->filtrerArchives(ui->Check1->isChecked()); }))
        apresListe();
}

void Form6::Combo1_Change()
{
    if (changerListe([this] { m_liste->filtrerInitiale(ui->Combo1->currentText()); }))
        apresListe();
}

void Form6::Text1_Entree()
{
    bool admis = true;
    if (!changerListe([&] { admis = m_liste->rechercher(ui->Text1->text()); }))
        return;
    if (!admis) {
        Dialogues::information(this, QStringLiteral("Le caractère (') n'est pas admis!!"));
        return;
    }
    apresListe();
}

void Form6::DataGrid1_HeadClick(int colonne)
{
    if (changerListe([&] { m_liste->trier(colonne); }))
        apresListe();
}

bool Form6::eventFilter(QObject* objet, QEvent* evenement)
{
    // The browser's keys act before the views take Ctrl+A, Enter or Esc for themselves, and before a shortcut
    // of the main window does.
    if ((objet == ui->DataGrid1 || objet == ui->TreeView1) &&
        (evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(evenement);
        const bool grille = objet == ui->DataGrid1;
        const QString bouton = grille ? boutonGrille(k->key(), k->modifiers()) : boutonArbre(k->key(), k->modifiers());
        if (!bouton.isEmpty()) {
            k->accept();
            if (evenement->type() == QEvent::KeyPress) {
                if (grille)
                    DataGrid1_KeyDown(k->key(), k->modifiers());
                else
                    TreeView1_KeyDown(k->key(), k->modifiers());
            }
            return true;
        }
    }
    // Shift+Space marks the whole current row, as a click on its selector does.
    if (objet == ui->DataGrid1 && evenement->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evenement);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::ShiftModifier &&
            ui->DataGrid1->currentIndex().isValid()) {
            const int ligne = ui->DataGrid1->currentIndex().row();
            ui->DataGrid1->selectRow(ligne);
            marquerLigne(ligne);
            return true;
        }
        // A character typed goes to the first row that begins with it, found in the sort's index: the view's own
        // search would read the rows one by one, or see only those read so far. With Ctrl, Alt or Meta it is a
        // command, not text.
        if (const std::optional<QString> caractere = caractereCherche(*k); m_liste && caractere) {
            if (!caractere->isEmpty())
                DataGrid1_Caractere(*caractere);
            return true;
        }
    }
    // The grid reads its rows as it scrolls: Ctrl+End would stop at the last row read so far. The list first
    // learns its length; the grid then moves to the true last row, which alone is read.
    if (objet == ui->DataGrid1) {
        if (evenement->type() == QEvent::KeyPress && m_liste &&
            static_cast<QKeyEvent*>(evenement)->matches(QKeySequence::MoveToEndOfDocument) && m_liste->canFetchMore())
            (void)changerListe([this] { m_liste->atteindreFin(); });
        return QWidget::eventFilter(objet, evenement);
    }
    return QWidget::eventFilter(objet, evenement);
}

void Form6::Command1_Click()
{
    const auto lignes = Ansi::lireLignes(Environnement::fichierProgramme(QStringLiteral("Pub/lstpatsej.nfo")));
    if (!lignes)
        return;
    QString texte;
    for (const QString& l : *lignes)
        texte += l + u'\n';
    FrmInfoDemar::afficher(texte);
}

QString Form6::cleDe(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kRoleCle).toString() : QString();
}

QTreeWidgetItem* Form6::noeud(const QString& cle) const
{
    return m_cles.value(cle, nullptr);
}

void Form6::ajouterNoeuds(const std::vector<ArbreSejours::Noeud>& noeuds)
{
    for (const ArbreSejours::Noeud& n : noeuds) {
        if (m_cles.contains(n.cle))
            continue;
        QTreeWidgetItem* parent = n.parent.isEmpty() ? nullptr : m_cles.value(n.parent, nullptr);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->TreeView1);
        item->setText(0, n.texte);
        item->setData(0, kRoleCle, n.cle);
        item->setIcon(0, image(n.image));
        using G = ArbreSejours::Genre;
        if (n.genre == G::Sejour || n.genre == G::Mouvement || n.genre == G::Resume) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        }
        if (n.genre == G::Sejour)
            item->setForeground(0, QColor(128, 0, 128));
        else if (n.genre == G::Mouvement)
            item->setForeground(0, QColor(0, 0, 128));
        m_cles.insert(n.cle, item);
    }
}

void Form6::RemplirArbre()
{
    ui->TreeView1->clear();
    m_cles.clear();
    if (!m_liste || !m_arbre || m_liste->rowCount() == 0)
        return;
    const int ligne = ui->DataGrid1->currentIndex().isValid() ? ui->DataGrid1->currentIndex().row() : 0;
    const QString idPat = m_liste->idPat(ligne);
    if (idPat.isEmpty()) {
        ui->Text1->clear();
        return;
    }
    ui->Text1->setText(idPat);
    Text2->clear();
    Text3->clear();
    std::vector<ArbreSejours::Sejour> sejours;
    try {
        sejours = m_arbre->sejours(idPat);
    } catch (const Erreur& e) {
        signalerSource(e, QStringLiteral("affich_Tree_RHS"));
        return;
    }
    if (sejours.empty())
        return;
    const ArbreSejours::Resultat r = m_arbre->RemplirSejours(sejours);
    ajouterNoeuds(r.noeuds);
    if (r.erreur)
        signalerSource(*r.erreur, QStringLiteral("LstSejour"));
}

void Form6::Rafraichir(Focus focus)
{
    actualiserArbre();
    if (focus == Focus::Liste) {
        // The row current is shown selected, so that the user sees where the keys act.
        if (const QModelIndex courant = ui->DataGrid1->currentIndex(); courant.isValid())
            ui->DataGrid1->selectionModel()->select(courant,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ui->DataGrid1->setFocus();
        return;
    }
    ui->TreeView1->setFocus();
}

void Form6::garderEtat(const std::function<void()>& reconstruire)
{
    const QString patient = ui->Text1->text();
    // In tree order: a stay before its movements, so that each opens under an open parent.
    QStringList ouverts;
    for (QTreeWidgetItemIterator it(ui->TreeView1); *it; ++it) {
        if ((*it)->isExpanded())
            ouverts << cleDe(*it);
    }
    const QString courant = cleDe(ui->TreeView1->currentItem());
    reconstruire();
    if (ui->Text1->text() != patient)
        return;
    // Opening a movement lists its summaries as stored now.
    for (const QString& cle : std::as_const(ouverts)) {
        if (QTreeWidgetItem* n = noeud(cle))
            n->setExpanded(true);
    }
    if (QTreeWidgetItem* n = noeud(courant))
        ui->TreeView1->setCurrentItem(n);
}

void Form6::actualiserArbre()
{
    garderEtat([this] { RemplirArbre(); });
}

void Form6::actualiser()
{
    garderEtat([this] {
        const QString patient = ui->Text1->text();
        const int ligneAvant = ui->DataGrid1->currentIndex().isValid() ? ui->DataGrid1->currentIndex().row() : 0;
        if (!changerListe([this] { m_liste->relire(); }))
            return;
        // The same patient stays current when the list still holds him.
        const int ligne = std::max(0, m_liste->ligneDe(patient, ligneAvant));
        m_ligneMarquee = -1;
        if (m_liste->rowCount() > 0)
            ui->DataGrid1->selectionModel()->setCurrentIndex(m_liste->index(ligne, 0), QItemSelectionModel::NoUpdate);
        RemplirArbre();
    });
}

void Form6::actualiserOuvert(bool avecListe)
{
    if (!s_instance)
        return;
    if (avecListe)
        s_instance->actualiser();
    else
        s_instance->actualiserArbre();
}

void Form6::TreeView1_Expand(QTreeWidgetItem* node)
{
    if (!node || !m_arbre)
        return;
    const ArbreSejours::Resultat r = m_arbre->resumes(cleDe(node));
    ajouterNoeuds(r.noeuds);
    if (r.erreur)
        signaler(*r.erreur, QStringLiteral("Treeview1_Expand"), QMessageBox::NoIcon);
}

void Form6::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    Text2->setText(cleDe(node));
    Text3->clear();
    if (node->childCount() > 1 && node->parent())
        Text3->setText(cleDe(node->parent()));
}

ContexteNavigateur Form6::contexte() const
{
    return ContexteNavigateur::lire(ui->Text1->text(), Text2->text(), Text3->text());
}

bool Form6::patientConnu(const QString& idPat) const
{
    return m_propre && ActionsNavigateur::patientExiste(*m_propre, idPat);
}

void Form6::lancer1(const QString& cle)
{
    (void)Commande::executer(this, [&] { Toolbar1_ButtonClick(cle); });
}

void Form6::lancer2(const QString& cle)
{
    (void)Commande::executer(this, [&] { Toolbar2_ButtonClick(cle); });
}

void Form6::activer(const char* cle, bool actif)
{
    Toolbar2->findChild<QAction*>(QLatin1String(cle))->setEnabled(actif);
}

void Form6::Toolbar1_ButtonClick(const QString& cle)
{
    const QString idPat = ui->Text1->text();
    const bool ajout = cle == QLatin1String("PatA");
    if (!ajout && !patientConnu(idPat))
        return;
    if (cle == QLatin1String("PatS")) {
        if (m_ligneMarquee < 0) {
            Dialogues::information(this, QStringLiteral("Marquer entièrement la ligne en cliquant sur le sélecteur "
                                                        "d'enregistrement.\n(Triangle dans la bordure gauche de la "
                                                        "grille)"));
            return;
        }
        DataGrid1_BeforeDelete();
        return;
    }
    InterlocuteurFenetre interlocuteur(this);
    Class4 patients(interlocuteur);
    patients.Connexion(m_connexion);
    if (ajout)
        patients.Ajouter();
    else if (cle == QLatin1String("PatM"))
        patients.Visualiser(idPat, 2);
    else if (cle == QLatin1String("PatV"))
        patients.Visualiser(idPat, 0);
    else if (cle == QLatin1String("PatI"))
        patients.Imprimer(idPat);
}

void Form6::DataGrid1_BeforeDelete()
{
    const QString idPat = ui->Text1->text();
    if (!patientConnu(idPat))
        return;
    InterlocuteurFenetre interlocuteur(this);
    Class4 patients(interlocuteur);
    patients.Connexion(m_connexion);
    int iRet = 0;
    patients.Supprimer(idPat, iRet);
    if (iRet != 0)
        ChargerPatients();
}

void Form6::Toolbar2_ButtonClick(const QString& cle)
{
    const ContexteNavigateur c = contexte();
    if (!patientConnu(c.patient))
        return;
    InterlocuteurFenetre pourSejours(this);
    InterlocuteurFenetre pourResumes(this);
    Class2 sejours(pourSejours);
    Class1 resumes(pourResumes);
    sejours.ConnxADO(m_connexion);
    sejours.Connx(m_connexion);
    resumes.ConnAdo(m_connexion);
    resumes.Connx(m_connexion);

    const bool sejourOuMvt = c.type == QLatin1String("s") || c.type == QLatin1String("m");
    const bool resume = c.type == QLatin1String("r");
    const bool noeuds = ui->TreeView1->topLevelItemCount() > 0;
    if (cle == QLatin1String("SejA")) {
        if (sejourOuMvt)
            sejours.Ajouter(c.patient, c.sejour, QString(), c.mouvement, 0);
        else if (resume)
            resumes.Ajouter(c.patient, c.mouvement, c.resume, 0, 1);
    } else if (cle == QLatin1String("SejM")) {
        if (noeuds && sejourOuMvt)
            sejours.Visualiser(c.patient, c.sejour, c.mouvement, QString(), 1);
        else if (noeuds && resume)
            resumes.Ajouter(c.patient, c.mouvement, c.resume, 0, 2);
    } else if (cle == QLatin1String("SejS")) {
        if (noeuds && sejourOuMvt)
            supprimerSejour(sejours, c);
        else if (noeuds && resume)
            supprimerResume(resumes, c);
    } else if (cle == QLatin1String("SejI")) {
        if (sejourOuMvt && !c.sejour.isEmpty())
            (void)sejours.Imprimer(c.sejour, c.mouvement);
    } else if (cle == QLatin1String("SejCouper")) {
        couper(c);
    } else if (cle == QLatin1String("SejColler")) {
        coller(c);
    } else if (cle == QLatin1String("SejAnnuler")) {
        annulerCouper();
    }
}

namespace {

bool continuerSuppression(QWidget* parent)
{
    return Dialogues::message(parent, QStringLiteral("Continuer la suppression ?"), QStringLiteral("Suppression"),
                              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

void Form6::supprimerSejour(Class2& sejours, const ContexteNavigateur& c)
{
    QTreeWidgetItem* choisi = ui->TreeView1->currentItem();
    if (!choisi)
        return;
    const QString cleChoisi = cleDe(choisi);
    const QString cleSejour = c.type == QLatin1String("s") ? cleChoisi : cleDe(choisi->parent());
    if (!continuerSuppression(this))
        return;
    int iRet = 0;
    sejours.Supprimer(c.patient, c.sejour, c.mouvement, iRet);
    retirerNoeud(noeud(iRet == 0 ? cleSejour : cleChoisi));
}

void Form6::supprimerResume(Class1& resumes, const ContexteNavigateur& c)
{
    if (!ui->TreeView1->currentItem() || !continuerSuppression(this))
        return;
    int iOK = 0;
    resumes.Supprimer(c.patient, c.mouvement, c.resume, iOK);
    if (iOK != 1)
        return;
    ui->TreeView1->setFocus();
    retirerNoeud(ui->TreeView1->currentItem());
}

void Form6::couper(const ContexteNavigateur& c)
{
    QTreeWidgetItem* choisi = ui->TreeView1->currentItem();
    if (!choisi)
        return;
    const QString cle = cleDe(choisi);
    if (!cle.startsWith(QLatin1String("s$"))) {
        Dialogues::information(this, QStringLiteral("Sélectionner uniquement la ligne Séjour!!"));
        return;
    }
    QString prefixe;
    m_sejourCoupe = Module6::DecouperCle(cle, QStringLiteral("$"), prefixe);
    m_patientOrigine = c.patient;
    retirerNoeud(choisi);
    activer("SejColler", true);
}

void Form6::coller(const ContexteNavigateur& c)
{
    if (m_sejourCoupe.isEmpty() || !DeplacerSejour(c.patient))
        return;
    actualiserArbre();
    activer("SejAnnuler", true);
    activer("SejColler", false);
}

void Form6::annulerCouper()
{
    if (m_patientOrigine.isEmpty() || !DeplacerSejour(m_patientOrigine))
        return;
    actualiserArbre();
    activer("SejAnnuler", false);
}

bool Form6::DeplacerSejour(const QString& idPat)
{
    // A stay filed under no patient would vanish from every list.
    if (!patientConnu(idPat)) {
        Dialogues::information(this, QStringLiteral("Patient introuvable : le séjour n'a pas été déplacé."));
        return false;
    }
    if (ActionsNavigateur::deplacerSejour(*m_propre, m_sejourCoupe, idPat) == 0) {
        Dialogues::information(this, QStringLiteral("Le séjour coupé n'existe plus."));
        return false;
    }
    return true;
}

void Form6::retirerNoeud(QTreeWidgetItem* node)
{
    if (!node)
        return;
    std::vector<QTreeWidgetItem*> aVoir{node};
    while (!aVoir.empty()) {
        QTreeWidgetItem* n = aVoir.back();
        aVoir.pop_back();
        m_cles.remove(cleDe(n));
        for (int i = 0; i < n->childCount(); ++i)
            aVoir.push_back(n->child(i));
    }
    delete node;
    // The tree makes another node current, which sets the context; with none left, no node is current.
    if (!ui->TreeView1->currentItem()) {
        Text2->clear();
        Text3->clear();
    }
}

void Form6::DataGrid1_DblClick()
{
    if (m_liste && m_liste->rowCount() > 0)
        lancer1(QStringLiteral("PatM"));
}

void Form6::DataGrid1_KeyDown(int touche, Qt::KeyboardModifiers etat)
{
    const QString bouton = boutonGrille(touche, etat);
    if (bouton == QLatin1String("Suppr")) {
        if (m_ligneMarquee >= 0)
            (void)Commande::executer(this, [this] { DataGrid1_BeforeDelete(); });
    } else if (!bouton.isEmpty()) {
        lancer1(bouton);
    }
}

void Form6::TreeView1_DblClick()
{
    const QString cle = cleDe(ui->TreeView1->currentItem());
    // A stay or a movement only opens or closes.
    if (ui->TreeView1->topLevelItemCount() > 0 && !cle.isEmpty() && !cle.startsWith(QLatin1String("s$")) &&
        !cle.startsWith(QLatin1String("m$")))
        lancer2(QStringLiteral("SejM"));
}

void Form6::TreeView1_KeyDown(int touche, Qt::KeyboardModifiers etat)
{
    const QString bouton = boutonArbre(touche, etat);
    if (!bouton.isEmpty())
        lancer2(bouton);
}
