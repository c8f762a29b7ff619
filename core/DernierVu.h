#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>

// The key of the last row looked at. The rows of a file come stay after stay and movement after movement: a row
// that asks what the row before it asked costs a comparison, not a lookup, and what was found for it is kept by
// the caller. A key is made of N texts, compared exactly.
template <std::size_t N = 1> class DernierVu
{
public:
    // Whether the key differs from the last one (always, the first time); it becomes the last one.
    [[nodiscard]] bool nouveau(const std::array<QStringView, N>& cle)
    {
        bool meme = m_vu;
        for (std::size_t i = 0; meme && i < N; ++i)
            meme = cle[i] == m_cle[i];
        if (meme)
            return false;
        // The texts keep their buffers from one key to the next.
        for (std::size_t i = 0; i < N; ++i) {
            m_cle[i].resize(0);
            m_cle[i].append(cle[i]);
        }
        m_vu = true;
        return true;
    }

    // What was found for the last key no longer holds: the next key is new whatever it is.
    void oublier() { m_vu = false; }

private:
    std::array<QString, N> m_cle;
    bool m_vu = false;
};
