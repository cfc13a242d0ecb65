#include "data/databaseconfig.h"

#include <QtTest>

using namespace zarek;

class DatabaseConfigTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultIsZarekDbInTheUsersDataFolder()
    {
        const auto config = resolveDatabaseConfig({}, {});
        QVERIFY(config);
        QCOMPARE(config->engine, DatabaseConfig::Engine::SQLite);
        QVERIFY(config->sqlitePath.endsWith(QStringLiteral("/Zarek.db")));
    }

    void commandLineWinsOverEnvironment()
    {
        const auto config = resolveDatabaseConfig(QStringLiteral("/tmp/a.db"), QStringLiteral("/tmp/b.db"));
        QCOMPARE(config->sqlitePath, QStringLiteral("/tmp/a.db"));
        QCOMPARE(resolveDatabaseConfig({}, QStringLiteral("/tmp/b.db"))->sqlitePath, QStringLiteral("/tmp/b.db"));
    }

    void postgresAddressIsRead()
    {
        const auto config = DatabaseConfig::fromText(QStringLiteral("postgresql://disp:t%40jna@db.firm.local:5433/zarek"));
        QVERIFY(config);
        QCOMPARE(config->engine, DatabaseConfig::Engine::PostgreSQL);
        QCOMPARE(config->host, QStringLiteral("db.firm.local"));
        QCOMPARE(config->port, 5433);
        QCOMPARE(config->databaseName, QStringLiteral("zarek"));
        QCOMPARE(config->user, QStringLiteral("disp"));
        QCOMPARE(config->password, QStringLiteral("t@jna"));
        QVERIFY(!config->describe().contains(QStringLiteral("t@jna")));
        QCOMPARE(DatabaseConfig::fromText(QStringLiteral("postgres://u@h/d"))->port, 5432);
    }

    void unusableAddressesAreRefused()
    {
        QVERIFY(!DatabaseConfig::fromText(QStringLiteral("postgresql://host-only")));
        QVERIFY(!DatabaseConfig::fromText(QStringLiteral("postgresql:///db")));
        QVERIFY(!DatabaseConfig::fromText(QStringLiteral("   ")));
    }

    void relativeFilesBecomeAbsolute()
    {
        const auto config = DatabaseConfig::fromText(QStringLiteral("firm.db"));
        QVERIFY(QDir::isAbsolutePath(config->sqlitePath));
    }
};

QTEST_APPLESS_MAIN(DatabaseConfigTest)
#include "tst_databaseconfig.moc"
