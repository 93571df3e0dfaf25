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
    void setPasswordText(const QString &text) { password = text; }
    QString getServerText() const { return server; }
    void setServerText(const QString &text) { server = text; }
    QString getEmailText() const { return email; }
    void setEmailText(const QString &text) { email = text; }
    QString getEmailPasswordText() const { return emailPassword; }
    void setEmailPasswordText(const QString &text) { emailPassword = text; }

    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;

private:
    QString name;
    QString password;
    QString server;
    QString email;
    QString emailPassword;
};

// The record holds the passwords in the clear, so it has no debug form.
QDebug operator<<(QDebug, const User &) = delete;
