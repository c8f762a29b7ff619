#pragma once

#include "Erreur.h"

#include <QString>

#include <array>
#include <cstddef>

// Fixed-size array indexed as the records number it: from Bas to Haut inclusive. Every array of the
// program that is numbered from 1 (or from 0 with index 0 unused) is one of these, so nobody shifts an
// index by hand. An index out of the bounds throws Erreur 9 instead of touching a neighbour.
template <typename T, int Bas, int Haut> class TableauBornes
{
    static_assert(Haut >= Bas, "empty array");

public:
    static constexpr int kBas = Bas;
    static constexpr int kHaut = Haut;
    [[nodiscard]] static constexpr int taille() { return Haut - Bas + 1; }

    [[nodiscard]] T& operator[](int i) { return m_v[rang(i)]; }
    [[nodiscard]] const T& operator[](int i) const { return m_v[rang(i)]; }

    // Every element, from index Bas to Haut.
    [[nodiscard]] auto begin() { return m_v.begin(); }
    [[nodiscard]] auto end() { return m_v.end(); }
    [[nodiscard]] auto begin() const { return m_v.begin(); }
    [[nodiscard]] auto end() const { return m_v.end(); }

    void remplir(const T& valeur) { m_v.fill(valeur); }

    bool operator==(const TableauBornes&) const = default;

private:
    static std::size_t rang(int i)
    {
        if (i < Bas || i > Haut) [[unlikely]]
            throw Erreur(
                9, QStringLiteral("L'indice %1 n'appartient pas à la sélection (%2 à %3).").arg(i).arg(Bas).arg(Haut));
        return static_cast<std::size_t>(i - Bas);
    }

    std::array<T, static_cast<std::size_t>(Haut - Bas + 1)> m_v{};
};

// The common case: indexes 1 to N.
template <typename T, int N> using Tableau1 = TableauBornes<T, 1, N>;
