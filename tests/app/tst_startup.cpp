#include "app/appstartup.h"
#include "app/databasepassword.h"
#include "app/demodata.h"
#include "app/firststart.h"
#include "app/integritycheck.h"
#include "data/database.h"
#include "data/schema.h"
#include "forms/messageservice.h"
#include "examplefirm.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace zarek;
using zarek::test::countBy;

namespace {

// The address a copy of the program is started with (the test server trusts loopback: no password).
QString databaseText(const DatabaseConfig &config)
{
    if (config.engine == DatabaseConfig::Engine::SQLite)
        return config.sqlitePath;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(config.user, config.host).arg(config.port).arg(config.databaseName);
}

FirmProfile firm()
{
    return test::firmOf("Зарек Транс ЕООД", "ул. Индустриална 12", "Пловдив", "032 604 118", "0888 604 118");
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// One copy of the program's start-up without its windows: open, migrate and decide under the
// lock, then make the firm and administrator, or the demo, as a user pressing the button would.
int runCopy(const QStringList &arguments)
{
    const auto config = DatabaseConfig::fromText(arguments.value(2));
    const QString choice = arguments.value(3);
    const auto db = connectDatabase(*config, QStringLiteral("copy"));
    if (!db) {
        say(QStringLiteral("refused: ") + db.message().text);
        return 2;
    }
    const auto state = prepareDatabase(db.value());
    if (!state) {
        say(QStringLiteral("refused: ") + state.message().text);
        return 3;
    }
    if (state.value().needsFirstStart()) {
        std::optional<UserMessage> refused;
        if (choice == QLatin1String("demo")) {
            DemoOptions options;
            options.courses = arguments.value(4).toInt();
            options.progress = [](int done, int) { say(QStringLiteral("progress %1").arg(done)); };
            QSqlDatabase connection = db.value();
            const auto demo = fillDemoDatabase(connection, options);
            if (!demo)
                refused = demo.message();
        } else {
            refused = createFirmAndAdministrator(db.value(), firm(), QStringLiteral("admin"), QStringLiteral("s3cret"));
        }
        // Refused because another copy was first is fine: then there is nothing left to do.
        if (refused && needsFirstStart(db.value())) {
            say(QStringLiteral("refused: ") + refused->text);
            return 4;
        }
    }
    say(QStringLiteral("ok"));
    return 0;
}

std::unique_ptr<QProcess> startCopy(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--copy")} + arguments);
    return process;
}

}

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { test::addEngineRows(); }

