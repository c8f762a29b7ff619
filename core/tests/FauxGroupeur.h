#pragma once

// Fixture of the grouping bridge tests: the program folder with its grouping folders, and a fake grouping
// program (a shell script installed as telbun.exe) that acts as the test row says.

#include "DossierProgramme.h"

#include "Ansi.h"
#include "Groupage.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <deque>
#include <vector>

// Records what the bridge asks of the window layer.
struct InterlocuteurTest : Groupage::Interlocuteur
{
    struct Message
    {
        QString texte;
        QString titre;
        Icone icone;
    };
    std::vector<Message> messages;
    QStringList ouvertures;
    int debuts = 0;
    int fins = 0;
    std::chrono::milliseconds attente{10000};
    bool abandon = false;

    void debutAttente() override { ++debuts; }
    void finAttente() override { ++fins; }
    [[nodiscard]] std::chrono::milliseconds delai() const override { return attente; }
    [[nodiscard]] bool abandonner(const QString&, std::chrono::milliseconds ecoule) override
    {
        return abandon && ecoule.count() > 100;
    }
    void message(const QString& texte, const QString& titre, Icone icone) override
    {
        messages.push_back({texte, titre, icone});
    }
    void ouvrir(const QString& fichier) override { ouvertures << fichier; }
    // The texts of the messages, in order.
    [[nodiscard]] QStringList textes() const
    {
        QStringList l;
        for (const Message& m : messages)
            l << m.texte;
        return l;
    }

    struct Question
    {
        QString texte;
        QString titre;
        Icone icone;
        Boutons boutons;
        Reponse defaut;
    };
    std::vector<Question> questions;
    // The next answers, in order; once empty, each question takes its default.
    std::deque<Reponse> reponses;
    [[nodiscard]] Reponse question(const QString& texte, const QString& titre, Icone icone, Boutons boutons,
                                   Reponse defaut) override
    {
        questions.push_back({texte, titre, icone, boutons, defaut});
        if (reponses.empty())
            return defaut;
        const Reponse r = reponses.front();
        reponses.pop_front();
        return r;
    }
};

// A printf format that writes these bytes exactly.
inline QByteArray formatPrintf(const QByteArray& octets)
{
    QByteArray f;
    for (const char c : octets) {
        const auto o = static_cast<unsigned char>(c);
        if (o < 0x20 || o >= 0x7F || c == '\'' || c == '\\' || c == '%')
            f += '\\' + QByteArray::number(o, 8).rightJustified(3, '0');
        else
            f += c;
    }
    return f;
}

struct Comportement
{
    // "Cle=valeur" pairs set in Quorl.ini; "Cle=-" removes the key; empty: Quorl.ini left as the bridge wrote it.
    QStringList compteurs;
    // Content of the grouped output and of the listing; null: not written.
    QString grp;
    QString err;
    // Runs this instead (e.g. "exec sleep 20").
    QByteArray autre;
};

// The grouping bridge's program folder: the work folder and the grouping folders, with their settings.
class ProgrammeTest : public DossierProgramme
{
public:
    ProgrammeTest() { creerDossiersGroupage(); }

    // Installs the fake program in the folder: it keeps a copy of the Quorl.ini it found ("quorl-vu.ini") and
    // its working folder and argument count ("appel.txt"), then writes its outputs beside its input.
    void installer(const QString& dossier, const Comportement& c) const
    {
        QByteArray s = "#!/bin/sh\nLC_ALL=C; export LC_ALL\ncp Quorl.ini quorl-vu.ini\n"
                       "{ pwd; echo $#; } > appel.txt\n";
        if (!c.autre.isEmpty())
            s += c.autre + '\n';
        s += "ent=$(sed -n 's/^FicEnt=//p' Quorl.ini | tr -d '\\r')\nbase=\"${ent%.*}\"\n";
        if (!c.grp.isNull())
            s += "printf '" + formatPrintf(*Ansi::encoder(c.grp)) + "' > \"$base.grp\"\n";
        if (!c.err.isNull())
            s += "printf '" + formatPrintf(*Ansi::encoder(c.err)) + "' > \"$base.err\"\n";
        for (const QString& kv : c.compteurs) {
            const QString cle = kv.section(QLatin1Char('='), 0, 0);
            const QString v = kv.section(QLatin1Char('='), 1);
            if (v == QLatin1String("-"))
                s += "sed -i '/^" + cle.toLatin1() + "=/d' Quorl.ini\n";
            else
                s +=
                    "sed -i 's/^" + cle.toLatin1() + "=.*/" + cle.toLatin1() + "=" + v.toLatin1() + "\\r/' Quorl.ini\n";
        }
        QFile f(dossier + QStringLiteral("/telbun.exe"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(s);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
};
