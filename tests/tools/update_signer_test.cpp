// The update signer as a publisher runs it: a key pair, then signatures that the program's own
// check accepts, for the signed bytes only.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "services/update_signature.h"

namespace {

// Starts the signer binary at the UPDATE_SIGNER path and allows it 30 seconds. A timeout or a
// crash both return -1, so a test can tell a run that never finished from one that exited with a
// nonzero code.
int runSigner(const QStringList& arguments) {
    QProcess signer;
    signer.start(QStringLiteral(UPDATE_SIGNER), arguments);
    if (!signer.waitForFinished(30000))
        return -1;
    return signer.exitStatus() == QProcess::NormalExit ? signer.exitCode() : -1;
}

// An unreadable or missing file gives empty bytes instead of failing here, so the size and
// signature checks that follow report the problem.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UpdateSigner, SignaturesCheckOutAgainstItsPublicKeyOnly) {
    QTemporaryDir dir;
    const QString keys = dir.filePath("keys");
    ASSERT_EQ(runSigner({"keygen", keys}), 0);
    const QFile::Permissions secret = QFile::permissions(keys + "/update.key");
    EXPECT_TRUE(secret & QFile::ReadOwner);
    EXPECT_FALSE(secret &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
        << "the secret key is readable by its owner only";
    // UpdatePublicKey takes the key from this environment variable. The test fills it with the
    // generated public key file and clears it straight after the read, so later tests start with
    // no key set.
    qputenv("JOYPARLOR_UPDATE_KEY", readFile(keys + "/update.pub"));
    const QByteArray publicKey = UpdatePublicKey();
    qunsetenv("JOYPARLOR_UPDATE_KEY");
    ASSERT_EQ(publicKey.size(), 32);

    const QString update = dir.filePath("joyparlor-1.1.run");
    QFile file(update);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho 1.1\n");
    file.close();
    ASSERT_EQ(runSigner({"sign", keys + "/update.key", update}), 0);
    const QByteArray signature = readFile(update + ".sig");
    EXPECT_EQ(signature.size(), 64);
    EXPECT_TRUE(IsSignedBy(readFile(update), signature, publicKey));
    // One appended byte is enough to make the check fail: the signature covers exactly the file's
    // bytes.
    EXPECT_FALSE(IsSignedBy(readFile(update) + "x", signature, publicKey));

    // Another key pair's signature, a missing file and a wrong call fail.
    ASSERT_EQ(runSigner({"keygen", dir.filePath("other")}), 0);
    // The second key pair signs the same file, so update.sig now holds its signature and must not
    // pass against the first public key.
    ASSERT_EQ(runSigner({"sign", dir.filePath("other/update.key"), update}), 0);
    EXPECT_FALSE(IsSignedBy(readFile(update), readFile(update + ".sig"), publicKey));
    EXPECT_NE(runSigner({"sign", keys + "/update.key", dir.filePath("missing")}), 0);
    // A call that names no files exits with exactly 2. A missing input file only has to be
    // nonzero.
    EXPECT_EQ(runSigner({"sign"}), 2);
}

// Each badly formed setting must give empty bytes, never part of a key, so IsSignedBy has no key
// to accept a signature with.
TEST(UpdateSigner, MalformedKeySettingsAcceptNothing) {
    for (const QByteArray& setting :
         {QByteArray(""), QByteArray("abc"), QByteArray(64, 'g'), QByteArray(66, 'a')}) {
        qputenv("JOYPARLOR_UPDATE_KEY", setting);
        EXPECT_TRUE(UpdatePublicKey().isEmpty()) << setting.constData();
    }
    qunsetenv("JOYPARLOR_UPDATE_KEY");
}

}  // namespace
