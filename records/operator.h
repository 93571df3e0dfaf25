#pragma once

// Clang takes a deleted function for a definition, which needs its types complete.
#include <QDebug>
#include <QString>

class QJsonObject;

// The operator record. The two passwords are plain in memory and stored only protected; this
// class has no debug output on purpose.
class User
{
public:
    User() = default;

    QString getNameText() const { return name; }
    void setNameText(const QString &text) { name = text; }
    QString getPasswordText() const { return password; }
    void setPasswordText(const QString &text)
    {
        replacePassword(password, unrecoveredPassword, text);
    }
    QString getServerText() const { return server; }
    void setServerText(const QString &text) { server = text; }
    QString getEmailText() const { return email; }
    void setEmailText(const QString &text) { email = text; }
    QString getEmailPasswordText() const { return emailPassword; }
    void setEmailPasswordText(const QString &text)
    {
        replacePassword(emailPassword, unrecoveredEmailPassword, text);
    }

    // A stored password that this user's key could not decrypt (a backup restored under
    // another user or on another machine) reads as empty and is written back as it was
    // stored, until a new one is set.
    bool hasUnrecoveredPasswords() const
    {
        return !unrecoveredPassword.isEmpty() || !unrecoveredEmailPassword.isEmpty();
    }

    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;

private:
    static void replacePassword(QString &password, QString &unrecovered, const QString &text)
    {
        if (text != password)
            unrecovered.clear();
        password = text;
    }

    QString name;
    QString password;
    QString server;
    QString email;
    QString emailPassword;
    // The stored forms of the passwords above that could not be recovered, else empty.
    QString unrecoveredPassword;
    QString unrecoveredEmailPassword;
};

// The record holds the passwords in the clear, so it has no debug form.
QDebug operator<<(QDebug, const User &) = delete;
