#include "Form2.h"

#include "ControleChamps.h"
#include "Ecran.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kNote = QStringLiteral("Note: Ne pas utiliser l'apostrophe ou les guillements dans la rédaction");
const QString kMasqueDate = QStringLiteral("99/99/9999;_");

template <typename T> T* nomme(T* w, const char* nom)
{
    w->setObjectName(QLatin1String(nom));
    return w;
}

QLineEdit* boite(const char* nom, int longueur, QWidget* parent)
{
    auto* b = nomme(new QLineEdit(parent), nom);
    b->setMaxLength(longueur);
    return b;
}

QLineEdit* affichage(const char* nom, QWidget* parent)
{
    auto* b = nomme(new QLineEdit(parent), nom);
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QComboBox* liste(const char* nom, QWidget* parent)
{
    auto* l = nomme(new QComboBox(parent), nom);
    l->setEditable(true);
    l->setInsertPolicy(QComboBox::NoInsert);
    l->setCompleter(nullptr);
    return l;
}

QLabel* etiquette(const char* nom, const QString& texte, QWidget* parent)
{
    return nomme(new QLabel(texte, parent), nom);
}

QFrame* ligne(const char* nom, QWidget* parent)
{
    auto* l = nomme(new QFrame(parent), nom);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

Form2::Form2(QWidget* parent) : QWidget(parent), m_interlocuteur(this), m_fiche(m_interlocuteur)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Séjour / Mouvement"));
    construire();

    connect(TabStrip1, &QTabBar::currentChanged, this, &Form2::TabStrip1_Click);
    connect(TabStrip2, &QTabBar::currentChanged, this, &Form2::TabStrip2_Click);
    connect(cboUM, &QComboBox::activated, this, [this](int i) { txtUM->setText(cboUM->itemData(i).toString()); });
    connect(cboTypeActivite, &QComboBox::activated, this, &Form2::typeChoisi);
    connect(cboTypeActivite->lineEdit(), &QLineEdit::textEdited, this, [this] { m_choixType = -1; });
    for (const auto& [l, b] : {std::pair{cboModeEntree, Text2_1}, std::pair{cboProvenance, Text2_2},
                               std::pair{cboModeSortie, Text2_3}, std::pair{cboDestination, Text2_4}})
        connect(l, &QComboBox::activated, this, [this, l, b](int i) { modeChoisi(l, b, i); });

    m_controle = new ControleChamps(this);
    m_controle->surveiller(cboUM, [this] { return cboUM_Sortie(); });
    m_controle->surveiller(cboTypeActivite, [this] { return cboTypeActivite_Sortie(); });
    m_controle->surveiller(txtIdSejour, [this] { return txtIdSejour_Sortie(); });
    int i = 1;
    for (QLineEdit* b : {Text2_1, Text2_2, Text2_3, Text2_4}) {
        m_controle->surveiller(b, [this, i] { return Text2_Controle(i); });
        ++i;
    }
    m_controle->surveiller(MaskEdBox1_0, [this] { return MaskEdBox1_Controle(0); });
    m_controle->surveiller(MaskEdBox1_1, [this] { return MaskEdBox1_Controle(1); });
}

Form2::~Form2() = default;

void Form2::construire()
{
    auto* frame1 = nomme(new QGroupBox(QStringLiteral("Informations patient"), this), "Frame1");
    Text1_0 = affichage("Text1_0", frame1);
    Text1_0->setToolTip(QStringLiteral("Nom & Prénom du patient"));
    Text1_1 = affichage("Text1_1", frame1);
    Text1_1->setToolTip(QStringLiteral("N° administratif du patient"));
    auto* patient = new QHBoxLayout(frame1);
    patient->addWidget(Text1_0, 3);
    patient->addWidget(Text1_1, 2);

    TabStrip1 = nomme(new QTabBar(this), "TabStrip1");
    TabStrip1->setTabData(TabStrip1->addTab(QStringLiteral("Séjour")), QStringLiteral("sejour"));
    TabStrip1->setTabData(TabStrip1->addTab(QStringLiteral("Annotation")), QStringLiteral("anno1"));

    Frame2_0 = nomme(new QFrame(this), "Frame2_0");
    cboTypeActivite = liste("cboTypeActivite", Frame2_0);
    cboTypeActivite->setToolTip(QStringLiteral("Différents type d'hospitalisation"));
    Text3 = boite("Text3", 1, Frame2_0);
    Text3->hide();
    txtIdSejour = boite("txtIdSejour", 20, Frame2_0);
    txtIdSejour->setToolTip(QStringLiteral("Permet d'identifier un séjour unique (IdSejour)"));
    auto* sejour = new QGridLayout(Frame2_0);
    sejour->addWidget(etiquette("Label2_0", QStringLiteral("Type d'activité :"), Frame2_0), 0, 0);
    sejour->addWidget(cboTypeActivite, 0, 1);
    sejour->addWidget(etiquette("Label3", QStringLiteral("N° Administratif de séjour :"), Frame2_0), 1, 0);
    sejour->addWidget(txtIdSejour, 1, 1);
    sejour->setColumnStretch(1, 1);

    Frame2_1 = nomme(new QFrame(this), "Frame2_1");
    Text6 = boite("Text6", 65, Frame2_1);
    auto* noteSejour = new QVBoxLayout(Frame2_1);
    noteSejour->addWidget(Text6);
    noteSejour->addWidget(etiquette("Label4_1", kNote, Frame2_1));

    TabStrip2 = nomme(new QTabBar(this), "TabStrip2");
    TabStrip2->setTabData(TabStrip2->addTab(QStringLiteral("Mouvement")), QStringLiteral("mvt"));
    TabStrip2->setTabData(TabStrip2->addTab(QStringLiteral("Annotation")), QStringLiteral("anno2"));

    cboUM = liste("cboUM", this);
    cboUM->setToolTip(QStringLiteral("Unité médical /Service"));
    txtUM = affichage("txtUM", this);
    auto* unite = new QHBoxLayout;
    unite->addWidget(etiquette("Label1", QStringLiteral("Unité médicale :"), this));
    unite->addWidget(cboUM, 1);
    unite->addWidget(txtUM, 2);

    Frame3_0 = nomme(new QFrame(this), "Frame3_0");
    MaskEdBox1_0 = nomme(new QLineEdit(Frame3_0), "MaskEdBox1_0");
    MaskEdBox1_0->setInputMask(kMasqueDate);
    MaskEdBox1_1 = nomme(new QLineEdit(Frame3_0), "MaskEdBox1_1");
    MaskEdBox1_1->setInputMask(kMasqueDate);
    Text2_1 = boite("Text2_1", 1, Frame3_0);
    Text2_2 = boite("Text2_2", 1, Frame3_0);
    Text2_3 = boite("Text2_3", 1, Frame3_0);
    Text2_4 = boite("Text2_4", 1, Frame3_0);
    cboModeEntree = liste("cboModeEntree", Frame3_0);
    cboProvenance = liste("cboProvenance", Frame3_0);
    cboModeSortie = liste("cboModeSortie", Frame3_0);
    cboDestination = liste("cboDestination", Frame3_0);
    for (QLineEdit* code : {Text2_1, Text2_2, Text2_3, Text2_4})
        code->setMaximumWidth(code->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 12);
    auto* mouvement = new QGridLayout(Frame3_0);
    mouvement->addWidget(etiquette("Label2_6", QStringLiteral("Date Entrée :"), Frame3_0), 0, 0);
    mouvement->addWidget(MaskEdBox1_0, 0, 1);
    mouvement->addWidget(etiquette("Label2_1", QStringLiteral("Mode Entrée :"), Frame3_0), 1, 0);
    mouvement->addWidget(Text2_1, 1, 1);
    mouvement->addWidget(cboModeEntree, 1, 2);
    mouvement->addWidget(etiquette("Label2_2", QStringLiteral("Provenance :"), Frame3_0), 2, 0);
    mouvement->addWidget(Text2_2, 2, 1);
    mouvement->addWidget(cboProvenance, 2, 2);
    mouvement->addWidget(ligne("Line1_0", Frame3_0), 3, 0, 1, 3);
    mouvement->addWidget(etiquette("Label2_3", QStringLiteral("Date Sortie :"), Frame3_0), 4, 0);
    mouvement->addWidget(MaskEdBox1_1, 4, 1);
    mouvement->addWidget(etiquette("Label2_4", QStringLiteral("Mode Sortie :"), Frame3_0), 5, 0);
    mouvement->addWidget(Text2_3, 5, 1);
    mouvement->addWidget(cboModeSortie, 5, 2);
    mouvement->addWidget(etiquette("Label2_5", QStringLiteral("Destination :"), Frame3_0), 6, 0);
    mouvement->addWidget(Text2_4, 6, 1);
    mouvement->addWidget(cboDestination, 6, 2);
    mouvement->addWidget(ligne("Line1_1", Frame3_0), 7, 0, 1, 3);
    mouvement->setColumnStretch(2, 1);

    Frame3_1 = nomme(new QFrame(this), "Frame3_1");
    Text4 = boite("Text4", 65, Frame3_1);
    auto* noteMouvement = new QVBoxLayout(Frame3_1);
    noteMouvement->addWidget(Text4);
    noteMouvement->addWidget(etiquette("Label4_0", kNote, Frame3_1));

    auto* frame4 = nomme(new QFrame(this), "Frame4");
    Command1_0 = nomme(new QPushButton(QStringLiteral("&Suivant"), frame4), "Command1_0");
    Command1_0->setToolTip(QStringLiteral("Passage en saisie des RHS"));
    Command1_1 = nomme(new QPushButton(QStringLiteral("&Enregistrer"), frame4), "Command1_1");
    Command1_1->setToolTip(QStringLiteral("Enregistrer cette fiche (à réserver pour les modifications)"));
    Command1_2 = nomme(new QPushButton(QStringLiteral("&Quitter"), frame4), "Command1_2");
    Command1_2->setToolTip(QStringLiteral("Quitter sans enregistrer"));
    auto* boutons = new QVBoxLayout(frame4);
    boutons->addWidget(Command1_0);
    boutons->addWidget(Command1_1);
    boutons->addWidget(Command1_2);
    boutons->addStretch();

    auto* gauche = new QVBoxLayout;
    gauche->addWidget(frame1);
    gauche->addWidget(TabStrip1);
    gauche->addWidget(Frame2_0);
    gauche->addWidget(Frame2_1);
    gauche->addWidget(TabStrip2);
    gauche->addLayout(unite);
    gauche->addWidget(Frame3_0);
    gauche->addWidget(Frame3_1);
    gauche->addStretch();
    auto* racine = new QHBoxLayout(this);
    racine->addLayout(gauche, 1);
    racine->addWidget(frame4);
    // The card's height follows the movement area shown.
    racine->setSizeConstraint(QLayout::SetFixedSize);

    const QWidget* ordre[] = {cboTypeActivite, txtIdSejour,   cboUM,         MaskEdBox1_0,   Text6,
                              Text2_1,         Text2_2,       MaskEdBox1_1,  Text2_3,        Text2_4,
                              Command1_0,      Command1_1,    Command1_2,    TabStrip1,      TabStrip2,
                              cboModeEntree,   cboProvenance, cboModeSortie, cboDestination, Text4};
    for (std::size_t k = 1; k < std::size(ordre); ++k)
        setTabOrder(const_cast<QWidget*>(ordre[k - 1]), const_cast<QWidget*>(ordre[k]));

    Frame2_1->hide();
    Frame3_0->hide();
    Frame3_1->hide();
}

void Form2::Connection(const QString& vConn)
{
    m_fiche.Connection(vConn);
}

void Form2::ConnectionADO(const QString& vConn)
{
    m_fiche.ConnectionADO(vConn);
}

void Form2::ClePatient(const QString& sChaine)
{
    m_fiche.ClePatient(sChaine);
}

void Form2::CleAdmSejour(const QString& sChaine)
{
    m_fiche.CleAdmSejour(sChaine);
}

void Form2::CleSejour(const QString& sChaine)
{
    m_fiche.CleSejour(sChaine);
}

void Form2::CleMvt(const QString& sChaine)
{
    m_fiche.CleMvt(sChaine);
}

void Form2::iView(qint16 iType)
{
    m_fiche.iView(iType);
}

void Form2::Definir_Struct()
{
    m_fiche.Definir_Struct(saisie());
}

void Form2::Definir_Btns()
{
    const qint16 v = m_fiche.view();
    Command1_0->setEnabled(v == 0);
    Command1_1->setEnabled(v == 1);
}

int Form2::ValiderSaisie()
{
    const FicheSejour::Validation v = m_fiche.ValiderSaisie(saisie());
    if (v.effacerEntree)
        EffacerModes(0);
    if (v.effacerSortie)
        EffacerModes(1);
    return v.resultat;
}

FicheSejour::Saisie Form2::saisie() const
{
    FicheSejour::Saisie s;
    s.Text3 = Text3->text();
    s.txtIdSejour = txtIdSejour->text();
    s.cboUM = cboUM->currentText();
    s.MaskEdBox1_0 = MaskEdBox1_0->displayText();
    s.MaskEdBox1_1 = MaskEdBox1_1->displayText();
    s.Text2_1 = Text2_1->text();
    s.Text2_2 = Text2_2->text();
    s.Text2_3 = Text2_3->text();
    s.Text2_4 = Text2_4->text();
    s.Text4 = Text4->text();
    return s;
}

void Form2::ecrireListe(QComboBox* liste, const QString& texte)
{
    if (liste == cboTypeActivite)
        m_choixType = -1;
    // The entry showing that text becomes the current one, silently: a list left with a text matching another
    // entry than its current one takes it as picked.
    {
        const QSignalBlocker bloque(liste);
        liste->setCurrentIndex(texte.isEmpty() ? -1 : liste->findText(texte));
    }
    liste->setEditText(texte);
}

void Form2::RemplirCombo(const QStringList& vCles, const QStringList& vValeurs, const QString& vCboNom)
{
    auto* liste = findChild<QComboBox*>(vCboNom);
    if (!liste)
        return;
    const auto entrees = FicheSejour::entreesListe(vCles, vValeurs);
    if (!entrees) {
        liste->clear();
        return;
    }
    const QString texte = liste->currentText();
    for (const FicheSejour::Entree& e : *entrees) {
        int position = 0;
        while (position < liste->count() &&
               QString::compare(liste->itemText(position), e.libelle, Qt::CaseInsensitive) <= 0)
            ++position;
        liste->insertItem(position, e.libelle, e.code);
    }
    // A list filled is not a choice made.
    ecrireListe(liste, texte);
}

void Form2::RemplirUm()
{
    const QString texte = cboUM->currentText();
    // Each entry keeps its label: a position in a second list would not follow the entries.
    for (const FicheSejour::Unite& u : m_fiche.unites())
        cboUM->addItem(u.code, u.libelle);
    ecrireListe(cboUM, cboUM->count() == 1 ? cboUM->itemText(0) : texte);
}

void Form2::RemplirInfos(int iNiveau, int iReprise)
{
    AfficherPatient();
    const bool existe = AfficherSejour();
    if (iReprise == 0)
        AfficherMvt(iNiveau);
    else if (iReprise == 1)
        AfficherMvtPrecedent();
    m_focusInitial = existe ? static_cast<QWidget*>(cboUM) : cboTypeActivite;
    m_focusInitial->setFocus();
}

void Form2::AfficherPatient()
{
    Text1_0->clear();
    Text1_0->setText(m_fiche.nomPatient());
    Text1_1->setText(m_fiche.clePatient());
}

bool Form2::AfficherSejour()
{
    const auto sejour = m_fiche.sejour();
    if (!sejour) {
        txtIdSejour->setText(m_fiche.cleAdmSejour());
        return false;
    }
    Text3->setText(sejour->TypeActiv);
    Text3_KeyPress();
    txtIdSejour->setText(sejour->NumAdminSejour);
    if (sejour->Opt1)
        Text6->setText(*sejour->Opt1);
    return true;
}

void Form2::AfficherMvt(int iNiveau)
{
    if (m_fiche.cleMvt().isEmpty())
        return;
    Text3_KeyPress();
    if (const auto m = m_fiche.mouvement())
        appliquer(FicheSejour::RemplirMouvement(*m, iNiveau));
}

void Form2::AfficherMvtPrecedent()
{
    if (m_fiche.cleMvt().isEmpty())
        return;
    Text3_KeyPress();
    if (const auto m = m_fiche.mouvementPrecedent())
        appliquer(FicheSejour::RemplirMouvement(*m, 1));
}

void Form2::appliquer(const FicheSejour::Affichage& a)
{
    if (a.cboUM)
        ecrireListe(cboUM, *a.cboUM);
    const std::pair<QLineEdit*, const std::optional<QString>*> boites[] = {
        {Text4, &a.Text4},     {MaskEdBox1_0, &a.MaskEdBox1_0}, {Text2_1, &a.Text2_1},
        {Text2_2, &a.Text2_2}, {MaskEdBox1_1, &a.MaskEdBox1_1}, {Text2_3, &a.Text2_3},
        {Text2_4, &a.Text2_4}};
    for (const auto& [b, valeur] : boites) {
        if (*valeur)
            b->setText(**valeur);
    }
}

void Form2::Text3_KeyPress()
{
    // A code that is not a number stops here, the code kept as it is.
    const auto libelle = m_fiche.libelleTypeActivite(Text3->text());
    if (!libelle)
        return;
    ecrireListe(cboTypeActivite, *libelle);
    choisirOnglet2(QStringLiteral("mvt"));
    cboUM->setFocus();
}

void Form2::typeChoisi(int index)
{
    if (index < 0)
        return;
    m_choixType = index;
    Text3->setText(QString::number(cboTypeActivite->itemData(index).toInt()));
    cboTypeActivite->setToolTip(cboTypeActivite->itemText(index));
    choisirOnglet2(QStringLiteral("mvt"));
}

QWidget* Form2::cboTypeActivite_Sortie()
{
    if (m_controle->parSortie() && m_choixType >= 0 && m_choixType < cboTypeActivite->count()) {
        Text3->setText(QString::number(cboTypeActivite->itemData(m_choixType).toInt()));
        choisirOnglet2(QStringLiteral("mvt"));
    }
    return nullptr;
}

void Form2::modeChoisi(QComboBox* liste, QLineEdit* boite, int index)
{
    if (index < 0)
        return;
    boite->setText(QString::number(liste->itemData(index).toInt()));
    liste->setToolTip(liste->itemText(index));
}

void Form2::TabStrip1_Click()
{
    const bool sejour = TabStrip1->tabData(TabStrip1->currentIndex()).toString() == QLatin1String("sejour");
    Frame2_0->setVisible(sejour);
    Frame2_1->setVisible(!sejour);
    ajuster();
}

void Form2::TabStrip2_Click()
{
    const bool mouvement = TabStrip2->tabData(TabStrip2->currentIndex()).toString() == QLatin1String("mvt");
    const QString type = Text3->text();
    Frame3_0->setVisible(mouvement && (type == QLatin1String("1") || type == QLatin1String("5")));
    Frame3_1->setVisible(!mouvement);
    ajuster();
}

void Form2::choisirOnglet2(const QString& cle)
{
    for (int i = 0; i < TabStrip2->count(); ++i) {
        if (TabStrip2->tabData(i).toString() == cle) {
            const QSignalBlocker bloque(TabStrip2);
            TabStrip2->setCurrentIndex(i);
        }
    }
    TabStrip2_Click();
}

void Form2::ajuster()
{
    if (layout())
        layout()->activate();
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sous->adjustSize();
}

void Form2::EffacerModes(int side)
{
    if (side == 0) {
        Text2_1->clear();
        Text2_2->clear();
        ecrireListe(cboModeEntree, {});
        ecrireListe(cboProvenance, {});
    } else {
        Text2_3->clear();
        Text2_4->clear();
        ecrireListe(cboModeSortie, {});
        ecrireListe(cboDestination, {});
    }
}

QWidget* Form2::champ(FicheSejour::Champ c) const
{
    using C = FicheSejour::Champ;
    switch (c) {
    case C::Aucun:
        return nullptr;
    case C::cboTypeActivite:
        return cboTypeActivite;
    case C::txtIdSejour:
        return txtIdSejour;
    case C::cboUM:
        return cboUM;
    case C::MaskEdBox1_0:
        return MaskEdBox1_0;
    case C::Text2_1:
        return Text2_1;
    case C::Text2_2:
        return Text2_2;
    case C::MaskEdBox1_1:
        return MaskEdBox1_1;
    case C::Text2_3:
        return Text2_3;
    case C::Text2_4:
        return Text2_4;
    case C::Command1_0:
        return Command1_0;
    }
    return nullptr;
}

QWidget* Form2::Text2_Controle(int index)
{
    const auto r = m_fiche.Text2_KeyDown(index, saisie());
    if (!r)
        return nullptr;
    QComboBox* listes[] = {cboModeEntree, cboProvenance, cboModeSortie, cboDestination};
    ecrireListe(listes[index - 1], r->libelle);
    if (r->partenaireEspace)
        (index == 1 ? Text2_2 : Text2_4)->setText(QStringLiteral(" "));
    return champ(r->suivant);
}

QWidget* Form2::MaskEdBox1_Controle(int index)
{
    const auto r = m_fiche.MaskEdBox1_KeyDown(index, saisie());
    if (r.effacer)
        EffacerModes(index);
    QWidget* suivant = champ(r.suivant);
    QLineEdit* boiteDate = index == 0 ? MaskEdBox1_0 : MaskEdBox1_1;
    // Leaving the box keeps the user's move; the check has told what it had to.
    if (m_controle->parSortie())
        return nullptr;
    if (suivant == boiteDate) {
        boiteDate->selectAll();
        return nullptr;
    }
    return suivant;
}

QWidget* Form2::cboUM_Sortie()
{
    if (!m_controle->parSortie())
        return nullptr;
    const auto r = m_fiche.quitterUnite(cboUM->currentText());
    if (r.retour)
        return cboUM;
    ecrireListe(cboUM, r.texte);
    return nullptr;
}

QWidget* Form2::txtIdSejour_Sortie()
{
    if (!m_controle->parSortie())
        return nullptr;
    txtIdSejour->setText(m_fiche.quitterIdSejour(txtIdSejour->text()));
    return nullptr;
}

void Form2::montrer()
{
    Ecran::montrerDansZone(*this);
    ajuster();
    if (m_focusInitial)
        m_focusInitial->setFocus();
}

void Form2::abandonner()
{
    deleteLater();
}
