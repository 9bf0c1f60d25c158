// update-signer: makes the key pair that signs the site's update files, and signs them.
//
//   update-signer keygen DIR          writes DIR/update.pub (the public key, 64 hex digits: the
//                                     program's JOYPARLOR_UPDATE_KEY) and DIR/update.key (the
//                                     secret key in hex, readable by its owner only)
//   update-signer sign KEYFILE FILE…  writes FILE.sig beside each file
//
// The secret key stays with whoever publishes updates; it never goes into the program.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <exception>

#include "tools/update/update_signing.h"

namespace {

int usage() {
    std::fputs(
        "usage: update-signer keygen DIR\n"
        "       update-signer sign KEYFILE FILE...\n",
        stderr);
    return 2;
}

bool fail(const QString& message) {
    std::fprintf(stderr, "update-signer: %s\n", qPrintable(message));
    return false;
}

bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.setPermissions(permissions) || !file.commit())
        return fail(QStringLiteral("cannot write ") + path);
    return true;
}

bool keygen(const QString& dir) {
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("cannot make ") + dir);
    const update_signing::KeyPair pair = update_signing::MakeKeyPair();
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    return writeFile(dir + QStringLiteral("/update.key"), pair.secretKey.toHex() + '\n', owner) &&
           writeFile(dir + QStringLiteral("/update.pub"), pair.publicKey.toHex() + '\n',
                     owner | QFile::ReadGroup | QFile::ReadOther);
}

bool sign(const QString& keyFile, const QStringList& files) {
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + keyFile);
    const QByteArray secretKey = QByteArray::fromHex(key.readAll().trimmed());
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + path);
        const QByteArray signature = update_signing::Sign(file.readAll(), secretKey);
        if (!writeFile(path + QStringLiteral(".sig"), signature,
                       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("keygen"))
            return keygen(args[1]) ? 0 : 1;
        if (args.size() >= 3 && args[0] == QLatin1String("sign"))
            return sign(args[1], args.mid(2)) ? 0 : 1;
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return 1;
    }
    return usage();
}
