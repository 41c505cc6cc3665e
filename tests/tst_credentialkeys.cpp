/*
 * Checks the round trip of a secret key through the platform's store: an empty string from
 * StoreKey and ForgetKey means success, and a missing key reads as nullopt with no error.
 */
#include <QTest>
#include <QUuid>

#include "keys/SecretKeys.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

// Keys in Windows' Credential Manager, under a service name of the test's own.
class TestCredentialKeys : public QObject {
    Q_OBJECT

private slots:
    // A fresh UUID per slot keeps slots and runs apart; cleanup forgets the key even when a check
    // failed.
    void init() { mService = u"test-"_s + QUuid::createUuid().toString(QUuid::Id128); }
    void cleanup() { ForgetKey(mService); }

    void keyIsKeptReadAndForgotten() {
        // Fails at once where no credential store runs, rather than on each call below.
        QVERIFY(SecretServiceRuns());
        const QString key = u"sk-テスト-0123456789abcdef"_s;
        QCOMPARE(StoreKey(mService, key), QString());
        const StoredKey stored = ReadStoredKey(mService);
        QCOMPARE(stored.error, QString());
        QCOMPARE(stored.key, std::optional(key));
        QCOMPARE(ForgetKey(mService), QString());
        QCOMPARE(ReadStoredKey(mService).key, std::nullopt);
    }

    void aNewKeyReplacesTheOld() {
        QCOMPARE(StoreKey(mService, u"old"_s), QString());
        QCOMPARE(StoreKey(mService, u"new"_s), QString());
        QCOMPARE(ReadStoredKey(mService).key, std::optional(u"new"_s));
    }

    void missingKeyIsNoError() {
        const StoredKey stored = ReadStoredKey(mService);
        QCOMPARE(stored.key, std::nullopt);
        QCOMPARE(stored.error, QString());
        QCOMPARE(ForgetKey(mService), QString());
    }

    // The store's bound is 2,560 bytes: a longer key is refused whole, not cut.
    void keyBeyondTheStoresBoundIsRefused() {
        // One character over the bound fails and stores nothing; exactly the bound is accepted.
        QVERIFY(!StoreKey(mService, QString(2561, u'k')).isEmpty());
        QCOMPARE(ReadStoredKey(mService).key, std::nullopt);
        QCOMPARE(StoreKey(mService, QString(2560, u'k')), QString());
    }

private:
    QString mService;
};

QTEST_GUILESS_MAIN(TestCredentialKeys)
#include "tst_credentialkeys.moc"
