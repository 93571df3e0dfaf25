// "settings.dat" with the operator record: the file's bytes decoded and read as
// Settings::readSettings reads them, passwords recovered with the temporary home's key.
#include "fuzzsupport.h"
#include "secretbox.h"
#include "settings.h"
#include "storefile.h"

namespace {

// The protected passwords differ with every save (a new nonce); their plain texts must not.
QJsonObject withoutPasswords(const Settings &settings)
{
    QJsonObject json;
    settings.write(json);
    QJsonObject user = json.value(QStringLiteral("operator")).toObject();
    user.remove(QStringLiteral("psw"));
    user.remove(QStringLiteral("epw"));
    json[QStringLiteral("operator")] = user;
    return json;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Settings settings;
    settings.read(StoreFile::decode(Fuzz::storedBytes(data, size)));

    QJsonObject stored;
    settings.write(stored);
    Settings again;
    again.read(StoreFile::decode(StoreFile::encode(stored)));
    Fuzz::checkSameObject(withoutPasswords(settings), withoutPasswords(again), "settings");
    const User &user = settings.operatorRecord;
    const User &reread = again.operatorRecord;
    Fuzz::check(user.getPasswordText() == reread.getPasswordText(),
                "settings: the master password changed on a save");
    Fuzz::check(user.getEmailPasswordText() == reread.getEmailPasswordText(),
                "settings: the e-mail password changed on a save");
    const QJsonObject storedUser = stored.value(QStringLiteral("operator")).toObject();
    for (const char *key : {"psw", "epw"}) {
        const QString text = storedUser.value(QLatin1String(key)).toString();
        Fuzz::check(text.isEmpty() || SecretBox::isProtected(text),
                    "settings: a password written in the clear", QLatin1String(key));
    }
    return 0;
}
