#pragma once

// A limit on the size of the files the process writes, for as long as the guard lives: a write past it fails as a
// full disk makes it fail (EFBIG, the system's signal ignored so that it does not end the test). The former limit
// and signal come back with the guard.

#include <csignal>

#include <sys/resource.h>

class LimiteTaille
{
public:
    explicit LimiteTaille(rlim_t octets)
    {
        m_posee = ::getrlimit(RLIMIT_FSIZE, &m_ancienne) == 0;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit reduite = m_ancienne;
        reduite.rlim_cur = octets;
        m_posee = m_posee && ::setrlimit(RLIMIT_FSIZE, &reduite) == 0;
    }
    ~LimiteTaille()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_ancienne);
        std::signal(SIGXFSZ, m_signal);
    }
    LimiteTaille(const LimiteTaille&) = delete;
    LimiteTaille& operator=(const LimiteTaille&) = delete;

    [[nodiscard]] bool posee() const { return m_posee; }
    // The limit the process had before the guard.
    [[nodiscard]] rlim_t ancienne() const { return m_ancienne.rlim_cur; }

private:
    rlimit m_ancienne{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_posee = false;
};
