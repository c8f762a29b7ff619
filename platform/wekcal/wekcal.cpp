#include "wekcal.h"

namespace {

bool bissextile(int a)
{
    return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
}

int joursDuMois(int m, int a)
{
    static const int kJours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && bissextile(a) ? 29 : kJours[m - 1];
}

// Days since 1 March of year 0 of the proleptic Gregorian calendar, whatever the origin: only
// differences and the weekday are used.
long long rangDuJour(int a, int m, int j)
{
    a -= m <= 2;
    const long long ere = (a >= 0 ? a : a - 399) / 400;
    const long long anneeDansEre = a - ere * 400;
    const long long jourDansAnnee = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
    const long long jourDansEre = anneeDansEre * 365 + anneeDansEre / 4 - anneeDansEre / 100 + jourDansAnnee;
    return ere * 146097 + jourDansEre;
}

// 0 Monday .. 6 Sunday. Day 0 of the count is a Wednesday.
int jourSemaine(long long rang)
{
    return static_cast<int>(((rang + 2) % 7 + 7) % 7);
}

bool lireNombre(const char* t, int n, int& valeur)
{
    valeur = 0;
    for (int i = 0; i < n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        valeur = valeur * 10 + (t[i] - '0');
    }
    return true;
}

} // namespace

extern "C" std::int32_t no_semaine(const char* texte)
{
    int j = 0, m = 0, a = 0;
    if (!texte || !lireNombre(texte, 2, j) || !lireNombre(texte + 2, 2, m) || !lireNombre(texte + 4, 4, a))
        return 0;
    if (a < 1 || m < 1 || m > 12 || j < 1 || j > joursDuMois(m, a))
        return 0;
    const long long rang = rangDuJour(a, m, j);
    // The week belongs to the year of its Thursday.
    const long long jeudi = rang + 3 - jourSemaine(rang);
    int anneeSemaine = a;
    if (jeudi < rangDuJour(a, 1, 1))
        anneeSemaine = a - 1;
    else if (jeudi >= rangDuJour(a + 1, 1, 1))
        anneeSemaine = a + 1;
    const int semaine = static_cast<int>((jeudi - rangDuJour(anneeSemaine, 1, 1)) / 7 + 1);
    return anneeSemaine * 100 + semaine;
}
