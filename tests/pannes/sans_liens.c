// A disk that gives a file no second name and no unnamed file, as FAT and many network shares do, for the process
// it is preloaded into: link() and linkat() are refused (EPERM) and so is open() of an unnamed file (EOPNOTSUPP).
// With VANTOR_SANS_RENOMMAGE_EXCLUSIF set, a rename that must not replace its target is refused too (EINVAL), as
// on the shares that know no such rename. With VANTOR_ARRET_AVANT_RENOMMAGE set to the end of a name, a rename over
// an empty file of that name (the name taken by an exclusive creation, the whole file not yet renamed over it)
// writes "arret" on the standard output and waits there for good: the test kills the process at that moment.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*Ouverture)(const char*, int, ...);
typedef int (*OuvertureDans)(int, const char*, int, ...);

static int sansNom(int drapeaux)
{
    return (drapeaux & O_TMPFILE) == O_TMPFILE;
}

static mode_t droits(int drapeaux, va_list* a)
{
    return (drapeaux & O_CREAT) || sansNom(drapeaux) ? va_arg(*a, mode_t) : 0;
}

#define OUVRIR(nom)                                                                                                    \
    int nom(const char* chemin, int drapeaux, ...)                                                                     \
    {                                                                                                                  \
        va_list a;                                                                                                     \
        va_start(a, drapeaux);                                                                                         \
        const mode_t m = droits(drapeaux, &a);                                                                         \
        va_end(a);                                                                                                     \
        if (sansNom(drapeaux)) {                                                                                       \
            errno = EOPNOTSUPP;                                                                                        \
            return -1;                                                                                                 \
        }                                                                                                              \
        static Ouverture suivante;                                                                                     \
        if (!suivante)                                                                                                 \
            suivante = (Ouverture)dlsym(RTLD_NEXT, #nom);                                                              \
        return suivante(chemin, drapeaux, m);                                                                          \
    }

#define OUVRIR_DANS(nom)                                                                                               \
    int nom(int dossier, const char* chemin, int drapeaux, ...)                                                        \
    {                                                                                                                  \
        va_list a;                                                                                                     \
        va_start(a, drapeaux);                                                                                         \
        const mode_t m = droits(drapeaux, &a);                                                                         \
        va_end(a);                                                                                                     \
        if (sansNom(drapeaux)) {                                                                                       \
            errno = EOPNOTSUPP;                                                                                        \
            return -1;                                                                                                 \
        }                                                                                                              \
        static OuvertureDans suivante;                                                                                 \
        if (!suivante)                                                                                                 \
            suivante = (OuvertureDans)dlsym(RTLD_NEXT, #nom);                                                          \
        return suivante(dossier, chemin, drapeaux, m);                                                                 \
    }

OUVRIR(open)
OUVRIR(open64)
OUVRIR_DANS(openat)
OUVRIR_DANS(openat64)

int link(const char* source, const char* cible)
{
    (void)source;
    (void)cible;
    errno = EPERM;
    return -1;
}

int linkat(int d1, const char* source, int d2, const char* cible, int drapeaux)
{
    (void)d1;
    (void)source;
    (void)d2;
    (void)cible;
    (void)drapeaux;
    errno = EPERM;
    return -1;
}

int renameat2(int d1, const char* source, int d2, const char* cible, unsigned int drapeaux)
{
    typedef int (*Renommage)(int, const char*, int, const char*, unsigned int);
    static Renommage suivant;
    if ((drapeaux & RENAME_NOREPLACE) && getenv("VANTOR_SANS_RENOMMAGE_EXCLUSIF")) {
        errno = EINVAL;
        return -1;
    }
    if (!suivant)
        suivant = (Renommage)dlsym(RTLD_NEXT, "renameat2");
    return suivant(d1, source, d2, cible, drapeaux);
}

int rename(const char* source, const char* cible)
{
    typedef int (*Renommage)(const char*, const char*);
    static Renommage suivant;
    const char* fin = getenv("VANTOR_ARRET_AVANT_RENOMMAGE");
    struct stat st;
    const size_t n = fin ? strlen(fin) : 0;
    const size_t m = strlen(cible);
    if (fin && m >= n && strcmp(cible + m - n, fin) == 0 && lstat(cible, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size == 0) {
        static const char arret[] = "arret\n";
        (void)!write(1, arret, sizeof(arret) - 1);
        for (;;)
            pause();
    }
    if (!suivant)
        suivant = (Renommage)dlsym(RTLD_NEXT, "rename");
    return suivant(source, cible);
}
