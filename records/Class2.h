#pragma once

#include "Base.h"
#include "Groupage.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CarteSejour;

// The stay service: a new stay or a following movement (its numbers allocated, refused while another movement
// is open), the card on a stored stay and movement, the deletion and the printing of a stay or a movement. A
// caller makes one for one operation, sets its connection strings, calls one member and drops it. Messages go
// through the interlocutor its creator gives; database failures reach the caller as Erreur.
class Class2
{
public:
    explicit Class2(Groupage::Interlocuteur& interlocuteur);
    ~Class2();
    Class2(const Class2&) = delete;
    Class2& operator=(const Class2&) = delete;

    // Keeps the string and opens the service's connection on it; throws Erreur when the database cannot be opened.
    void Connx(const QString& sChaine);
    void ConnxADO(const QString& sChaine);

    // Prints the stay, or only that movement of it; false when there is nothing to print (no summary).
    [[nodiscard]] bool Imprimer(const QString& sKeySej, const QString& sKeyMvt = {});
    // Opens the card on a stored stay and movement.
    void Visualiser(const QString& sKeyPatient, const QString& sKeySej, const QString& sKeyMvt = {},
                    const QString& sKeyAdminSej = {}, int iView = 1);
    // Opens the card for a new stay (empty sKeyMvt) or for a movement following sKeyMvt.
    void Ajouter(const QString& sKeyPatient, const QString& sKeySej, const QString& sKeySejAdm,
                 const QString& sKeyMvt = {}, int iView = 0);
    // Deletes the movement with its summaries, and the stay when it has no movement left (iRet 1 while it has);
    // without a movement, the whole stay. All or nothing.
    void Supprimer(const QString& sKeyPatient, const QString& sKeySej, const QString& sKeyMvt, int& iRet);

private:
    // Whether a new movement may start, and whether it starts from the one it follows.
    struct Verification
    {
        bool autorise = false;
        int reprise = 0;
    };

    [[nodiscard]] std::optional<QString> NouveauIdSejour() const;
    [[nodiscard]] QString NouveauNumAdminSejour() const;
    [[nodiscard]] Verification VerifierMvtOuvert(const QString& sKeyPatient, const QString& sKeySej,
                                                 const QString& sKeyMvt) const;
    // Runs one step of an operation: Ajouter skips a step that fails, the others end there.
    using Etape = void (*)(const std::function<void()>&);
    void PreparerFiche(CarteSejour& carte, int iView, Etape etape) const;
    void RemplirCombos(CarteSejour& carte) const;
    [[nodiscard]] const Base::Connexion& connexion() const;
    void informer(const QString& texte) const;

    Groupage::Interlocuteur& m_interlocuteur;
    const QString m_fichierCfg;
    QString m_sConnx;
    QString m_sConnxADO;
    std::unique_ptr<Base::Connexion> m_connexion;
};
