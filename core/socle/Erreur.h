#pragma once

#include <QString>

#include <exception>

// The one error type that reaches a caller: a number and a description, as the command that the user
// started shows them.
class Erreur : public std::exception
{
public:
    Erreur(int numero, QString description) : m_numero(numero), m_description(std::move(description))
    {
        m_utf8 = m_description.toUtf8();
    }
    explicit Erreur(QString description) : Erreur(-1, std::move(description)) {}

    [[nodiscard]] int numero() const noexcept { return m_numero; }
    [[nodiscard]] const QString& description() const noexcept { return m_description; }
    [[nodiscard]] const char* what() const noexcept override { return m_utf8.constData(); }

private:
    int m_numero;
    QString m_description;
    QByteArray m_utf8;
};
