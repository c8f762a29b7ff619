/*
 * Window for one stay and one movement of a patient that leaves every rule to FicheSejour.
 * saisie() reads the boxes into a FicheSejour::Saisie and hands it to m_fiche. The fiche's answers
 * (an Affichage to show, a Validation, a Champ to focus, a Suite after saving) are mapped back
 * onto the widgets through appliquer() and champ(). ControleChamps runs the checks of the code,
 * date, unit and stay-number boxes and wires the three commands. Text the card itself writes into
 * a list goes through ecrireListe, so it never counts as the user's pick, which m_choixType tracks
 * apart. RemplirInfos picks the first focus and montrer applies it once the card is shown.
 */
#include "Form2.h"
#include "ui_Form2.h"

#include "Class1.h"
#include "ControleChamps.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Fermeture.h"
#include "Form6.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>

#include <iterator>
#include <tuple>
#include <utility>

// m_fiche is handed m_interlocuteur by reference; the header declares m_interlocuteur before
// m_fiche, so it is built first, and that order of members must be kept.
Form2::Form2(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::Form2>()), m_interlocuteur(this), m_fiche(m_interlocuteur)
{
    // Once closed, the window deletes itself, and with it the fiche and the form.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    // Each tab carries a key ("sejour", "anno1", "mvt", "anno2") that the click handlers and
    // choisirOnglet2 compare, so the two tabs both labelled "Annotation" are still told apart.
    ui->TabStrip1->setTabData(ui->TabStrip1->addTab(QStringLiteral("Séjour")), QStringLiteral("sejour"));
    ui->TabStrip1->setTabData(ui->TabStrip1->addTab(QStringLiteral("Annotation")), QStringLiteral("anno1"));
    ui->TabStrip2->setTabData(ui->TabStrip2->addTab(QStringLiteral("Mouvement")), QStringLiteral("mvt"));
    ui->TabStrip2->setTabData(ui->TabStrip2->addTab(QStringLiteral("Annotation")), QStringLiteral("anno2"));
    // A list completes nothing by itself: its text is what the user typed or the card wrote. The four lists of
    // movement codes take no typing at all: a code typed there after Tab would become part of a label.
    for (QComboBox* liste : {ui->cboTypeActivite, ui->cboUM})
        liste->setCompleter(nullptr);
    // The tab handlers are connected only below, so adding the tabs ran none of them; the frames
    // start hidden here to match the first tab of each strip.
    ui->Frame2_1->hide();
    ui->Frame3_0->hide();
    ui->Frame3_1->hide();

    connect(ui->TabStrip1, &QTabBar::currentChanged, this, &Form2::TabStrip1_Click);
    connect(ui->TabStrip2, &QTabBar::currentChanged, this, &Form2::TabStrip2_Click);
    // RemplirUm stores each unit's label as the entry's data, so picking a unit shows its label
    // beside the list.
    connect(ui->cboUM, &QComboBox::activated, this,
            [this](int i) { ui->txtUM->setText(ui->cboUM->itemData(i).toString()); });
    connect(ui->cboTypeActivite, &QComboBox::activated, this, &Form2::typeChoisi);
    // Typing into the type list drops the remembered pick, so leaving the list after typing
    // applies no stale entry (see cboTypeActivite_Sortie).
    connect(ui->cboTypeActivite->lineEdit(), &QLineEdit::textEdited, this, [this] { m_choixType = -1; });
    // Picking a mode or origin/destination writes its numeric code into the paired box, e.g.
    // cboModeSortie into Text2_3.
    for (const auto& [l, b] : {std::pair{ui->cboModeEntree, ui->Text2_1}, std::pair{ui->cboProvenance, ui->Text2_2},
                               std::pair{ui->cboModeSortie, ui->Text2_3}, std::pair{ui->cboDestination, ui->Text2_4}})
        connect(l, &QComboBox::activated, this, [this, l, b](int i) { modeChoisi(l, b, i); });

    m_controle = new ControleChamps(this);
    m_controle->commande(ui->Command1_0, [this] { Suivant(); });
    m_controle->commande(ui->Command1_1, [this] { Enregistrer(); });
    m_controle->sortie(ui->Command1_2, [this] { Quitter(); });
    m_controle->surveiller(ui->cboUM, [this] { return cboUM_Sortie(); });
    m_controle->surveiller(ui->cboTypeActivite, [this] { return cboTypeActivite_Sortie(); });
    m_controle->surveiller(ui->txtIdSejour, [this] { return txtIdSejour_Sortie(); });
    // The boxes are numbered 1 to 4, the index Text2_Controle expects: box 3 (Text2_3) maps to
    // listes[2], cboModeSortie, and has Text2_4 as its partner.
    int i = 1;
    for (QLineEdit* b : {ui->Text2_1, ui->Text2_2, ui->Text2_3, ui->Text2_4}) {
        m_controle->surveiller(b, [this, i] { return Text2_Controle(i); });
        ++i;
    }
    m_controle->surveiller(ui->MaskEdBox1_0, [this] { return MaskEdBox1_Controle(0); });
    m_controle->surveiller(ui->MaskEdBox1_1, [this] { return MaskEdBox1_Controle(1); });
    // Only an Ok answer lets a close go on; fermer goes through Fermeture::sansQuestion and so
    // skips this question.
    Fermeture::demander(*this, [this] {
        return Dialogues::message(this, QStringLiteral("Quitter cette feuille ?"), QStringLiteral("Information"),
                                  QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    });
}

Form2::~Form2() = default;

// These setters only forward to m_fiche, which holds the keys, connections and view; the window
// keeps no copy of them.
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

// The structure is defined from what the boxes hold at this moment.
void Form2::Definir_Struct()
{
    m_fiche.Definir_Struct(saisie());
}

void Form2::Definir_Btns()
{
    const qint16 v = m_fiche.view();
    ui->Command1_0->setEnabled(v == 0);
    ui->Command1_1->setEnabled(v == 1);
}

// The side of a date the checks refused is cleared before the focus moves; a Champ of Aucun maps
// to no widget and leaves the focus as it is.
int Form2::ValiderSaisie()
{
    const FicheSejour::Validation v = m_fiche.ValiderSaisie(saisie());
    if (v.effacerEntree)
        EffacerModes(0);
    if (v.effacerSortie)
        EffacerModes(1);
    if (QWidget* c = champ(v.champ))
        c->setFocus();
    return v.resultat;
}

// Dates are read as displayed rather than with text(), the form retablirType later compares with
// FicheSejour::kDateVide.
FicheSejour::Saisie Form2::saisie() const
{
    FicheSejour::Saisie s;
    s.Text3 = ui->Text3->text();
    s.txtIdSejour = ui->txtIdSejour->text();
    s.cboUM = ui->cboUM->currentText();
    s.MaskEdBox1_0 = ui->MaskEdBox1_0->displayText();
    s.MaskEdBox1_1 = ui->MaskEdBox1_1->displayText();
    s.Text2_1 = ui->Text2_1->text();
    s.Text2_2 = ui->Text2_2->text();
    s.Text2_3 = ui->Text2_3->text();
    s.Text2_4 = ui->Text2_4->text();
    s.Text4 = ui->Text4->text();
    s.Text6 = ui->Text6->text();
    return s;
}

void Form2::ecrireListe(QComboBox* liste, const QString& texte)
{
    // Any text the card writes into the type list cancels the user's remembered pick.
    if (liste == ui->cboTypeActivite)
        m_choixType = -1;
    // The entry showing that text becomes the current one, silently: a list left with a text matching another
    // entry than its current one takes it as picked.
    {
        const QSignalBlocker bloque(liste);
        // An empty text and a text no entry holds both leave no entry current, since findText
        // gives -1 for a missing text.
        liste->setCurrentIndex(texte.isEmpty() ? -1 : liste->findText(texte));
    }
    // Editable lists then show the exact text even without a matching entry: "ABC" with no such
    // entry leaves index -1 and "ABC" in the edit line, while a label list shows "ABC" only as its
    // placeholder.
    if (liste->isEditable())
        liste->setEditText(texte);
    else
        // A label list takes no typing; a label it does not hold (a list its file left empty) still shows.
        liste->setPlaceholderText(liste->currentIndex() < 0 ? texte : QString());
}

void Form2::RemplirCombo(const QStringList& vCles, const QStringList& vValeurs, const QString& vCboNom)
{
    // A list name the form does not hold makes the call do nothing.
    auto* liste = findChild<QComboBox*>(vCboNom);
    if (!liste)
        return;
    // With no entries the list is emptied and its text is not restored.
    const auto entrees = FicheSejour::entreesListe(vCles, vValeurs);
    if (!entrees) {
        liste->clear();
        return;
    }
    // The text is saved before inserting, because the first item inserted into an empty list
    // becomes its current one, an entry nobody chose.
    const QString texte = liste->currentText();
    for (const FicheSejour::Entree& e : *entrees) {
        int position = 0;
        // Entries go in case-insensitive label order, each after any equal label: inserting
        // "domicile" into "Autre", "Domicile" puts it last.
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
    const QString texte = ui->cboUM->currentText();
    // Each entry keeps its label: a position in a second list would not follow the entries.
    for (const FicheSejour::Unite& u : m_fiche.unites())
        ui->cboUM->addItem(u.code, u.libelle);
    // A list holding a single unit shows that unit; with more units, or none, it keeps the text it
    // had before filling.
    ecrireListe(ui->cboUM, ui->cboUM->count() == 1 ? ui->cboUM->itemText(0) : texte);
}

void Form2::RemplirInfos(int iNiveau, int iReprise)
{
    AfficherPatient();
    const bool existe = AfficherSejour();
    // iReprise 0 shows the movement at level iNiveau, 1 shows the previous movement, and any other
    // value shows no movement.
    if (iReprise == 0)
        AfficherMvt(iNiveau);
    else if (iReprise == 1)
        AfficherMvtPrecedent();
    // With a stay already stored, the user starts in the unit list; for a new stay, in the type
    // list. The choice is kept for montrer.
    m_focusInitial = existe ? static_cast<QWidget*>(ui->cboUM) : ui->cboTypeActivite;
    m_focusInitial->setFocus();
}

void Form2::AfficherPatient()
{
    ui->Text1_0->clear();
    ui->Text1_0->setText(m_fiche.nomPatient());
    ui->Text1_1->setText(m_fiche.clePatient());
}

bool Form2::AfficherSejour()
{
    const auto sejour = m_fiche.sejour();
    // Without a stored stay, only the id box is filled, from the admission key given to the card.
    if (!sejour) {
        ui->txtIdSejour->setText(m_fiche.cleAdmSejour());
        return false;
    }
    ui->Text3->setText(sejour->TypeActiv);
    // Text3 is set first, because Text3_KeyPress derives the type label and the movement area from
    // it.
    Text3_KeyPress();
    ui->txtIdSejour->setText(sejour->NumAdminSejour);
    // Text6 is written only when the stay has Opt1; otherwise it keeps whatever it held.
    if (sejour->Opt1)
        ui->Text6->setText(*sejour->Opt1);
    return true;
}

void Form2::AfficherMvt(int iNiveau)
{
    // Without a movement key no movement is read.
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
    // Each Affichage field is optional: an absent one leaves its box untouched, while a present
    // empty string clears the box.
    if (a.cboUM)
        ecrireListe(ui->cboUM, *a.cboUM);
    const std::pair<QLineEdit*, const std::optional<QString>*> boites[] = {
        {ui->Text4, &a.Text4},     {ui->MaskEdBox1_0, &a.MaskEdBox1_0}, {ui->Text2_1, &a.Text2_1},
        {ui->Text2_2, &a.Text2_2}, {ui->MaskEdBox1_1, &a.MaskEdBox1_1}, {ui->Text2_3, &a.Text2_3},
        {ui->Text2_4, &a.Text2_4}};
    for (const auto& [b, valeur] : boites) {
        if (*valeur)
            b->setText(**valeur);
    }
}

void Form2::Text3_KeyPress()
{
    // A code that is not a number stops here, the code kept as it is.
    const auto libelle = m_fiche.libelleTypeActivite(ui->Text3->text());
    // When the fiche gives no label for the code, the type list, tab and focus stay as they are.
    if (!libelle)
        return;
    ecrireListe(ui->cboTypeActivite, *libelle);
    // Selecting the movement tab also shows or hides the date area for this type.
    choisirOnglet2(QStringLiteral("mvt"));
    ui->cboUM->setFocus();
}

void Form2::typeChoisi(int index)
{
    // An index of -1 carries no entry and is ignored.
    if (index < 0)
        return;
    m_choixType = index;
    // The entry's data goes through toInt and back to text, so data "07" becomes code "7", and
    // data that is not a number becomes "0".
    definirType(QString::number(ui->cboTypeActivite->itemData(index).toInt()));
    // The tooltip repeats the chosen label, which may be wider than the list.
    ui->cboTypeActivite->setToolTip(ui->cboTypeActivite->itemText(index));
    choisirOnglet2(QStringLiteral("mvt"));
}

void Form2::definirType(const QString& code)
{
    ui->Text3->setText(code);
    // The hidden movement area keeps nothing the key of the type leaves out.
    if (FicheSejour::porteDates(code))
        return;
    ui->MaskEdBox1_0->clear();
    ui->MaskEdBox1_1->clear();
    EffacerModes(0);
    EffacerModes(1);
}

// Restores what the fiche kept as the earlier entry: the type code, both dates, and the four code
// boxes with their lists.
void Form2::retablirType()
{
    const FicheSejour::Saisie& a = m_fiche.saisieAncienne();
    ui->Text3->setText(a.Text3);
    for (const auto& [boite, texte] :
         {std::pair{ui->MaskEdBox1_0, &a.MaskEdBox1_0}, std::pair{ui->MaskEdBox1_1, &a.MaskEdBox1_1}}) {
        // A date stored as FicheSejour::kDateVide empties the box instead of being written into
        // it.
        if (*texte == FicheSejour::kDateVide)
            boite->clear();
        else
            boite->setText(*texte);
    }
    const std::tuple<QLineEdit*, const QString*, QComboBox*, FicheSejour::Liste> modes[] = {
        {ui->Text2_1, &a.Text2_1, ui->cboModeEntree, FicheSejour::Liste::ModeEntree},
        {ui->Text2_2, &a.Text2_2, ui->cboProvenance, FicheSejour::Liste::Provenance},
        {ui->Text2_3, &a.Text2_3, ui->cboModeSortie, FicheSejour::Liste::ModeSortie},
        {ui->Text2_4, &a.Text2_4, ui->cboDestination, FicheSejour::Liste::Destination}};
    for (const auto& [boite, code, liste, section] : modes) {
        boite->setText(*code);
        // A blank code, such as the single space Text2_Controle writes into a partner box, leaves
        // the list empty rather than looking up a label.
        ecrireListe(liste, code->trimmed().isEmpty() ? QString() : m_fiche.libelle(section, *code));
    }
    // The label of the type, the movement area it shows, and the focus in the unit list.
    Text3_KeyPress();
}

QWidget* Form2::cboTypeActivite_Sortie()
{
    // Only on leaving the list, and only for a pick still inside the list's range, is the type
    // applied again; typing has already reset m_choixType to -1.
    if (m_controle->parSortie() && m_choixType >= 0 && m_choixType < ui->cboTypeActivite->count()) {
        definirType(QString::number(ui->cboTypeActivite->itemData(m_choixType).toInt()));
        choisirOnglet2(QStringLiteral("mvt"));
    }
    // Returns no widget in every case.
    return nullptr;
}

void Form2::modeChoisi(QComboBox* liste, QLineEdit* boite, int index)
{
    // An index of -1 is ignored.
    if (index < 0)
        return;
    boite->setText(QString::number(liste->itemData(index).toInt()));
    liste->setToolTip(liste->itemText(index));
}

void Form2::TabStrip1_Click()
{
    // The tab's key, not its label or position, decides which frame shows.
    const bool sejour = ui->TabStrip1->tabData(ui->TabStrip1->currentIndex()).toString() == QLatin1String("sejour");
    ui->Frame2_0->setVisible(sejour);
    ui->Frame2_1->setVisible(!sejour);
    ajuster();
}

void Form2::TabStrip2_Click()
{
    const bool mouvement = ui->TabStrip2->tabData(ui->TabStrip2->currentIndex()).toString() == QLatin1String("mvt");
    // The date area shows only on the movement tab and only for a type that carries dates; the
    // annotation frame shows on the other tab.
    ui->Frame3_0->setVisible(mouvement && FicheSejour::porteDates(ui->Text3->text()));
    ui->Frame3_1->setVisible(!mouvement);
    ajuster();
}

void Form2::choisirOnglet2(const QString& cle)
{
    for (int i = 0; i < ui->TabStrip2->count(); ++i) {
        if (ui->TabStrip2->tabData(i).toString() == cle) {
            // The change signal is blocked, so the handler runs once, by the call below, even when
            // the tab was already current or the key matches no tab.
            const QSignalBlocker bloque(ui->TabStrip2);
            ui->TabStrip2->setCurrentIndex(i);
        }
    }
    TabStrip2_Click();
}

void Form2::ajuster()
{
    // The layout is activated first, so the sub-window sizes itself to the frames just shown or
    // hidden.
    if (layout())
        layout()->activate();
    // Outside an MDI sub-window only the layout is updated.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sous->adjustSize();
        // Grown with its movement area, it stays within reach.
        Ecran::garderDansZone(*sous);
    }
}

void Form2::EffacerModes(int side)
{
    // Side 0 is the entry side (mode of entry, origin); any other value clears the exit side (mode
    // of exit, destination).
    if (side == 0) {
        ui->Text2_1->clear();
        ui->Text2_2->clear();
        ecrireListe(ui->cboModeEntree, {});
        ecrireListe(ui->cboProvenance, {});
    } else {
        ui->Text2_3->clear();
        ui->Text2_4->clear();
        ecrireListe(ui->cboModeSortie, {});
        ecrireListe(ui->cboDestination, {});
    }
}

QWidget* Form2::champ(FicheSejour::Champ c) const
{
    using C = FicheSejour::Champ;
    switch (c) {
    case C::Aucun:
        return nullptr;
    case C::cboTypeActivite:
        return ui->cboTypeActivite;
    case C::txtIdSejour:
        return ui->txtIdSejour;
    case C::cboUM:
        return ui->cboUM;
    case C::MaskEdBox1_0:
        return ui->MaskEdBox1_0;
    case C::Text2_1:
        return ui->Text2_1;
    case C::Text2_2:
        return ui->Text2_2;
    case C::MaskEdBox1_1:
        return ui->MaskEdBox1_1;
    case C::Text2_3:
        return ui->Text2_3;
    case C::Text2_4:
        return ui->Text2_4;
    case C::Command1_0:
        return ui->Command1_0;
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}

FicheSejour::Champ Form2::champDe(const QWidget* w) const
{
    using C = FicheSejour::Champ;
    // Aucun is left out of the search, and a null widget matches nothing, so both give Aucun.
    for (const C c : {C::cboTypeActivite, C::txtIdSejour, C::cboUM, C::MaskEdBox1_0, C::Text2_1, C::Text2_2,
                      C::MaskEdBox1_1, C::Text2_3, C::Text2_4, C::Command1_0}) {
        if (w && champ(c) == w)
            return c;
    }
    return C::Aucun;
}

bool Form2::focusNextPrevChild(bool next)
{
    // Only a forward Tab is redirected; Shift+Tab keeps Qt's order.
    if (next) {
        QWidget* cible = champ(m_fiche.champApresTab(champDe(focusWidget()), saisie()));
        // Now, not posted: the code typed right after the Tab goes into that box.
        if (cible && cible->isVisible() && cible->isEnabled()) {
            cible->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

QWidget* Form2::Text2_Controle(int index)
{
    const auto r = m_fiche.Text2_KeyDown(index, saisie());
    // When the fiche has no answer for the code, nothing changes and the focus is not moved.
    if (!r)
        return nullptr;
    QComboBox* listes[] = {ui->cboModeEntree, ui->cboProvenance, ui->cboModeSortie, ui->cboDestination};
    ecrireListe(listes[index - 1], r->libelle);
    // Box 1 fills its partner Text2_2 and box 3 fills Text2_4 with a single space.
    if (r->partenaireEspace)
        (index == 1 ? ui->Text2_2 : ui->Text2_4)->setText(QStringLiteral(" "));
    return champ(r->suivant);
}

QWidget* Form2::MaskEdBox1_Controle(int index)
{
    // Enter has told about these dates already: leaving the box, or a command, does not tell it again.
    const QString dates = ui->MaskEdBox1_0->text() + u'|' + ui->MaskEdBox1_1->text();
    if (m_controle->parSortie() && m_datesControlees[index] == dates)
        return nullptr;
    // Both dates are recorded before the check, so a check that refused is not repeated on leaving
    // while neither date has changed.
    m_datesControlees[index] = dates;
    const auto r = m_fiche.MaskEdBox1_KeyDown(index, saisie());
    // The side cleared is the box's own: index 0 clears the entry codes, index 1 the exit codes.
    if (r.effacer)
        EffacerModes(index);
    QWidget* suivant = champ(r.suivant);
    QLineEdit* boiteDate = index == 0 ? ui->MaskEdBox1_0 : ui->MaskEdBox1_1;
    // Leaving the box keeps the user's move; the check has told what it had to.
    if (m_controle->parSortie())
        return nullptr;
    // When the check names the same date box, its text is selected for retyping instead of moving.
    if (suivant == boiteDate) {
        boiteDate->selectAll();
        return nullptr;
    }
    return suivant;
}

ControleChamps::Suite Form2::cboUM_Sortie()
{
    // Only leaving the list is checked; other triggers pass with no widget.
    if (!m_controle->parSortie())
        return nullptr;
    const auto r = m_fiche.quitterUnite(ui->cboUM->currentText());
    // When the fiche asks for a return, the leave is refused through ControleChamps::refuser with
    // the unit list.
    if (r.retour)
        return ControleChamps::refuser(ui->cboUM);
    // Otherwise the fiche's form of the unit is written back and its label shown.
    ecrireListe(ui->cboUM, r.texte);
    afficherLibelleUnite();
    return nullptr;
}

void Form2::afficherLibelleUnite()
{
    // Codes compare without regard to case, as the tables do; a code the list does not hold has no label.
    const int i = ui->cboUM->findText(ui->cboUM->currentText(), Qt::MatchFixedString);
    // For example "u1" finds the entry "U1" and shows its label; an unknown code empties the label
    // box.
    ui->txtUM->setText(i >= 0 ? ui->cboUM->itemData(i).toString() : QString());
}

QWidget* Form2::txtIdSejour_Sortie()
{
    if (!m_controle->parSortie())
        return nullptr;
    // On leaving, the box takes the fiche's form of the number it holds.
    ui->txtIdSejour->setText(m_fiche.quitterIdSejour(ui->txtIdSejour->text()));
    return nullptr;
}

void Form2::Command1_Click(int index)
{
    QPushButton* boutons[] = {ui->Command1_0, ui->Command1_1, ui->Command1_2};
    // click() fires the button's own signal, so the command runs through the same wiring as a user
    // press.
    if (index >= 0 && index < 3)
        boutons[index]->click();
}

void Form2::alignerIdSejour()
{
    ui->txtIdSejour->setText(m_fiche.alignerIdSejour(ui->txtIdSejour->text()));
}

void Form2::Suivant()
{
    // A refused check stops here, and so does a stay number the fiche rejects below.
    if (ValiderSaisie() < 0)
        return;
    alignerIdSejour();
    if (!m_fiche.verifierNumeroSejour())
        return;
    // The movement built from the boxes is handed over as a TableauSM to a Class1 service that
    // shares this window's interlocuteur and connections.
    const FicheSM nouvelle = m_fiche.LireSaisie(saisie());
    Class1 service(m_interlocuteur);
    service.Connx(m_fiche.connection());
    service.ConnAdo(m_fiche.connectionADO());
    TableauSM tableau;
    Module6::FicheSMVersTableau(nouvelle, tableau);
    service.DeclarSM(tableau);
    // The card goes only once the entry form is ready to show: without a free Monday none opens, and the card
    // keeps the stay and movement typed.
    (void)service.Ajouter(m_fiche.clePatient(), nouvelle.IdMvt, QString(), 1, 1, [this] { fermer(); });
}

void Form2::Enregistrer()
{
    if (ValiderSaisie() < 0)
        return;
    alignerIdSejour();
    // Fermer closes the card, Retablir brings back the stored type and movement, and Garder leaves
    // the card open as typed.
    switch (m_fiche.Enregistrer(saisie())) {
    case FicheSejour::Suite::Fermer:
        fermer();
        break;
    case FicheSejour::Suite::Retablir:
        retablirType();
        break;
    case FicheSejour::Suite::Garder:
        break;
    }
}

void Form2::Quitter()
{
    // The question is the close's own, however the card closes.
    m_parCommande = true;
    if (!Ecran::fermer(*this))
        m_parCommande = false;
}

void Form2::fermer()
{
    m_parCommande = true;
    // What the card held is stored or handed over: no question. Its sub-window with it: closed alone, the card
    // would leave an empty frame in the main window.
    (void)Fermeture::sansQuestion(*this);
}

void Form2::closeEvent(QCloseEvent* evenement)
{
    // The unit labels held as item data are dropped before the fiche closes.
    for (int i = 0; i < ui->cboUM->count(); ++i)
        ui->cboUM->setItemData(i, QVariant());
    m_fiche.fermer();
    // By a command, now, before the entry form that "Suivant" opens next: the browser must not take the focus from
    // it. Otherwise after the close, since the main window may be closing every child window.
    if (m_parCommande)
        Form6::rafraichirPartage();
    else
        Form6::rafraichirApresFermeture();
    // The close is always accepted here; any question has already been asked through Fermeture.
    evenement->accept();
}

void Form2::montrer()
{
    // The layout is adjusted after showing, then the focus goes to the box RemplirInfos chose, or
    // stays where it is if RemplirInfos never ran.
    Ecran::montrerDansZone(*this);
    ajuster();
    if (m_focusInitial)
        m_focusInitial->setFocus();
}

void Form2::abandonner()
{
    // Deleted on return to the event loop, not at once, so a caller still running can finish.
    deleteLater();
}
