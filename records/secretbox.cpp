/*
 * Encrypts short texts for storage and turns them back, with one symmetric key kept in a file
 * under the user's config location. Both directions get the key through loadKey(), which
 * initialises libsodium, restricts the file's permissions and checks the key's size. Encrypting
 * may create a missing key or replace a damaged one; decrypting does neither, since a fresh key
 * could not open older values. A marker in front of the base64 text tells protected values from
 * plain ones.
 */
#include "secretbox.h"

#include "recordslog.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

namespace SecretBox {

namespace {

const QString marker = QStringLiteral("enc1:");
constexpr qsizetype keySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype nonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype macSize = crypto_secretbox_MACBYTES;

bool sodiumReady()
{
    // The static makes sodium_init() run once, and later calls reuse its result. It returns 1 when
    // the library was already initialised, hence >= 0 and not == 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        qCWarning(recordsLog).noquote()
                << "The password protection library could not be initialised.";
    return ready;
}

// Wipes the key bytes when the key goes out of use.
class Key
{
public:
    Key() = default;
    // Copies of a QByteArray share one buffer and data() detaches a shared one, so with copies
    // wipe() could zero a fresh duplicate while the key itself stayed in memory.
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() { wipe(); }
    void wipe()
    {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), size_t(bytes.size()));
        bytes.clear();
    }
    bool isValid() const { return bytes.size() == keySize; }
    const unsigned char *data() const
    {
        return reinterpret_cast<const unsigned char *>(bytes.constData());
    }

    QByteArray bytes;
};

const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions othersMayUse = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool makeKeyFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes(keySize, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    // NewOnly makes the open below fail when the file already exists, so a key that stored values
    // depend on is not overwritten.
    QFile file(path);
    // Unbuffered, so that no copy of the key stays behind in the device's buffer.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                                   ownerOnly)
            && file.setPermissions(ownerOnly) && file.write(bytes) == bytes.size();
    // Wiped before the result is looked at, so that the failure path leaves no key bytes in this
    // buffer either.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (!written) {
        qCWarning(recordsLog).noquote()
                << "Couldn't create the password key file" << path << file.errorString();
        // An open file was created by this call, so a half-written key can be removed; if the open
        // itself failed, whatever is at the path is left alone.
        if (file.isOpen()) {
            file.close();
            file.remove();
        }
        return false;
    }
    return true;
}

// A key file of the wrong size cannot decrypt anything; it is kept aside for the record
// before a new key replaces it.
void keepDamagedKeyAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!QFile::rename(path, aside))
        qCWarning(recordsLog).noquote()
                << "Couldn't move the damaged password key file" << path << "aside";
}

// A key that others can read protects nothing; it is made owner-only again.
void keepOwnerOnly(const QString &path)
{
    if (!(QFile::permissions(path) & othersMayUse))
        return;
    qCWarning(recordsLog).noquote() << "The password key file" << path
                                    << "was open to other users; it is made owner-only again";
    if (!QFile::setPermissions(path, ownerOnly))
        qCWarning(recordsLog).noquote()
                << "Couldn't make the password key file" << path << "owner-only";
}

bool loadKey(Key &key, bool createMissing)
{
    if (!sodiumReady())
        return false;
    const QString path = keyPath();
    if (!QFile::exists(path)) {
        if (!createMissing || !makeKeyFile(path))
            return false;
    }
    keepOwnerOnly(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCWarning(recordsLog).noquote()
                << "Couldn't read the password key file" << path << file.errorString();
        return false;
    }
    // One byte more than a key is asked for, so that an overlong file shows: for a 32-byte key, a
    // 40-byte file yields 33 bytes and fails isValid(), where reading just 32 would accept it.
    key.bytes = file.read(keySize + 1);
    file.close();
    if (key.isValid())
        return true;
    key.wipe();
    qCWarning(recordsLog).noquote() << "The password key file" << path << "is damaged";
    if (!createMissing)
        return false;
    keepDamagedKeyAside(path);
    // A new key is made only once the damaged file is out of the way. The inner call passes false,
    // so it cannot create or move anything again and the recursion ends after one level.
    return !QFile::exists(path) && makeKeyFile(path) && loadKey(key, false);
}

// The value itself is never shown: it may be a password after all.
bool unrecoverable()
{
    qCWarning(recordsLog).noquote()
            << "A protected password could not be recovered; it reads as empty.";
    return false;
}

} // namespace

QString keyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/operator.key");
}

bool isProtected(const QString &stored)
{
    return stored.startsWith(marker);
}

bool protect(const QString &plain, QString &stored)
{
    // Cleared before plain is read, so the two arguments must not be the same string.
    stored.clear();
    if (plain.isEmpty())
        return true;
    Key key;
    if (!loadKey(key, true))
        return false;
    QByteArray message = plain.toUtf8();
    // Holds the nonce, then the MAC, then the ciphertext, which is as long as the message: 24 + 16
    // + 10 = 50 bytes for a 10-byte text.
    QByteArray sealed(nonceSize + macSize + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // Each call needs a new nonce, because repeating one under the same key would reveal relations
    // between the texts.
    randombytes_buf(nonce, size_t(nonceSize));
    crypto_secretbox_easy(nonce + nonceSize,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          quint64(message.size()), nonce, key.data());
    sodium_memzero(message.data(), size_t(message.size()));
    stored = marker + QString::fromLatin1(sealed.toBase64());
    return true;
}

QString recover(const QString &stored)
{
    QString plain;
    recover(stored, plain);
    return plain;
}

bool recover(const QString &stored, QString &plain)
{
    plain.clear();
    if (!isProtected(stored)) {
        plain = stored;
        return true;
    }
    // Decoding is strict: a stray character makes the result false instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(marker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &sealed = decoded.decoded;
    Key key;
    // The size test keeps the message length below from going negative. The key is loaded last, so
    // malformed text is refused without touching the key file.
    if (!decoded || sealed.size() < nonceSize + macSize || !loadKey(key, false))
        return unrecoverable();
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray message(sealed.size() - nonceSize - macSize, Qt::Uninitialized);
    // The MAC is verified here, so a wrong key or a single altered byte ends in failure, not in
    // garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + nonceSize, quint64(sealed.size() - nonceSize), nonce,
                                   key.data())
        != 0)
        return unrecoverable();
    plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return true;
}

} // namespace SecretBox
