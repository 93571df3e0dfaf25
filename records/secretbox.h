#pragma once

#include <QString>

// Protection of the passwords the application keeps: libsodium's secretbox under a random key
// that lives in a file of its own in the per-user config folder, readable by the owner only.
// A protected text is "enc1:" followed by the base64 of the nonce and the ciphertext.
namespace SecretBox {

// Path of the key file; it is made on the first protect().
QString keyPath();

bool isProtected(const QString &stored);

// stored = the protected form of plain ("" for ""). False, with stored "", when no key could
// be had; the plain text is never the result.
bool protect(const QString &plain, QString &stored);

// The plain text of a protected value. A text without the marker is an older, plain value and
// comes back as it is. A value that cannot be decrypted gives "" and a warning without it.
QString recover(const QString &stored);
// The same, false when a protected value could not be decrypted (plain is then "").
bool recover(const QString &stored, QString &plain);

} // namespace SecretBox
