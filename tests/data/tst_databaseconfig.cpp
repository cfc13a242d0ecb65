#include "data/databaseconfig.h"

#include <QtTest>

using namespace zarek;

class DatabaseConfigTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The command line wins over the environment; without either, Zarek.db in the user's data folder.
    void commandLineWinsOverEnvironmentOverTheDefault()
    {
        const auto config = resolveDatabaseConfig(QStringLiteral("/tmp/a.db"), QStringLiteral("/tmp/b.db"));
        QCOMPARE(config->sqlitePath, QStringLiteral("/tmp/a.db"));
        QCOMPARE(resolveDatabaseConfig({}, QStringLiteral("/tmp/b.db"))->sqlitePath, QStringLiteral("/tmp/b.db"));
        const auto fallback = resolveDatabaseConfig({}, {});
        QVERIFY(fallback);
        QCOMPARE(fallback->engine, DatabaseConfig::Engine::SQLite);
        QVERIFY(fallback->sqlitePath.endsWith(QStringLiteral("/Zarek.db")));
    }

    // A PostgreSQL address is read whole, a relative file made absolute; unusable addresses are refused.
    void addressesAreReadOrRefused()
    {
        const auto config = DatabaseConfig::fromText(QStringLiteral("postgresql://disp:t%40jna@db.firm.local:5433/zarek"));
        QVERIFY(config);
        QCOMPARE(config->engine, DatabaseConfig::Engine::PostgreSQL);
        QCOMPARE((QStringList{config->host, QString::number(config->port), config->databaseName, config->user, config->password}),
                 (QStringList{"db.firm.local", "5433", "zarek", "disp", "t@jna"}));
        QVERIFY(!config->describe().contains(QStringLiteral("t@jna")));
        QCOMPARE(DatabaseConfig::fromText(QStringLiteral("postgres://u@h/d"))->port, 5432);
        QVERIFY(QDir::isAbsolutePath(DatabaseConfig::fromText(QStringLiteral("firm.db"))->sqlitePath));
        for (const char *text : {"postgresql://host-only", "postgresql:///db", "   "})
            QVERIFY2(!DatabaseConfig::fromText(QString::fromLatin1(text)), text);
    }

    // A command line is readable by every user of the machine: a password in it is refused with
    // where to put it instead; the environment variable (the user's own) may still carry one.
    void aPasswordOnTheCommandLineIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("readable");  // an address the program can use, wherever it comes from
        QTest::newRow("user and password") << "postgresql://disp:t%40jna@db.firm.local:5433/zarek" << true << true;
        QTest::newRow("short scheme") << "postgres://disp:x@db/zarek" << true << true;
        QTest::newRow("an '@' in the password") << "postgresql://disp:a@b@db/zarek" << true << false;
        QTest::newRow("as a parameter") << "postgresql://disp@db/zarek?password=x" << true << true;
        QTest::newRow("broken address with a password") << "postgresql://disp:x@/" << true << false;
        QTest::newRow("no password") << "postgresql://disp@db.firm.local:5433/zarek" << false << true;
        QTest::newRow("a file") << "/tmp/kl:ient@firm.db" << false << true;
    }
    void aPasswordOnTheCommandLineIsRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QFETCH(bool, readable);
        const std::optional<UserMessage> message = commandLinePasswordMessage(text);
        QCOMPARE(bool(message), refused);
        QCOMPARE(bool(resolveDatabaseConfig(text, QString())), !refused && readable);
        // The same address in the user's own environment is read as before.
        QCOMPARE(bool(resolveDatabaseConfig(QString(), text)), readable);
        if (!message)
            return;
        QCOMPARE(message->title, QStringLiteral("ГРЕШКА при отваряне на базата данни!"));
        for (const char *where : {"~/.pgpass", "PGPASSFILE", "PGPASSWORD", "README"})
            QVERIFY2(message->text.contains(QLatin1String(where)), where);
        QVERIFY(!message->text.contains(QStringLiteral("t%40jna")) && !message->text.contains(QStringLiteral("disp:")));
    }
};

QTEST_APPLESS_MAIN(DatabaseConfigTest)
#include "tst_databaseconfig.moc"