    // The program's libraries loaded libpq (and Kerberos, LDAP and TLS with it) and libxlsxwriter
    // (and OpenSSL) at every start, before the sign-in; now a restore and an export open them when
    // they first need them. Looked at before this test connects to PostgreSQL, which loads libpq.
    void initTestCase()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        for (const char *library : {"/libpq.so", "/libxlsxwriter.so", "/libgnutls.so", "/libcrypto.so"})
            QVERIFY2(!loaded.contains(library), library);
    }

    // After sign-in the whole file is read in the background: a damaged page of rows (which the
    // check before sign-in lets through) is told once; a whole file says nothing.
    void theWholeFileIsCheckedAfterSignIn_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole file") << false;
        QTest::newRow("a page of rows damaged") << true;
    }
    void theWholeFileIsCheckedAfterSignIn()
    {
        ZAREK_ONLY_ON("sqlite", "files are SQLite's");
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        DatabaseConfig config;
        config.sqlitePath = dir.filePath(QStringLiteral("firm.db"));
        {
            const auto db = connectDatabase(config, QStringLiteral("rows"));
            QVERIFY(db);
            QStringList rows{QStringLiteral("BEGIN")};
            for (int i = 0; i < 3000; ++i)
                rows << QStringLiteral("INSERT INTO tabl (data, kola, Klient, km, ton) VALUES "
                                       "('2006-03-05', 'СА 1234 ВК', 'Клиент %1', 25, 10)").arg(i);
            rows << QStringLiteral("COMMIT");
            QVERIFY(test::execAll(db.value(), rows));
        }
        closeDatabase(QStringLiteral("rows"));
        if (damaged) {
            QFile file(config.sqlitePath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(file.size() - 8 * 4096);
            QCOMPARE(file.write(QByteArray(6 * 4096, char(0xA5))), qint64(6 * 4096));
        }
        const auto db = connectDatabase(config, QStringLiteral("signed in"));
        QVERIFY(db);  // the start goes on
        RecordingMessageService messages;
        {
            BackgroundIntegrityCheck check(config.sqlitePath);
            QSignalSpy done(&check, &BackgroundIntegrityCheck::finished);
            check.start();
            QVERIFY(done.wait(30000));
            QCOMPARE(done.first().first().toBool(), !damaged);
        }
        closeDatabase(QStringLiteral("signed in"));
        QCOMPARE(messages.shown.size(), damaged ? 1 : 0);
        if (damaged)
            QVERIFY(messages.shown.first().text.contains(QStringLiteral("е повредена")));
    }

    // Two copies on one new SQLite file: one stopped on "database is locked" with raw SQL, and 8 copies
    // choosing the demo made 8 firms and 8 administrators; on PostgreSQL two copies made the demo twice.
    void copiesStartingOnOneNewDatabaseMakeOneFirm_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("choice");
        QTest::newRow("2 copies, firm and administrator") << 2 << "firm";
        QTest::newRow("8 copies, firm and administrator") << 8 << "firm";
        QTest::newRow("2 copies, demo") << 2 << "demo";
        QTest::newRow("8 copies, demo") << 8 << "demo";
    }
    void copiesStartingOnOneNewDatabaseMakeOneFirm()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, copies);
        QFETCH(QString, choice);
        test::ScratchDatabase scratch(engine, false);
        if (!scratch.isReady())
            QSKIP(qPrintable(scratch.skipReason()));
        const int courses = 60;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < copies; ++i)
            processes.push_back(startCopy({databaseText(scratch.config()), choice, QString::number(courses)}));
        for (auto &process : processes) {
            QVERIFY(process->waitForFinished(180000));
            const QString output = QString::fromUtf8(process->readAll());
            QVERIFY2(process->exitCode() == 0 && output.endsWith(QStringLiteral("ok\n")), qPrintable(output));
        }
        {
            const auto db = connectDatabase(scratch.config(), QStringLiteral("check"));
            QVERIFY(db);
            QCOMPARE(countBy(db.value(), QStringLiteral("SELECT COUNT(*) FROM ZarekCfg")), 1);
            QCOMPARE(countBy(db.value(), QStringLiteral("SELECT COUNT(*) FROM Users WHERE Vid = 'A'")), 1);
            // Each migration step recorded once, however many copies raced to make it.
            QCOMPARE(countBy(db.value(), QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT version) FROM zarek_schema")), 0);
            QCOMPARE(countBy(db.value(), QStringLiteral("SELECT MAX(version) FROM zarek_schema")), latestSchemaVersion());
            QCOMPARE(countBy(db.value(), QStringLiteral("SELECT COUNT(*) FROM tabl")), choice == "demo" ? courses : 0);
        }
        closeDatabase(QStringLiteral("check"));
    }

    // A demo of 20,000 courses killed at 893 was taken for complete at the next start.
    void aKilledDemoLeavesTheDatabaseNew()
    {
        QFETCH_GLOBAL(QString, engine);
        test::ScratchDatabase scratch(engine, false);
        if (!scratch.isReady())
            QSKIP(qPrintable(scratch.skipReason()));
        auto process = startCopy({databaseText(scratch.config()), QStringLiteral("demo"), QStringLiteral("20000")});
        QString output;
        while (!output.contains(QStringLiteral("progress 1000\n"))) {
            QVERIFY2(process->waitForReadyRead(60000), qPrintable(output));
            output += QString::fromUtf8(process->readAll());
        }
        process->kill();  // SIGKILL: no chance to tidy up
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
        {
            const auto db = connectDatabase(scratch.config(), QStringLiteral("after"));
            QVERIFY2(db, qPrintable(db ? QString() : db.message().text));
            const auto state = prepareDatabase(db.value());
            QVERIFY(state);
            QVERIFY(state.value().needsFirstStart());
            QVERIFY(!state.value().hasData);
            QCOMPARE(countBy(db.value(), QStringLiteral("SELECT COUNT(*) FROM tabl")), 0);
            QCOMPARE(countBy(db.value(), QStringLiteral("SELECT COUNT(*) FROM Users")), 0);
        }
        closeDatabase(QStringLiteral("after"));
    }

    // The program shows its sign-in with the start's own libraries: the main window's, and the
    // printing and charts behind it, are loaded after it (the loader names every library it maps).
    // A new database loads them for its first start; a file that is no database is refused by the
    // check that runs beside the splash.
    void theSignInShowsBeforeTheMainWindowsLibraries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("firstWindow");
        QTest::addColumn<bool>("mainWindowLoaded");
        QTest::newRow("a firm's database") << "firm" << "UserLogin: Зарек – Парола" << false;
        QTest::newRow("a new database") << "new" << "FirstStart: Зарек – първоначално въвеждане" << true;
        QTest::newRow("not a database") << "junk" << "DiaInf: " + databaseOpenTitle() << false;
    }
    void theSignInShowsBeforeTheMainWindowsLibraries()
    {
        ZAREK_ONLY_ON("sqlite", "a file beside the program");
        QFETCH(QString, file);
        QFETCH(QString, firstWindow);
        QFETCH(bool, mainWindowLoaded);
        QTemporaryDir dir;
        DatabaseConfig config;
        config.sqlitePath = dir.filePath(QStringLiteral("firm.db"));
        if (file == QLatin1String("firm")) {
            const auto db = connectDatabase(config, QStringLiteral("firm"));
            QVERIFY(db);
            QVERIFY(!createFirmAndAdministrator(db.value(), firm(), QStringLiteral("admin"), QStringLiteral("s3cret")));
            closeDatabase(QStringLiteral("firm"));
        } else if (file == QLatin1String("junk")) {
            QFile junk(config.sqlitePath);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(8192, 'x'));
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZAREK_PROGRAM), {QStringLiteral("--probe-start"), QStringLiteral("--database"), config.sqlitePath});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0), firstWindow);
        const QByteArray loaded = program.readAllStandardError();
        QVERIFY(loaded.contains("libzarek_start.so"));
        QCOMPARE(loaded.contains("libzarek_app.so"), mainWindowLoaded);
        for (const char *library : {"libzarek_ui.so", "libQt6Charts.so", "libQt6PrintSupport.so"})
            QCOMPARE(loaded.contains(library), mainWindowLoaded);
    }

    // "--database postgresql://zarek:S3cretPW@..." was echoed whole in the URL error box.
    void noMessageShowsThePassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no host") << "postgresql://zarek:S3cretPW@/zarek";
        QTest::newRow("no database") << "postgresql://zarek:S3cretPW@db.firm.local";
        QTest::newRow("an '@' in the password") << "postgresql://zarek:S3cretPW@x@/";
        QTest::newRow("as a parameter") << "postgres://zarek@/zarek?password=S3cretPW&sslmode=require";
    }
    void noMessageShowsThePassword()
    {
        QFETCH(QString, text);
        QVERIFY(!resolveDatabaseConfig(text, QString()));
        const UserMessage message = badDatabaseTextMessage(text);
        QVERIFY2(!message.text.contains(QStringLiteral("S3cretPW")), qPrintable(message.text));
        QVERIFY(message.text.contains(QStringLiteral("***")));
    }

    void aFailedConnectionDoesNotShowThePassword()
    {
        ZAREK_ONLY_ON("postgresql", "a PostgreSQL address");
        // Nothing listens on port 1.
        const auto config = DatabaseConfig::fromText(QStringLiteral("postgresql://zarek:S3cretPW@127.0.0.1:1/zarek"));
        QVERIFY(config);
        const auto db = connectDatabase(*config, QStringLiteral("refused"));
        QVERIFY(!db);
        QVERIFY2(!db.message().text.contains(QStringLiteral("S3cretPW")), qPrintable(db.message().text));
        QVERIFY(db.message().text.contains(QStringLiteral("127.0.0.1")));
        QCOMPARE(db.message().text.count(QLatin1Char('\n')), 1);  // libpq's lines joined: two lines
        closeDatabase(QStringLiteral("refused"));
    }

    void aMissingPasswordIsAskedForOnce_data()
    {
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<bool>("asked");
        QTest::newRow("libpq found none") << "fe_sendauth: no password supplied" << true;
        QTest::newRow("a wrong one from ~/.pgpass") << "password authentication failed for user \"zarek\"" << true;
        QTest::newRow("server down") << "could not connect to server: Connection refused" << false;
    }
    void aMissingPasswordIsAskedForOnce()
    {
        ZAREK_ONLY_ON("postgresql", "a PostgreSQL address");
        QFETCH(QString, firstError);
        QFETCH(bool, asked);
        const auto config = DatabaseConfig::fromText(QStringLiteral("postgresql://zarek@db.firm.local/zarek"));
        QStringList passwords;  // what each connection attempt was given
        int questions = 0;
        const auto connect = [&](const DatabaseConfig &c, const QString &) -> Checked<QSqlDatabase> {
            passwords.append(c.password);
            return UserMessage{QStringLiteral("t"), passwords.size() == 1 ? firstError : QStringLiteral("still no"),
                               UserMessage::Icon::Critical};
        };
        const auto ask = [&](const DatabaseConfig &) -> std::optional<QString> {
            ++questions;
            return QStringLiteral("typed");
        };
        QVERIFY(!connectAsking(*config, QStringLiteral("x"), ask, connect));
        QCOMPARE(questions, asked ? 1 : 0);
        QCOMPARE(passwords, asked ? (QStringList{QString(), QStringLiteral("typed")}) : QStringList{QString()});
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--copy") == 0)
        return runCopy(app.arguments());
    StartupTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
