/*
 * Stores the rows the import door has cut and judged, and holds the small helpers its parts share.
 * Finition fills a row's catalogue, movement key, acts and reserved zone just before the row is
 * stored. Stockage then inserts the summary into RHS and the movement into MVT, once per key, and
 * keeps for each stay the activity type that ecrireSejours writes after the last row. All the
 * statements run on the door's connection. When a summary insert fails, dejaPris decides whether
 * the week was stored before the import or taken twice in the file.
 */
#include "ImportStockage.h"

#include "Casse.h"
#include "FormatsRHS.h"

#include <algorithm>

#include <sqlite3.h>

namespace ImportStockage {

namespace {

// Joins the two parts of a pair key; partiesDePaire splits the key again at its first occurrence.
const QChar kSeparateur(0x1F);

} // namespace

QString nombre(qint64 n)
{
    return QString::number(n);
}

std::optional<qint64> lireNombre(QStringView texte)
{
    bool ok = false;
    // Surrounding blanks are dropped first, so " 12 " reads 12; a blank text fails the conversion
    // and gives nothing.
    const qint64 n = texte.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool estNombre(int colonne)
{
    return std::find(std::begin(kNombres), std::end(kNombres), colonne) != std::end(kNombres);
}

const std::vector<int>& colonnesRhs()
{
    // Built once, on the first call. The order must match both the RHS table and the binding loop
    // in stocker, which binds column by column: 7 common fields, the first 5 diagnoses, dependence
    // and wheelchair, 12 times, 6 grouping fields, the other 15 diagnoses, then the last 2 fields,
    // 49 in all.
    static const std::vector<int> colonnes = [] {
        std::vector<int> c = {IdMvt, NumSem, Jours, DateC, CodeP, CodeM, CodeE};
        for (int i = 0; i < 5; ++i)
            c.push_back(Diag1 + i);
        c.push_back(Dependance);
        c.push_back(FauteuilR);
        for (int i = 0; i < 12; ++i)
            c.push_back(Tmp1 + i);
        for (const int k : {static_cast<int>(NbActes), static_cast<int>(Cmc), static_cast<int>(Ghj),
                            static_cast<int>(CodeRet), static_cast<int>(Actes), static_cast<int>(Catalogue)})
            c.push_back(k);
        for (int i = 5; i < 20; ++i)
            c.push_back(Diag1 + i);
        c.push_back(ZoneReservee);
        c.push_back(TypeActiv);
        return c;
    }();
    return colonnes;
}

QString listeColonnes(const std::vector<int>& colonnes)
{
    QStringList noms;
    for (const int c : colonnes)
        noms << nom(c);
    return noms.join(QStringLiteral(", "));
}

QString marques(std::size_t n)
{
    QStringList m;
    for (std::size_t i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

qint64 compter(const Base::Connexion& c, const QString& sql)
{
    // The query's one value, read as an integer.
    return c.valeur(sql).toLongLong();
}

bool prevaut(QStringView plutot, QStringView que)
{
    // A dated type wins over an undated one whatever their values; between two of the same kind
    // the texts compare, so "4" prevails over "2".
    const bool datee = FormatsRHS::porteMouvement(plutot);
    if (datee != FormatsRHS::porteMouvement(que))
        return datee;
    return plutot > que;
}

QString catalogueDe(QStringView format, QStringView numSem)
{
    const auto est = [&format](const char* code) {
        return format.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
    };
    // Example: "M13" with week "122004" reads the year 2004 and gives "2"; with week "122002" it
    // gives "1"; an unreadable year counts as 0 and gives "1". Any other format, such as "M99", is
    // returned as its own text.
    if (est("M11") || est("M12"))
        return QStringLiteral("0");
    if (est("M13"))
        return lireNombre(numSem.mid(2, 4)).value_or(0) < 2003 ? QStringLiteral("1") : QStringLiteral("2");
    if (est("M14") || est("MB4"))
        return QStringLiteral("2");
    return format.toString();
}

QString cleDe(const Rangee& r, const QString& ligne, bool datee)
{
    // For a dated type, the key takes the span from the entry date to the destination out of the
    // raw line; an undated type passes an empty view in its place.
    return FormatsRHS::cleMouvement(r[IdSejour], r[Um], datee ? partieMouvement(ligne) : QStringView());
}

Rangee couper(const QString& ligne, const Prise& p)
{
    // The acts are cut to the length the judging kept, so a row cut again in the last pass matches
    // the row that was judged.
    Rangee r = decouper(ligne, p.bloc);
    r[Actes] = r[Actes].first(std::min<qsizetype>(r[Actes].size(), p.longueurActes));
    return r;
}

QString TypesActivite::operator()(QStringView type)
{
    // When a stored copy equals the type, that copy is returned, so stays of one type share one
    // string. Past 16 distinct types, each new value gets a fresh copy that is not kept.
    for (const QString& t : m_types)
        if (t == type)
            return t;
    QString t = type.toString();
    if (m_types.size() < 16)
        m_types.push_back(t);
    return t;
}

QString cleDePaire(QStringView idSejour, QStringView idPatient)
{
    QString cle = idSejour.toString();
    // Example: stay "   1234" and patient "P9" give "   1234", then the separator, then "P9".
    cle.append(kSeparateur).append(idPatient);
    return cle;
}

std::pair<QStringView, QStringView> partiesDePaire(const QString& cle)
{
    const qsizetype separateur = cle.indexOf(kSeparateur);
    return {QStringView(cle).first(separateur), QStringView(cle).sliced(separateur + 1)};
}

bool SejourBase::contient(const QString& cle) const
{
    // The key is first brought to the form NOCASE compares, the form in which mouvements holds its
    // keys.
    return mouvements.contains(Casse::commeNocase(cle));
}

} // namespace ImportStockage

using namespace ImportStockage;

void ImportRHS::Finition::finir(Rangee& r, const QString& idMvt, bool datee)
{
    // The catalogue is read from the format code the Catalogue column still holds, before that
    // column is overwritten below.
    m_catalogue = catalogueDe(r[Catalogue], r[NumSem]);
    m_idMvt = idMvt;
    // The buffer is kept from one row to the next.
    m_actes.resize(0);
    // A blank or empty acts field becomes one blank.
    if (r[Actes].trimmed().isEmpty())
        m_actes.append(u' ');
    else
        m_actes.append(r[Actes]);
    // The recoding is given the buffers, and the row's views are then pointed at them. Those views
    // stay valid only until the next call of finir.
    m_recodage.finir(m_idMvt, datee, r[NumSem], m_actes, m_catalogue);
    r[Catalogue] = m_catalogue;
    r[IdMvt] = m_idMvt;
    r[Actes] = m_actes;
    r[ZoneReservee] = kZoneVide;
}

// The three statements are prepared once for the whole import. m_avant is read before any insert
// and is 0 on an empty table; every key met later then counts as held by this import.
ImportRHS::Stockage::Stockage(ImportRHS& porte, bool parSejour)
    : m_porte(porte), m_c(*porte.m_c), m_parSejour(parSejour),
      m_resume(m_c, QStringLiteral("INSERT INTO RHS (%1) VALUES (%2)")
                        .arg(listeColonnes(colonnesRhs()), marques(colonnesRhs().size()))),
      m_mouvement(m_c, QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, "
                                      "DateSor, ModeSor, Destination) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                      "ON CONFLICT (IdMvt) DO NOTHING")),
      m_cle(m_c, QStringLiteral("SELECT IdRhs FROM RHS WHERE IdMvt = ? AND NumSem = ?")),
      m_avant(compter(m_c, QStringLiteral("SELECT coalesce(max(IdRhs), 0) FROM RHS")))
{
}

ImportRHS::Stockage::Issue ImportRHS::Stockage::stocker(const Rangee& r, qint64 numero, QStringView typeSejour)
{
    static const QString kHuitBlancs(8, QLatin1Char(' '));
    // TypeActiv must read as a number too, even though it is bound as text.
    bool lisible = lireNombre(r[TypeActiv]).has_value();
    // Every number column is read even after one has failed, with 0 in place of an unreadable
    // value. The row is then refused as a whole and counted in bilan.refuses.
    for (const int k : kNombres) {
        const std::optional<qint64> n = lireNombre(r[k]);
        lisible = lisible && n.has_value();
        m_nombres[k] = n.value_or(0);
    }
    if (!lisible) {
        ++bilan.refuses;
        m_porte.refuser(numero, r[IdSejour], r[NumSem], QStringLiteral("un nombre attendu manque dans le résumé."));
        return Issue::Refuse;
    }
    // Positions follow colonnesRhs, which matches the ? marks of the prepared insert.
    int position = 0;
    for (const int k : colonnesRhs()) {
        // Diagnoses past the fifth that came out empty, because the line was too short to hold
        // them, are stored as eight blanks.
        if (estNombre(k))
            m_resume.entier(position++, m_nombres[k]);
        else if (k > Diag1 + 4 && k < ZoneReservee && r[k].isEmpty())
            m_resume.texte(position++, kHuitBlancs);
        else
            m_resume.texte(position++, r[k]);
    }
    // A refused insert goes to dejaPris, which looks up the summary holding the row's movement and
    // week.
    if (!m_resume.inserer())
        return dejaPris(r, numero);
    // The new summary's number is the connection's last inserted row id. dejaPris searches
    // m_stockes with lower_bound, so the list must stay sorted by that number.
    m_stockes.push_back({sqlite3_last_insert_rowid(RequeteDirecte::poignee(m_c)), numero});
    ++bilan.stockes;

    // try_emplace leaves an entry already in the map untouched, so a pair met again keeps its
    // recorded type; only the comparison below may change it.
    if (m_sejourVu.nouveau({r[IdSejour], r[IdPatient]}))
        m_sejour = m_sejours
                       .try_emplace(cleDePaire(r[IdSejour], r[IdPatient]),
                                    Sejour{r[IdPatient].toString(), r[IdSejour].toString(), m_types(typeSejour)})
                       .first;
    // A stay listed with several activity types: by stay the one that prevails, by patient the first one inserted
    // stays.
    if (m_parSejour ? prevaut(typeSejour, m_sejour->second.type) : typeSejour < m_sejour->second.type)
        m_sejour->second.type = m_types(typeSejour);

    // Movements already sent: their insert would do nothing, as the key compares them without regard to case.
    if (!m_mouvementVu.nouveau({r[IdMvt]}))
        return Issue::Stocke;
    // The set catches a movement sent earlier but not on the row just before, comparing keys in
    // the same way as NOCASE.
    const QString cleMouvement = Casse::commeNocase(r[IdMvt].toString());
    if (m_mouvements.contains(cleMouvement))
        return Issue::Stocke;
    m_mouvements.insert(cleMouvement);
    position = 0;
    for (const int k : {int(IdMvt), int(IdSejour), int(Um), int(DateEnt), int(ModeEnt), int(Provenance), int(DateSor),
                        int(ModeSor), int(Destination)})
        m_mouvement.texte(position++, r[k]);
    // A key already in MVT is left as it is, through the statement's ON CONFLICT clause.
    m_mouvement.executer();
    return Issue::Stocke;
}

void ImportRHS::Stockage::ecrireSejours(const QString& NumAdminSej)
{
    // By stay, the type goes to the stay whose patient identifier matches, after trimming and
    // without regard to case; the type text is read as a number.
    if (m_parSejour) {
        Base::Requete maj(m_c, QStringLiteral("UPDATE SEJOUR SET TypeActiv = ? WHERE IdSejour = ? AND "
                                              "trim(NumAdminSejour) = trim(?) COLLATE NOCASE"));
        for (const auto& [cle, sejour] : m_sejours)
            maj.executer({*lireNombre(sejour.type), sejour.idSejour, sejour.idPatient});
        return;
    }
    // By patient, each pair becomes a stay of the patient NumAdmin under the administrative number
    // NumAdminSej given by the caller. A stay number already in SEJOUR is left untouched.
    Base::Requete inserer(m_c, QStringLiteral("INSERT INTO SEJOUR (NumAdmin, IdSejour, TypeActiv, NumAdminSejour) "
                                              "VALUES (?, ?, ?, ?) ON CONFLICT (IdSejour) DO NOTHING"));
    for (const auto& [cle, sejour] : m_sejours)
        inserer.executer({sejour.idPatient, sejour.idSejour, *lireNombre(sejour.type), NumAdminSej});
}

ImportRHS::Stockage::Issue ImportRHS::Stockage::dejaPris(const Rangee& r, qint64 numero)
{
    m_cle.texte(0, r[IdMvt]);
    m_cle.texte(1, r[NumSem]);
    qint64 id = 0;
    // The last row the lookup returns is the one kept. No row at all leaves id at 0, which is not
    // above m_avant and so counts as a week stored before.
    while (m_cle.suivant())
        id = m_cle.vue(0).toLongLong();
    // Example: with m_avant 100, a key held by summary 87 is a week stored before this import. One
    // held by 103 was stored by this import, and its line is looked up in m_stockes.
    if (id <= m_avant)
        return Issue::DejaStocke;
    const auto it = std::lower_bound(m_stockes.cbegin(), m_stockes.cend(), std::pair<qint64, qint64>{id, 0});
    // A number not found in m_stockes is reported as "?".
    const qint64 premiere = it != m_stockes.cend() && it->first == id ? it->second : 0;
    ++bilan.refuses;
    m_porte.refuser(numero, r[IdSejour], r[NumSem],
                    QStringLiteral("la même semaine du même mouvement est déjà prise à la ligne %1.")
                        .arg(premiere > 0 ? QString::number(premiere) : QStringLiteral("?")));
    return Issue::Refuse;
}
