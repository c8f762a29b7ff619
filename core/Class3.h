#pragma once

#include "Base.h"

#include <QString>
#include <QVariant>

#include <memory>

// Labels and usage flags of codes, read from the code-catalogue database. One object holds one
// connection, opened once by OuvrirConn and closed when the object goes.
class Class3
{
public:
    Class3();
    ~Class3();
    Class3(const Class3&) = delete;
    Class3& operator=(const Class3&) = delete;

    // Opens the catalogue named by [Fichiers] CIM of Vantor.ini. A failure is told to the user (Avis) and
    // leaves the object usable: its lookups then find nothing. A missing file is never created.
    void OuvrirConn();

    // Label of the code in the catalogue chosen by the reference ("C", "A", "D" with its catalogue number,
    // "E", "CMC", "GHJ"); "" when there is none.
    [[nodiscard]] QString FindLib(const QString& code, const QString& reference,
                                  const QVariant& catalogue = QVariant()) const;

    // The four usage flags of a diagnosis code; outputs are left as given when the code has no row.
    void FindPrior(const QString& code, QString& P, QString& M, QString& E, QString& D) const;

    // Meaning of a usage flag, or an empty variant.
    [[nodiscard]] static QVariant DefPrior(const QString& flag);

    [[nodiscard]] bool connecte() const { return m_connexion != nullptr; }

    static const QString kMessageCatalogueAbsent;

private:
    std::unique_ptr<Base::Connexion> m_connexion;
};
